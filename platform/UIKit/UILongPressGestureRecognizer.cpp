/*
 * Counts fingers as they land, starts a timer when the required number is down, and begins the
 * gesture if the timer runs out before the fingers stray or lift. The count only grows until
 * reset() clears it.
 */
#include "platform/UIKit/UILongPressGestureRecognizer.h"

#include <cmath>

VORN_DEFINE_CLASS(UILongPressGestureRecognizer, UIGestureRecognizer)

void UILongPressGestureRecognizer::touchesBegan_withEvent(NSSet* touches, UIEvent*) {
    _down += touches->count();
    if (state() != UIGestureRecognizerStatePossible)
        return;
    // With two fingers required, the first only waits, the second starts the timer and a third
    // fails the gesture.
    if (_down > numberOfTouchesRequired) {
        _timer.stop();
        return setState(UIGestureRecognizerStateFailed);
    }
    _start = locationInView(nullptr);
    if (_down == numberOfTouchesRequired)
        _timer.start(minimumPressDuration, [this] { setState(UIGestureRecognizerStateBegan); });
}

void UILongPressGestureRecognizer::touchesMoved_withEvent(NSSet*, UIEvent*) {
    if (hasBegun())
        return setState(UIGestureRecognizerStateChanged);
    const CGPoint p = locationInView(nullptr);
    // Moving 6 across and 8 down is exactly 10 points, which the default limit still allows.
    if (std::hypot(p.x - _start.x, p.y - _start.y) > allowableMovement) {
        _timer.stop();
        setState(UIGestureRecognizerStateFailed);
    }
}

void UILongPressGestureRecognizer::touchesEnded_withEvent(NSSet*, UIEvent*) {
    // Stopped first, so that the timer can't begin a gesture that is already over.
    _timer.stop();
    endGesture(UIGestureRecognizerStateEnded);
}

void UILongPressGestureRecognizer::touchesCancelled_withEvent(NSSet*, UIEvent*) {
    _timer.stop();
    endGesture(UIGestureRecognizerStateCancelled);
}

void UILongPressGestureRecognizer::reset() {
    _timer.stop();
    _down = 0;
}
