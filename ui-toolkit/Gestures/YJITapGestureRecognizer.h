#pragma once
// A finger that comes down and lifts within the allowable distance (10 pt) of where it came
// down: ended at the lift, failed by moving farther or by being cancelled. The likelihood climbs
// from 0.1 at contact to 0.2 once the finger has stayed for 0.065 s, and is 1 at a tap. The tap's
// point stays readable through locationInView after the recognizer has been reset, until the
// next touch comes down, so a target may ask for it late.
#include "ui-toolkit/Gestures/YJIGestureRecognizer.h"

class YJITapGestureRecognizer : public YJIGestureRecognizer {
    VORN_DECLARE_CLASS(YJITapGestureRecognizer)
public:
    static constexpr float DefaultAllowableMovement = 10;
    static constexpr NSTimeInterval MovementDelay = 0.065;

    YJITapGestureRecognizer() = default;
    YJITapGestureRecognizer(NSObject* target, SEL action) : YJIGestureRecognizer(target, action) {}

    float allowableMovement() const { return _allowableMovement; }
    void setAllowableMovement(float distance) { _allowableMovement = distance; }
    // Where the finger came down (kept after reset), converted into the view; zero without a view.
    CGPoint locationInView(UIView* view) const override;

    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesMoved_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesEnded_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesCancelled_withEvent(NSSet* touches, UIEvent* event) override;
    void reset() override;

private:
    float _allowableMovement = DefaultAllowableMovement;
    CGPoint _firstTouchPoint = CGPointZero;
    bool _cachingPreviousFirstTouchPoint = false;
    CGPoint _previousFirstTouchPoint = CGPointZero;
    vorn_uikit::GestureTimer _movementTimer;
};
