#pragma once
// Recognizes two fingers moving apart or together: began once their distance has changed by a
// little, changed as it changes, ended when either lifts. The scale is the fingers' distance
// over their distance when the gesture began (or the scale last set).
#include "platform/UIKit/UIGestureRecognizer.h"

class UIPinchGestureRecognizer : public UIGestureRecognizer {
    VORN_DECLARE_CLASS(UIPinchGestureRecognizer)
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    // How far the distance between the fingers changes before the pinch begins, in points.
    static constexpr CGFloat Hysteresis = 8;

    CGFloat scale() const { return _scale; }
    void setScale(CGFloat scale);
    // Scale per second over the last move.
    CGFloat velocity() const { return _velocity; }

    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesMoved_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesEnded_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesCancelled_withEvent(NSSet* touches, UIEvent* event) override;
    void reset() override;

private:
    CGFloat spread() const;

    CGFloat _scale = 1;
    CGFloat _velocity = 0;
    // The distance that stands for the scale 1.
    CGFloat _unit = 0;
    NSTimeInterval _lastTime = 0;
};
