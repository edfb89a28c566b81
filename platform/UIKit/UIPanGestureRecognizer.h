#pragma once
// Recognizes fingers dragged across the view: began once they have moved a little way, changed
// as they move on, ended when they lift. The translation is how far the fingers' centroid has
// come since the gesture began (or since it was last set).
#include <deque>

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
    // Points per second, in the view's coordinates: over the last move, or over the last few
    // when the last came hard on the ones before it.
    CGPoint velocityInView(UIView* view) const;
    // The shortest time a velocity is measured over. A busy program reads moves that came a
    // frame apart one right after the other; over their reading times alone, a modest drag
    // would throw the content at thousands of times its speed.
    static constexpr NSTimeInterval MinimumVelocitySpan = 0.01;

    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesMoved_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesEnded_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesCancelled_withEvent(NSSet* touches, UIEvent* event) override;
    void reset() override;

private:
    struct Sample {
        CGPoint location;
        NSTimeInterval time;
    };
    // In window coordinates.
    CGPoint _origin{};
    CGPoint _last{};
    CGPoint _velocity{};
    NSTimeInterval _lastTime = 0;
    // Where the fingers were lately, oldest first, back to the last one at least the minimum span
    // before the latest.
    std::deque<Sample> _recent;
};
