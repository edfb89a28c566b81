#pragma once
// Recognizes a number of taps by a number of fingers: each tap lifts every finger without
// moving far, and the next tap begins soon after. Fails on too many fingers, a move, or a pause.
#include "platform/UIKit/GestureTimer.h"
#include "platform/UIKit/UIGestureRecognizer.h"

class UITapGestureRecognizer : public UIGestureRecognizer {
    VORN_DECLARE_CLASS(UITapGestureRecognizer)
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    // How far a finger may move, and how long the pause between taps may be, in points and seconds.
    static constexpr CGFloat AllowableMovement = 10;
    static constexpr NSTimeInterval MaximumTapInterval = 0.35;

    NSUInteger numberOfTapsRequired = 1;
    NSUInteger numberOfTouchesRequired = 1;

    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesMoved_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesEnded_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesCancelled_withEvent(NSSet* touches, UIEvent* event) override;
    void reset() override;
    // A tap recognizer does not fail one that counts more or fewer taps: a single tap goes
    // through beside a double tap on the same view.
    bool canPreventGestureRecognizer(UIGestureRecognizer* other) override;
    // Once the fingers are up (a tap that waited for another recognizer to fail), where the
    // last tap began.
    CGPoint locationInView(UIView* view) const override;

private:
    void fail();

    NSUInteger _taps = 0;
    NSUInteger _down = 0;
    NSUInteger _fingersThisTap = 0;
    CGPoint _start{};
    vorn_uikit::GestureTimer _timer;
};
