/*
 * Draws a linear fade between two colours by backing the view with a CAGradientLayer. The shadow
 * factories choose which colour comes first, the fade methods choose the axis, and both end in one
 * private method that sets up the layer. Touches are kept off the view both by disabled
 * interaction and by its hit test.
 */
#include "ui-toolkit/Views/YJIGradientView.h"

#include "platform/QuartzCore/CAGradientLayer.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"

VORN_DEFINE_CLASS(YJIGradientView, UIView)

namespace {
Ref<UIColor> shadowColor() {
    return UIColor::colorWithWhite_alpha(0, 0.4);
}
}  // namespace

YJIGradientView::YJIGradientView(CGRect frame) : UIView(frame) {
    setUserInteractionEnabled(false);
}

Class* YJIGradientView::layerClass() const {
    // The cast in fade() relies on this class.
    return CAGradientLayer::classObject();
}

Ref<YJIGradientView> YJIGradientView::horizontalShadow(bool darkAtTop) {
    Ref<YJIGradientView> view = make<YJIGradientView>();
    Ref<UIColor> dark = shadowColor(), clear = UIColor::clearColor();
    if (darkAtTop)
        view->fadeVerticallyFromColor_toColor(dark.get(), clear.get());
    else
        view->fadeVerticallyFromColor_toColor(clear.get(), dark.get());
    return view;
}

Ref<YJIGradientView> YJIGradientView::verticalShadow(bool darkAtLeft) {
    Ref<YJIGradientView> view = make<YJIGradientView>();
    Ref<UIColor> dark = shadowColor(), clear = UIColor::clearColor();
    if (darkAtLeft)
        view->fadeHorizontallyFromColor_toColor(dark.get(), clear.get());
    else
        view->fadeHorizontallyFromColor_toColor(clear.get(), dark.get());
    return view;
}

void YJIGradientView::fadeHorizontallyFromColor_toColor(UIColor* from, UIColor* to) {
    // Points are in the layer's unit square: left edge to right edge at mid-height.
    fade(from, to, CGPointMake(0, 0.5), CGPointMake(1, 0.5));
}

void YJIGradientView::fadeVerticallyFromColor_toColor(UIColor* from, UIColor* to) {
    fade(from, to, CGPointMake(0.5, 0), CGPointMake(0.5, 1));
}

void YJIGradientView::fade(UIColor* from, UIColor* to, CGPoint start, CGPoint end) {
    // Changes to these layer properties would otherwise animate implicitly.
    YJIWithoutLayerActions([&] {
        auto* gradient = static_cast<CAGradientLayer*>(layer());
        Ref<NSArray> colors = NSArray::arrayWithObjects({from->CGColor(), to->CGColor()});
        gradient->setColors(colors.get());
        gradient->setStartPoint(start);
        gradient->setEndPoint(end);
    });
}

UIView* YJIGradientView::hitTest_withEvent(CGPoint point, UIEvent* event) {
    UIView* hit = UIView::hitTest_withEvent(point, event);
    // Only the view itself is ruled out; a subview that is hit still answers.
    return hit == this ? nullptr : hit;
}
