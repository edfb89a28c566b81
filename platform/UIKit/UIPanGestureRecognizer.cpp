/*
 * Follows the centroid of the fingers in window coordinates and derives translation and velocity
 * from it on demand. The translation is never stored: it is the last centroid minus an origin, so
 * starting, resetting or carrying on a pan means moving that origin. Moves also feed a short queue
 * of timed samples from which the velocity is measured. Results are converted to a view's
 * coordinates only when asked for.
 */
#include "platform/UIKit/UIPanGestureRecognizer.h"

#include <cmath>

#include "platform/UIKit/UIEvent.h"
#include "platform/UIKit/UIView.h"

VORN_DEFINE_CLASS(UIPanGestureRecognizer, UIGestureRecognizer)

namespace {
// A distance in the window's coordinates, as the view measures it.
CGPoint distanceInView(CGPoint distance, UIView* view) {
    if (!view)
        return distance;
    // Converting two points and subtracting cancels the view's position and leaves its scale and
    // rotation. In a view drawn at twice its size, a window distance of (20, 0) becomes (10, 0).
    const CGPoint a = view->convertPoint_fromView(CGPointZero, nullptr);
    const CGPoint b = view->convertPoint_fromView(distance, nullptr);
    return CGPointMake(b.x - a.x, b.y - a.y);
}
}  // namespace

CGPoint UIPanGestureRecognizer::translationInView(UIView* view) const {
    return distanceInView(CGPointMake(_last.x - _origin.x, _last.y - _origin.y), view);
}

void UIPanGestureRecognizer::setTranslation_inView(CGPoint translation, UIView* view) {
    const CGPoint inWindow = view ? CGPointMake(view->convertPoint_toView(translation, nullptr).x -
                                                    view->convertPoint_toView(CGPointZero, nullptr).x,
                                                view->convertPoint_toView(translation, nullptr).y -
                                                    view->convertPoint_toView(CGPointZero, nullptr).y)
                                  : translation;
    // With the centroid at (120, 80), setting a translation of zero puts the origin at (120, 80),
    // so later moves count from there.
    _origin = CGPointMake(_last.x - inWindow.x, _last.y - inWindow.y);
}

CGPoint UIPanGestureRecognizer::velocityInView(UIView* view) const {
    return distanceInView(_velocity, view);
}

void UIPanGestureRecognizer::touchesBegan_withEvent(NSSet*, UIEvent* event) {
    // Too many fingers fail the gesture only while it is still possible; a pan already begun keeps
    // its state.
    if (numberOfTouches() > maximumNumberOfTouches) {
        if (state() == UIGestureRecognizerStatePossible)
            setState(UIGestureRecognizerStateFailed);
        return;
    }
    // A finger more or less moves the centroid; the translation carries on from where it was.
    const CGPoint translation = CGPointMake(_last.x - _origin.x, _last.y - _origin.y);
    // With origin x 100 and centroid x 130, a second finger that shifts the centroid to 180 moves
    // the origin to 150, keeping the translation at 30.
    _last = locationInView(nullptr);
    _origin = CGPointMake(_last.x - translation.x, _last.y - translation.y);
    _lastTime = event ? event->timestamp() : 0;
    // Older samples belong to the previous centroid; keeping them would turn its jump into
    // velocity.
    _recent = {{_last, _lastTime}};
}

void UIPanGestureRecognizer::touchesMoved_withEvent(NSSet*, UIEvent* event) {
    const CGPoint now = locationInView(nullptr);
    const NSTimeInterval time = event ? event->timestamp() : _lastTime;
    // Measured from the latest sample at least the minimum span back, or else the oldest kept.
    while (_recent.size() > 1 && _recent[1].time <= time - MinimumVelocitySpan)
        _recent.pop_front();
    // Without a later timestamp the old velocity stands, which also avoids dividing by zero. For
    // samples at 0, 0.004 and 0.012 and a move at 0.016, the first is dropped and the span is
    // 0.012.
    if (!_recent.empty() && time > _recent.front().time) {
        const Sample& from = _recent.front();
        const NSTimeInterval span = time - from.time;
        _velocity = CGPointMake((now.x - from.location.x) / span, (now.y - from.location.y) / span);
    }
    _recent.push_back({now, time});
    _last = now;
    _lastTime = time;
    if (state() == UIGestureRecognizerStatePossible) {
        // A move of (6, 8) is exactly 10 points and is enough to begin.
        if (numberOfTouches() < minimumNumberOfTouches ||
            std::hypot(_last.x - _origin.x, _last.y - _origin.y) < Hysteresis)
            return;
        // The pan starts here, at no translation.
        _origin = _last;
        setState(UIGestureRecognizerStateBegan);
        return;
    }
    setState(UIGestureRecognizerStateChanged);
}

void UIPanGestureRecognizer::touchesEnded_withEvent(NSSet* touches, UIEvent*) {
    // The lifting fingers are still counted here. A begun pan goes on while enough remain: of two
    // fingers one may lift if the minimum is 1, but not if it is 2.
    if (touches->count() < numberOfTouches() &&
        (!hasBegun() || numberOfTouches() - touches->count() >= minimumNumberOfTouches))
        return;
    endGesture(UIGestureRecognizerStateEnded);
}

void UIPanGestureRecognizer::touchesCancelled_withEvent(NSSet*, UIEvent*) {
    endGesture(UIGestureRecognizerStateCancelled);
}

void UIPanGestureRecognizer::reset() {
    // Equal points give the next gesture's first touch a translation of zero to carry over.
    _origin = _last = _velocity = CGPointZero;
    _lastTime = 0;
    _recent.clear();
}
