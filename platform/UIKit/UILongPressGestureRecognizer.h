#pragma once
// Recognizes fingers held still for a minimum time, then follows them as they move until they
// lift: began when the time is up, changed on moves, ended on lifting.
#include "platform/UIKit/GestureTimer.h"
#include "platform/UIKit/UIGestureRecognizer.h"

class UILongPressGestureRecognizer : public UIGestureRecognizer {
    VORN_DECLARE_CLASS(UILongPressGestureRecognizer)
public:
    using UIGestureRecognizer::UIGestureRecognizer;

    NSTimeInterval minimumPressDuration = 0.5;
    NSUInteger numberOfTouchesRequired = 1;
    // How far the fingers may move before the time is up, in points.
    CGFloat allowableMovement = 10;

    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesMoved_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesEnded_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesCancelled_withEvent(NSSet* touches, UIEvent* event) override;
    void reset() override;

private:
    NSUInteger _down = 0;
    CGPoint _start{};
    vorn_uikit::GestureTimer _timer;
};
