/*
 * Turns the number of touches, their hold time and their movement into state changes and a
 * likelihood. The arrival of the last required touch starts the hold timer; then either the timer
 * or a subclass calling continueGesture() can begin the gesture. Lifting or cancelling touches
 * stops the timer and records the end time but leaves the final state to the subclass. A reset
 * clears the touches, the begin and end times and the likelihood for the next gesture.
 */
#include "ui-toolkit/Gestures/YJIGestureRecognizer.h"

#include <cmath>

#include "platform/Foundation/Clock.h"
#include "platform/UIKit/UITouch.h"

VORN_DEFINE_CLASS(YJIGestureRecognizer, UIGestureRecognizer)

namespace {
UITouch* anyTouch(NSSet* touches) {
    return touches ? static_cast<UITouch*>(touches->anyObject()) : nullptr;
}
}  // namespace

void YJIGestureRecognizer::setLikelihood(float likelihood) {
    if (likelihood == _likelihood)
        return;
    _likelihood = likelihood;
    if (auto* watcher = dynamic_cast<YJIGestureRecognizerDelegate*>(delegate)) {
        // Keeps this recognizer alive should the delegate release it during the call.
        Ref<YJIGestureRecognizer> hold = this;
        watcher->gesture_likelihoodDidChange(this, likelihood);
    }
}

void YJIGestureRecognizer::touchesBegan_withEvent(NSSet* touches, UIEvent* event) {
    UIGestureRecognizer::touchesBegan_withEvent(touches, event);
    if (state() != UIGestureRecognizerStatePossible) {
        // A gesture under way takes no further fingers.
        for (NSObject* touch : *touches)
            ignoreTouch_forEvent(static_cast<UITouch*>(touch), event);
        return;
    }
    for (NSObject* touch : *touches)
        _capturedTouches.push_back(static_cast<UITouch*>(touch));
    // Compares the total so far: with two required, one finger waits, the second starts the timer
    // and a third fails a still possible gesture.
    if (_capturedTouches.size() > _numberOfTouchesRequired)
        setState(UIGestureRecognizerStateFailed);
    else if (_capturedTouches.size() == _numberOfTouchesRequired)
        startHoldTimer();
    if (UITouch* touch = anyTouch(touches))
        _latestTimestamp = _previousTimestamp = touch->timestamp();
    // Zero marks a gesture with no touch yet, so a later finger does not move the start.
    if (_beginTimestamp == 0 && !_capturedTouches.empty()) {
        _beginTimestamp = _capturedTouches.front()->timestamp();
        // Taken from the clock rather than the touch, because durationSinceGestureBegan()
        // subtracts it from Clock::now().
        _beginTimestampReference = Clock::now();
    }
}

void YJIGestureRecognizer::touchesMoved_withEvent(NSSet* touches, UIEvent* event) {
    UIGestureRecognizer::touchesMoved_withEvent(touches, event);
    // Shifted before the new time is stored; velocity() needs the time of the event before this
    // one.
    _previousTimestamp = _latestTimestamp;
    if (UITouch* touch = anyTouch(touches))
        _latestTimestamp = touch->timestamp();
}

void YJIGestureRecognizer::touchesEnded_withEvent(NSSet* touches, UIEvent* event) {
    UIGestureRecognizer::touchesEnded_withEvent(touches, event);
    endTouches();
}

void YJIGestureRecognizer::touchesCancelled_withEvent(NSSet* touches, UIEvent* event) {
    UIGestureRecognizer::touchesCancelled_withEvent(touches, event);
    endTouches();
}

void YJIGestureRecognizer::endTouches() {
    _holdTimer.stop();
    if (UITouch* touch = anyCapturedTouch())
        _endTimestamp = touch->timestamp();
}

void YJIGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    _holdTimer.stop();
    setLikelihood(0);
    _completedHold = false;
    _capturedTouches.clear();
    _beginTimestamp = 0;
    _beginTimestampReference = 0;
    _endTimestamp = 0;
}

void YJIGestureRecognizer::startHoldTimer() {
    if (_holdTimer.isRunning() || _holdDuration <= 0)
        return;
    _completedHold = false;
    _holdTimer.start(_holdDuration, [this] {
        // Holds a reference while the state change and its callbacks run, since they may drop the
        // last outside one.
        Ref<YJIGestureRecognizer> hold = this;
        holdTimerFired();
    });
}

void YJIGestureRecognizer::holdTimerFired() {
    // A move or an extra finger may have begun or failed the gesture while the timer ran.
    if (state() != UIGestureRecognizerStatePossible)
        return;
    _completedHold = true;
    setState(UIGestureRecognizerStateBegan);
    setLikelihood(1);
}

void YJIGestureRecognizer::continueGesture() {
    switch (state()) {
    case UIGestureRecognizerStatePossible:
        setLikelihood(1);
        setState(UIGestureRecognizerStateBegan);
        break;
    case UIGestureRecognizerStateBegan:
    case UIGestureRecognizerStateChanged:
        setState(UIGestureRecognizerStateChanged);
        break;
    default:
        break;
    }
}

NSTimeInterval YJIGestureRecognizer::durationSinceGestureBegan() const {
    return Clock::now() - _beginTimestampReference;
}

NSTimeInterval YJIGestureRecognizer::gestureDuration() const {
    if (_endTimestamp != 0)
        return _endTimestamp - _beginTimestamp;
    UITouch* touch = anyCapturedTouch();
    // Covers a touch that has lifted while _endTimestamp is still unset.
    if (touch && (touch->phase() == UITouchPhaseEnded || touch->phase() == UITouchPhaseCancelled))
        return touch->timestamp() - _beginTimestamp;
    return durationSinceGestureBegan();
}

float YJIGestureRecognizer::velocity() const {
    UITouch* touch = anyCapturedTouch();
    if (!touch)
        return 0;
    // A move from 100,100 to 130,140 is 50 points; 0.5 seconds after the previous event that is
    // 100 points a second. Without elapsed time the answer is 0, which avoids dividing by zero.
    const NSTimeInterval elapsed = touch->timestamp() - _previousTimestamp;
    if (elapsed <= 0)
        return 0;
    const CGPoint from = touch->previousLocationInView(nullptr), to = touch->locationInView(nullptr);
    return static_cast<float>(std::hypot(to.x - from.x, to.y - from.y) / elapsed);
}
