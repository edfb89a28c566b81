#pragma once
// Recognizes fingers dragged across the view: began once they have moved a little way, changed
// as they move on, ended when they lift. The translation is how far the fingers' centroid has
// come since the gesture began (or since it was last set).
#include "platform/UIKit/UIGestureRecognizer.h"

class UIPanGestureRecognizer : public UIGestureRecognizer {
    VORN_DECLARE_CLASS(UIPanGestureRecognizer)
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    // How far the fingers move before the pan begins, in points.
    static constexpr CGFloat Hysteresis = 10;

    NSUInteger minimumNumberOfTouches = 1;
    NSUInteger maximumNumberOfTouches = 0x7fffffff;

    CGPoint translationInView(UIView* view) const;
    void setTranslation_inView(CGPoint translation, UIView* view);
    // Points per second over the last move, in the view's coordinates.
    CGPoint velocityInView(UIView* view) const;

    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesMoved_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesEnded_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesCancelled_withEvent(NSSet* touches, UIEvent* event) override;
    void reset() override;

private:
    // In window coordinates.
    CGPoint _origin{};
    CGPoint _last{};
    CGPoint _velocity{};
    NSTimeInterval _lastTime = 0;
};
