/*
 * Turns the distance between two fingers into a scale and its speed. The second finger coming down
 * fixes the distance that counts as scale 1, moves are measured against it, and reset clears it
 * for the next gesture. The gesture begins only once the distance has changed enough.
 */
#include "platform/UIKit/UIPinchGestureRecognizer.h"

#include <cmath>

#include "platform/UIKit/UIEvent.h"

VORN_DEFINE_CLASS(UIPinchGestureRecognizer, UIGestureRecognizer)

CGFloat UIPinchGestureRecognizer::spread() const {
    if (numberOfTouches() < 2)
        return 0;
    const CGPoint a = locationOfTouch_inView(0, nullptr), b = locationOfTouch_inView(1, nullptr);
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Moves the reference instead of the fingers: set to 1 with the fingers 200 apart, the scale is
// 1.5 when they reach 300.
void UIPinchGestureRecognizer::setScale(CGFloat scale) {
    if (scale > 0 && _unit > 0) {
        _unit = spread() / scale;
        _scale = scale;
    }
}

void UIPinchGestureRecognizer::touchesBegan_withEvent(NSSet*, UIEvent* event) {
    // A third finger fails a pinch that hasn't begun; one under way goes on, but its moves are
    // ignored until two touches are left.
    if (numberOfTouches() > 2) {
        if (state() == UIGestureRecognizerStatePossible)
            setState(UIGestureRecognizerStateFailed);
        return;
    }
    if (numberOfTouches() == 2) {
        _unit = spread();
        _lastTime = event ? event->timestamp() : 0;
    }
}

void UIPinchGestureRecognizer::touchesMoved_withEvent(NSSet*, UIEvent* event) {
    if (numberOfTouches() != 2 || _unit <= 0)
        return;
    const CGFloat distance = spread();
    if (state() == UIGestureRecognizerStatePossible) {
        // Fingers that came down 100 apart begin the pinch at 108 or 92, with a scale of 1.08 or
        // 0.92.
        if (std::fabs(distance - _unit) < Hysteresis)
            return;
        _scale = distance / _unit;
        setState(UIGestureRecognizerStateBegan);
        return;
    }
    const CGFloat scale = distance / _unit;
    const NSTimeInterval time = event ? event->timestamp() : _lastTime;
    // Moves without a later time keep the last velocity, which avoids a division by zero.
    if (time > _lastTime)
        _velocity = (scale - _scale) / (time - _lastTime);
    _lastTime = time;
    _scale = scale;
    setState(UIGestureRecognizerStateChanged);
}

void UIPinchGestureRecognizer::touchesEnded_withEvent(NSSet*, UIEvent*) {
    endGesture(UIGestureRecognizerStateEnded);
}

void UIPinchGestureRecognizer::touchesCancelled_withEvent(NSSet*, UIEvent*) {
    endGesture(UIGestureRecognizerStateCancelled);
}

void UIPinchGestureRecognizer::reset() {
    _scale = 1;
    _velocity = 0;
    _unit = 0;
    _lastTime = 0;
}
