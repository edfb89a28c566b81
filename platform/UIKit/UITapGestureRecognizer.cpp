/*
 * Counts fingers down and finished taps across touch callbacks, then sets the recognized or failed
 * state. A tap is judged when the last finger lifts; if more taps are needed, a timer runs that
 * fails the gesture unless the next touch stops it. Failing stops the timer but leaves the counts,
 * which reset() clears for the next attempt.
 */
#include "platform/UIKit/UITapGestureRecognizer.h"

#include <cmath>

#include "platform/UIKit/UITouch.h"
#include "platform/UIKit/UIView.h"

VORN_DEFINE_CLASS(UITapGestureRecognizer, UIGestureRecognizer)

void UITapGestureRecognizer::fail() {
    _timer.stop();
    setState(UIGestureRecognizerStateFailed);
}

void UITapGestureRecognizer::touchesBegan_withEvent(NSSet* touches, UIEvent*) {
    if (_down == 0) {
        _fingersThisTap = 0;
        _start = locationInView(nullptr);
    }
    _down += touches->count();
    _fingersThisTap += touches->count();
    if (_fingersThisTap > numberOfTouchesRequired)
        return fail();
    // The next tap came in time.
    _timer.stop();
}

void UITapGestureRecognizer::touchesMoved_withEvent(NSSet* touches, UIEvent*) {
    for (NSObject* object : *touches) {
        const CGPoint p = static_cast<UITouch*>(object)->locationInView(nullptr);
        // The limit itself is allowed: a finger 6 across and 8 down from the start is exactly 10
        // away and passes.
        if (std::hypot(p.x - _start.x, p.y - _start.y) > AllowableMovement)
            return fail();
    }
}

void UITapGestureRecognizer::touchesEnded_withEvent(NSSet* touches, UIEvent*) {
    // Clamped at zero because the count is unsigned. Two fingers lifting separately give 2, 1, 0,
    // and the tap is judged at 0.
    _down = touches->count() >= _down ? 0 : _down - touches->count();
    if (_down > 0)
        return;
    if (_fingersThisTap != numberOfTouchesRequired)
        return fail();
    if (++_taps == numberOfTapsRequired) {
        _timer.stop();
        setState(UIGestureRecognizerStateRecognized);
        return;
    }
    _timer.start(MaximumTapInterval, [this] { fail(); });
}

void UITapGestureRecognizer::touchesCancelled_withEvent(NSSet*, UIEvent*) {
    fail();
}

void UITapGestureRecognizer::reset() {
    _timer.stop();
    _taps = 0;
    _down = 0;
    _fingersThisTap = 0;
}

bool UITapGestureRecognizer::canPreventGestureRecognizer(UIGestureRecognizer* other) {
    auto* tap = cast<UITapGestureRecognizer>(other);
    return !tap || tap->numberOfTapsRequired == numberOfTapsRequired;
}

CGPoint UITapGestureRecognizer::locationInView(UIView* view) const {
    if (numberOfTouches() > 0 || _taps == 0)
        return UIGestureRecognizer::locationInView(view);
    return view ? view->convertPoint_fromView(_start, nullptr) : _start;
}
