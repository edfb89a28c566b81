#pragma once
// The base of the library's touch recognizers. It accepts touches up to a required count (one
// more fails it), can begin the gesture after the fingers have been down for a hold time, keeps
// a likelihood between 0 and 1 that a delegate may watch while the gesture is undecided, and
// records the timestamps from which a gesture's duration and speed are read.
//
// Subclasses that override a touch handler or reset call the base first, so the bookkeeping
// here always runs. The hold timer runs on the platform's clock in every run-loop mode and is
// stopped by reset, by the end of the touches and when the recognizer goes away.
#include <vector>

#include "platform/UIKit/GestureTimer.h"
#include "platform/UIKit/UIGestureRecognizer.h"

class YJIGestureRecognizer;

// An optional addition to a recognizer's delegate: a delegate that also derives from this hears
// each change of the likelihood.
class YJIGestureRecognizerDelegate {
public:
    virtual ~YJIGestureRecognizerDelegate() = default;
    virtual void gesture_likelihoodDidChange(YJIGestureRecognizer*, float) {}
};

class YJIGestureRecognizer : public UIGestureRecognizer {
    VORN_DECLARE_CLASS(YJIGestureRecognizer)
public:
    YJIGestureRecognizer() = default;
    YJIGestureRecognizer(NSObject* target, SEL action) : UIGestureRecognizer(target, action) {}

    float likelihood() const { return _likelihood; }
    // Tells the delegate when the value changes.
    void setLikelihood(float likelihood);
    // Zero: no hold timer.
    NSTimeInterval holdDuration() const { return _holdDuration; }
    void setHoldDuration(NSTimeInterval duration) { _holdDuration = duration; }
    NSUInteger numberOfTouchesRequired() const { return _numberOfTouchesRequired; }
    void setNumberOfTouchesRequired(NSUInteger count) { _numberOfTouchesRequired = count; }
    // Whether the hold timer fired while the gesture was still possible.
    bool completedHold() const { return _completedHold; }
    NSTimeInterval latestTimestamp() const { return _latestTimestamp; }

    // Wall-clock seconds since the first touch was accepted.
    NSTimeInterval durationSinceGestureBegan() const;
    // From the first touch to the end of the touches, or to now while they are down.
    NSTimeInterval gestureDuration() const;
    // Points a second of one captured touch over its last move, in the window; 0 when unknown.
    float velocity() const;

    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesMoved_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesEnded_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesCancelled_withEvent(NSSet* touches, UIEvent* event) override;
    void reset() override;

    // Starts the hold timer unless one is pending or there is no hold duration.
    void startHoldTimer();
    bool holdTimerIsPending() const { return _holdTimer.isRunning(); }

protected:
    // The hold has passed: a still possible gesture begins.
    virtual void holdTimerFired();
    // A move that counts: a possible gesture begins (likelihood 1), one under way changes.
    void continueGesture();
    // The touches accepted since the last reset, in order of arrival.
    std::vector<Ref<UITouch>>& capturedTouches() { return _capturedTouches; }
    const std::vector<Ref<UITouch>>& capturedTouches() const { return _capturedTouches; }
    // The one captured touch that stands for all of them; null when none is.
    UITouch* anyCapturedTouch() const { return _capturedTouches.empty() ? nullptr : _capturedTouches.front().get(); }

private:
    void endTouches();

    std::vector<Ref<UITouch>> _capturedTouches;
    NSUInteger _numberOfTouchesRequired = 1;
    float _likelihood = 0;
    NSTimeInterval _holdDuration = 0;
    vorn_uikit::GestureTimer _holdTimer;
    bool _completedHold = false;
    NSTimeInterval _beginTimestamp = 0;
    NSTimeInterval _beginTimestampReference = 0;
    NSTimeInterval _endTimestamp = 0;
    NSTimeInterval _latestTimestamp = 0;
    NSTimeInterval _previousTimestamp = 0;
};

