#pragma once
// Two fingers turning about their midpoint (or one finger about where it came down): began once
// the direction between them has turned the hysteresis angle (15 degrees) from where it started,
// then changed on each move, with the rotation in degrees since the start. It ends when its last
// finger lifts. Angles are directions in [0, 360), so a turn across 0 measures the long way
// round and counts as overcome.
#include "ui-toolkit/Gestures/YJIGestureRecognizer.h"

class YJIRotationGestureRecognizer : public YJIGestureRecognizer {
    VORN_DECLARE_CLASS(YJIRotationGestureRecognizer)
public:
    static constexpr float DefaultHysteresisAngle = 15;

    YJIRotationGestureRecognizer() : YJIRotationGestureRecognizer(nullptr, {}) {}
    YJIRotationGestureRecognizer(NSObject* target, SEL action);

    // Degrees, not normalized: between -360 and 360.
    float rotation() const { return _rotation; }
    void setRotation(float rotation) { _rotation = rotation; }
    float startAngle() const { return _startAngle; }
    // The centre of the turn, whatever view is asked.
    CGPoint locationInView(UIView* view) const override;

    // The direction of the vector in degrees, in [0, 360).
    static float angleOfVector(CGFloat dx, CGFloat dy);

    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesMoved_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesEnded_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesCancelled_withEvent(NSSet* touches, UIEvent* event) override;
    void reset() override;

private:
    void removeCapturedTouches(NSSet* touches);

    float _hysteresisAngle = DefaultHysteresisAngle;
    bool _overcameHysteresis = false;
    CGPoint _centerTouchPoint = CGPointZero;
    float _startAngle = 0;
    float _rotation = 0;
};
