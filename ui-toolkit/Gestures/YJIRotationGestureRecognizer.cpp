/*
 * Turns the direction between two captured touches, or from a stored centre to a single one, into
 * a rotation in degrees. Each move works out the direction again, waits until it differs enough
 * from the starting one, then stores the difference and calls continueGesture. Lifted and
 * cancelled touches are taken out of the captured list here, and the emptied list is what ends the
 * gesture.
 */
#include "ui-toolkit/Gestures/YJIRotationGestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/UIKit/UITouch.h"

VORN_DEFINE_CLASS(YJIRotationGestureRecognizer, YJIGestureRecognizer)

YJIRotationGestureRecognizer::YJIRotationGestureRecognizer(NSObject* target, SEL action)
    : YJIGestureRecognizer(target, action) {
    setNumberOfTouchesRequired(2);
}

float YJIRotationGestureRecognizer::angleOfVector(CGFloat dx, CGFloat dy) {
    const double degrees = std::atan2(dy, dx) * 360 / (2 * std::numbers::pi);
    // atan2 gives -180 to 180, so adding 360 and taking the remainder again brings negatives up:
    // (0, -1) gives -90, then 270, while 90 becomes 450 and returns to 90.
    return static_cast<float>(std::fmod(std::fmod(degrees, 360) + 360, 360));
}

CGPoint YJIRotationGestureRecognizer::locationInView(UIView*) const {
    return _centerTouchPoint;
}

namespace {
CGPoint midpoint(CGPoint a, CGPoint b) {
    return CGPointMake((a.x + b.x) / 2, (a.y + b.y) / 2);
}
}  // namespace

void YJIRotationGestureRecognizer::touchesBegan_withEvent(NSSet* touches, UIEvent* event) {
    YJIGestureRecognizer::touchesBegan_withEvent(touches, event);
    if (state() != UIGestureRecognizerStatePossible)
        return;
    const auto& captured = capturedTouches();
    if (captured.size() == 1) {
        _centerTouchPoint = captured[0]->locationInView(view());
        setLikelihood(0.1f);
    } else if (captured.size() >= 2) {
        const CGPoint a = captured[0]->locationInView(view()), b = captured[1]->locationInView(view());
        _centerTouchPoint = midpoint(a, b);
        setLikelihood(0.2f);
        // The vector runs from the second touch to the first. touchesMoved must subtract in the
        // same order, or the angles would differ by 180 degrees without any turn.
        _startAngle = angleOfVector(a.x - b.x, a.y - b.y);
    }
}

void YJIRotationGestureRecognizer::touchesMoved_withEvent(NSSet* touches, UIEvent* event) {
    YJIGestureRecognizer::touchesMoved_withEvent(touches, event);
    const auto& captured = capturedTouches();
    if (captured.empty())
        return setState(UIGestureRecognizerStateFailed);
    CGPoint vector;
    // With a single finger the centre stays where it was last set and the direction runs from
    // there to the finger; with two, the centre follows their midpoint.
    if (captured.size() == 1) {
        const CGPoint p = captured[0]->locationInView(view());
        vector = CGPointMake(p.x - _centerTouchPoint.x, p.y - _centerTouchPoint.y);
    } else {
        const CGPoint a = captured[0]->locationInView(view()), b = captured[1]->locationInView(view());
        _centerTouchPoint = midpoint(a, b);
        vector = CGPointMake(a.x - b.x, a.y - b.y);
    }
    const float angle = angleOfVector(vector.x, vector.y);
    // The threshold is checked until it is first passed, so turning back still reports: from a
    // start of 40, 56 differs by 16 and passes 15, and a later 45 gives a rotation of 5.
    if (!_overcameHysteresis && state() == UIGestureRecognizerStatePossible) {
        if (std::fabs(_startAngle - angle) < _hysteresisAngle)
            return;
        _overcameHysteresis = true;
    }
    _rotation = angle - _startAngle;
    continueGesture();
}

void YJIRotationGestureRecognizer::removeCapturedTouches(NSSet* touches) {
    // This is a reference to the recognizer's own list, so erasing here changes what the next
    // capturedTouches() call returns.
    auto& captured = capturedTouches();
    captured.erase(std::remove_if(captured.begin(), captured.end(),
                                  [touches](const Ref<UITouch>& touch) { return touches->containsObject(touch.get()); }),
                   captured.end());
}

void YJIRotationGestureRecognizer::touchesEnded_withEvent(NSSet* touches, UIEvent* event) {
    YJIGestureRecognizer::touchesEnded_withEvent(touches, event);
    removeCapturedTouches(touches);
    // Lifting one of two fingers leaves the list non-empty, so the gesture goes on with the other.
    if (capturedTouches().empty())
        setState(UIGestureRecognizerStateEnded);
}

void YJIRotationGestureRecognizer::touchesCancelled_withEvent(NSSet* touches, UIEvent* event) {
    YJIGestureRecognizer::touchesCancelled_withEvent(touches, event);
    removeCapturedTouches(touches);
    setState(UIGestureRecognizerStateCancelled);
}

void YJIRotationGestureRecognizer::reset() {
    YJIGestureRecognizer::reset();
    // Makes the next gesture pass the hysteresis angle again before it reports.
    _overcameHysteresis = false;
    _rotation = 0;
}
