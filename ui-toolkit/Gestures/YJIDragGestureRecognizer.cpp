/*
 * Turns touch events into a drag by comparing the touches' window location with the point where
 * they came down. Each handler runs the base class first, which may change the state, and then
 * acts on the result. Moves under the threshold update the latest point; those beyond it go on to
 * the base's continueGesture().
 */
#include "ui-toolkit/Gestures/YJIDragGestureRecognizer.h"

#include <cmath>

#include "platform/UIKit/UIView.h"
#include "platform/UIKit/UIWindow.h"

VORN_DEFINE_CLASS(YJIDragGestureRecognizer, YJIGestureRecognizer)

CGPoint YJIDragGestureRecognizer::locationInWindow() const {
    UIView* own = view();
    return locationInView(own ? own->window() : nullptr);
}

void YJIDragGestureRecognizer::touchesBegan_withEvent(NSSet* touches, UIEvent* event) {
    YJIGestureRecognizer::touchesBegan_withEvent(touches, event);
    // The base fails the gesture on one touch too many and ignores touches once it is under way;
    // either way the start point must stay.
    if (state() != UIGestureRecognizerStatePossible)
        return;
    _overcameHysteresis = false;
    _firstTouchPoint = _latestTouchPoint = locationInWindow();
    setLikelihood(0.1f);
}

void YJIDragGestureRecognizer::touchesMoved_withEvent(NSSet* touches, UIEvent* event) {
    YJIGestureRecognizer::touchesMoved_withEvent(touches, event);
    // Reports a change even for a move under the threshold; continueGesture() below may report a
    // second one for the same event.
    if (state() == UIGestureRecognizerStateBegan)
        setState(UIGestureRecognizerStateChanged);
    _latestTouchPoint = locationInWindow();
    if (!_overcameHysteresis) {
        const double moved = std::hypot(_latestTouchPoint.x - _firstTouchPoint.x, _latestTouchPoint.y - _firstTouchPoint.y);
        // Strictly less: with the default distance, a move of exactly 9 counts.
        if (moved < _hysteresisDistance)
            return;
        _overcameHysteresis = true;
    }
    // Failing needs no return, since continueGesture() does nothing in the failed state.
    if (_requiresHoldToComplete && !completedHold()) {
        setLikelihood(0);
        setState(UIGestureRecognizerStateFailed);
    }
    continueGesture();
}

void YJIDragGestureRecognizer::touchesEnded_withEvent(NSSet* touches, UIEvent* event) {
    YJIGestureRecognizer::touchesEnded_withEvent(touches, event);
    if (!_overcameHysteresis)
        _wasATap = true;
    setState(UIGestureRecognizerStateEnded);
}

void YJIDragGestureRecognizer::touchesCancelled_withEvent(NSSet* touches, UIEvent* event) {
    YJIGestureRecognizer::touchesCancelled_withEvent(touches, event);
    setState(UIGestureRecognizerStateCancelled);
}

void YJIDragGestureRecognizer::reset() {
    YJIGestureRecognizer::reset();
    // The points and the hysteresis flag are left alone; touchesBegan_withEvent() sets them anew.
    _wasATap = false;
}

bool YJIDragGestureRecognizer::touchIsDown() const {
    return !capturedTouches().empty() && state() != UIGestureRecognizerStateFailed;
}

void YJIDragGestureRecognizer::resetHysteresis() {
    _overcameHysteresis = false;
    _firstTouchPoint = _latestTouchPoint;
}

CGPoint YJIDragGestureRecognizer::firstTouchPointInView(UIView* target) const {
    UIView* own = view();
    if (!target)
        target = own;
    if (!target)
        return CGPointZero;
    return target->convertPoint_fromView(_firstTouchPoint, own ? own->window() : nullptr);
}

CGPoint YJIDragGestureRecognizer::cumulativeOffsetInView(UIView* target) const {
    if (!target)
        return CGPointZero;
    UIView* window = view() ? view()->window() : nullptr;
    // Both points are converted before subtracting, so the offset follows the target's scale and
    // rotation while its position cancels out.
    const CGPoint first = target->convertPoint_fromView(_firstTouchPoint, window);
    const CGPoint latest = target->convertPoint_fromView(_latestTouchPoint, window);
    return CGPointMake(latest.x - first.x, latest.y - first.y);
}
