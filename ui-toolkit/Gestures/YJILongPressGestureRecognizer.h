#pragma once
// A finger held still for the hold time (0.5 s): began when the hold fires, changed on each move
// after it, and ended when it lifts without having moved; a lift before the hold, or after moving
// on from the hold, ends it cancelled. Moving more than the allowable distance before the hold
// cancels it. The likelihood climbs from 0.1 at contact to 0.2 once the finger has stayed for
// 0.065 s, and to 1 when the hold fires.
#include "ui-toolkit/Gestures/YJIGestureRecognizer.h"

class YJILongPressGestureRecognizer : public YJIGestureRecognizer {
    VORN_DECLARE_CLASS(YJILongPressGestureRecognizer)
public:
    static constexpr NSTimeInterval DefaultHoldDuration = 0.5;
    static constexpr float DefaultAllowableMovement = 10;
    static constexpr NSTimeInterval MovementDelay = 0.065;

    YJILongPressGestureRecognizer() : YJILongPressGestureRecognizer(nullptr, {}) {}
    YJILongPressGestureRecognizer(NSObject* target, SEL action);

    float allowableMovement() const { return _allowableMovement; }
    void setAllowableMovement(float distance) { _allowableMovement = distance; }

    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesMoved_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesEnded_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesCancelled_withEvent(NSSet* touches, UIEvent* event) override;
    void reset() override;

private:
    void movementTimerFired();

    float _allowableMovement = DefaultAllowableMovement;
    CGPoint _firstTouchPoint = CGPointZero;
    vorn_uikit::GestureTimer _movementTimer;
};
