/*
 * Tells a still hold from a touch that moves or lifts too soon. Touch-down stores the starting
 * point and starts a short timer that only raises the likelihood; the hold time itself is handed
 * to the base class. While the state is Possible, moves are measured against that point, and the
 * lift picks the final state from the state it finds.
 */
#include "ui-toolkit/Gestures/YJILongPressGestureRecognizer.h"

#include <cmath>

#include "platform/UIKit/UITouch.h"

VORN_DEFINE_CLASS(YJILongPressGestureRecognizer, YJIGestureRecognizer)

YJILongPressGestureRecognizer::YJILongPressGestureRecognizer(NSObject* target, SEL action)
    : YJIGestureRecognizer(target, action) {
    setHoldDuration(DefaultHoldDuration);
}

void YJILongPressGestureRecognizer::touchesBegan_withEvent(NSSet* touches, UIEvent* event) {
    YJIGestureRecognizer::touchesBegan_withEvent(touches, event);
    if (state() != UIGestureRecognizerStatePossible)
        return;
    _firstTouchPoint = anyCapturedTouch()->locationInView(view());
    setLikelihood(0.1f);
    // Another touch arriving while the delay runs doesn't restart it, so it counts from the first
    // contact.
    if (!_movementTimer.isRunning())
        _movementTimer.start(MovementDelay, [this] { movementTimerFired(); });
}

void YJILongPressGestureRecognizer::movementTimerFired() {
    setLikelihood(0.2f);
}

void YJILongPressGestureRecognizer::touchesMoved_withEvent(NSSet* touches, UIEvent* event) {
    YJIGestureRecognizer::touchesMoved_withEvent(touches, event);
    // Past Possible, distance no longer matters: a move of any length reports Changed, which also
    // means the lift will end as cancelled.
    if (state() != UIGestureRecognizerStatePossible) {
        if (likelihood() < 1)
            setLikelihood(1);
        setState(UIGestureRecognizerStateChanged);
        return;
    }
    UITouch* touch = anyCapturedTouch();
    if (!touch)
        return;
    const CGPoint p = touch->locationInView(view());
    // The limit itself is allowed: with 10, a move by (6, 8) is exactly 10 and passes, while (8,
    // 8) is about 11.3 and cancels.
    if (std::hypot(p.x - _firstTouchPoint.x, p.y - _firstTouchPoint.y) > _allowableMovement) {
        setState(UIGestureRecognizerStateCancelled);
        _movementTimer.stop();
    }
}

void YJILongPressGestureRecognizer::touchesEnded_withEvent(NSSet* touches, UIEvent* event) {
    YJIGestureRecognizer::touchesEnded_withEvent(touches, event);
    _movementTimer.stop();
    setState(state() == UIGestureRecognizerStateBegan ? UIGestureRecognizerStateEnded
                                                      : UIGestureRecognizerStateCancelled);
}

void YJILongPressGestureRecognizer::touchesCancelled_withEvent(NSSet* touches, UIEvent* event) {
    YJIGestureRecognizer::touchesCancelled_withEvent(touches, event);
    _movementTimer.stop();
    setState(UIGestureRecognizerStateCancelled);
}

void YJILongPressGestureRecognizer::reset() {
    YJIGestureRecognizer::reset();
    _movementTimer.stop();
}
