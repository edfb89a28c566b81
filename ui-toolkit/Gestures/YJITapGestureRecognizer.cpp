/*
 * Decides at the lift whether a touch stayed close enough to count as a tap. The contact point is
 * stored at touch-down, compared on each move, and copied to a second field on reset so that it
 * outlives the gesture. A short timer raises the likelihood while the finger stays down.
 */
#include "ui-toolkit/Gestures/YJITapGestureRecognizer.h"

#include <cmath>

#include "platform/UIKit/UITouch.h"
#include "platform/UIKit/UIView.h"

VORN_DEFINE_CLASS(YJITapGestureRecognizer, YJIGestureRecognizer)

CGPoint YJITapGestureRecognizer::locationInView(UIView* target) const {
    UIView* own = view();
    if (!own)
        return CGPointZero;
    // Both points are in the recognizer's own view's coordinates. After a reset _firstTouchPoint
    // is zero, so the flag selects the saved copy.
    return own->convertPoint_toView(_cachingPreviousFirstTouchPoint ? _previousFirstTouchPoint : _firstTouchPoint,
                                    target);
}

void YJITapGestureRecognizer::touchesBegan_withEvent(NSSet* touches, UIEvent* event) {
    YJIGestureRecognizer::touchesBegan_withEvent(touches, event);
    if (state() != UIGestureRecognizerStatePossible)
        return;
    _firstTouchPoint = anyCapturedTouch()->locationInView(view());
    _previousFirstTouchPoint = CGPointZero;
    _cachingPreviousFirstTouchPoint = false;
    setLikelihood(0.1f);
    if (!_movementTimer.isRunning())
        _movementTimer.start(MovementDelay, [this] { setLikelihood(0.2f); });
}

void YJITapGestureRecognizer::touchesMoved_withEvent(NSSet* touches, UIEvent* event) {
    YJIGestureRecognizer::touchesMoved_withEvent(touches, event);
    UITouch* touch = anyCapturedTouch();
    if (!touch)
        return;
    const CGPoint p = touch->locationInView(view());
    // Measured from the contact point, not from the last move, so small steps add up: three moves
    // of 4 pt in one direction make 12 and fail the default limit of 10.
    if (std::hypot(p.x - _firstTouchPoint.x, p.y - _firstTouchPoint.y) > _allowableMovement) {
        setState(UIGestureRecognizerStateFailed);
        setLikelihood(0);
        _movementTimer.stop();
    }
}

void YJITapGestureRecognizer::touchesEnded_withEvent(NSSet* touches, UIEvent* event) {
    // Taken before the base class call, so the likelihood and the final state both rest on the
    // state at the moment of the lift, whatever that call does to it.
    const bool possible = state() == UIGestureRecognizerStatePossible;
    setLikelihood(possible ? 1 : 0);
    YJIGestureRecognizer::touchesEnded_withEvent(touches, event);
    _movementTimer.stop();
    setState(possible ? UIGestureRecognizerStateEnded : UIGestureRecognizerStateFailed);
}

void YJITapGestureRecognizer::touchesCancelled_withEvent(NSSet* touches, UIEvent* event) {
    setLikelihood(0);
    YJIGestureRecognizer::touchesCancelled_withEvent(touches, event);
    _movementTimer.stop();
    setState(UIGestureRecognizerStateFailed);
}

void YJITapGestureRecognizer::reset() {
    // The copy must come before _firstTouchPoint is zeroed, or a target asking late would get the
    // origin.
    _previousFirstTouchPoint = _firstTouchPoint;
    _cachingPreviousFirstTouchPoint = true;
    _firstTouchPoint = CGPointZero;
    YJIGestureRecognizer::reset();
    _movementTimer.stop();
}
