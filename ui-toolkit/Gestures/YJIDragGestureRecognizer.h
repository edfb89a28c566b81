#pragma once
// A finger dragged across a view: possible until the centre of the touches has moved the
// hysteresis distance (9 pt) from where it came down, then began and changed on each move, and
// ended when the fingers lift. A lift before the hysteresis was overcome also ends it, marked as
// a tap. With a hold duration the gesture begins when the hold fires; with a hold required to
// complete, a drag that overcomes the hysteresis before the hold fails, so only press, hold and
// drag is recognized. Points are kept in the window of the recognizer's view.
#include "ui-toolkit/Gestures/YJIGestureRecognizer.h"

class YJIDragGestureRecognizer : public YJIGestureRecognizer {
    VORN_DECLARE_CLASS(YJIDragGestureRecognizer)
public:
    static constexpr float DefaultHysteresisDistance = 9;

    YJIDragGestureRecognizer() = default;
    YJIDragGestureRecognizer(NSObject* target, SEL action) : YJIGestureRecognizer(target, action) {}

    float hysteresisDistance() const { return _hysteresisDistance; }
    void setHysteresisDistance(float distance) { _hysteresisDistance = distance; }
    bool overcameHysteresis() const { return _overcameHysteresis; }
    bool requiresHoldToComplete() const { return _requiresHoldToComplete; }
    void setRequiresHoldToComplete(bool required) { _requiresHoldToComplete = required; }
    // Whether the touches lifted without the hysteresis ever being overcome.
    bool wasATap() const { return _wasATap; }
    // In window coordinates.
    CGPoint firstTouchPoint() const { return _firstTouchPoint; }
    CGPoint latestTouchPoint() const { return _latestTouchPoint; }

    // A touch is captured and the gesture has not failed.
    bool touchIsDown() const;
    // Measures movement afresh from the latest point.
    void resetHysteresis();
    // The first point in the view (null: the recognizer's view); zero without a view.
    CGPoint firstTouchPointInView(UIView* view) const;
    CGPoint touchBeganPoint() const { return firstTouchPointInView(view()); }
    // Latest minus first point, in the view; zero for a null view.
    CGPoint cumulativeOffsetInView(UIView* view) const;

    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesMoved_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesEnded_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesCancelled_withEvent(NSSet* touches, UIEvent* event) override;
    void reset() override;

private:
    CGPoint locationInWindow() const;

    float _hysteresisDistance = DefaultHysteresisDistance;
    bool _overcameHysteresis = false;
    bool _requiresHoldToComplete = false;
    CGPoint _firstTouchPoint = CGPointZero;
    CGPoint _latestTouchPoint = CGPointZero;
    bool _wasATap = false;
};
