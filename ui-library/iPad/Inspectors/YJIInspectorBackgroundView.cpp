/*
 * Keeps a CAGradientLayer's two end colours in step with where the view sits, and answers colour
 * queries from the same formula. Layout looks up the superview chain for the outermost background
 * view, expresses this view's edges as fractions of that view's height, and gives the layer the
 * colours at those fractions. It then walks the subtree so that observers can repaint.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorBackgroundView.h"

#include "platform/CoreGraphics/CGColor.h"
#include "platform/QuartzCore/CAGradientLayer.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"

VORN_DEFINE_CLASS(YJIInspectorBackgroundView, UIView)

namespace {

constexpr YJIInspectorGradientColor Top{228 / 255.0, 231 / 255.0, 235 / 255.0};
constexpr YJIInspectorGradientColor Bottom{197 / 255.0, 200 / 255.0, 207 / 255.0};

Ref<UIColor> uiColor(YJIInspectorGradientColor color) {
    return UIColor::colorWithRed_green_blue_alpha(color.red, color.green, color.blue, 1);
}

// Anything that is not a CGColor, null included, counts as different, so the caller sets the
// colours again.
bool sameColor(NSObject* current, UIColor* wanted) {
    auto* color = dynamic_cast<CGColor*>(current);
    return color && CGColorEqualToColor(color, wanted->CGColor());
}

}  // namespace

// Halfway down, f = 0.5 gives a red of (228 + 197) / 2 = 212.5 over 255.
YJIInspectorGradientColor YJIInspectorGradientColorAtFraction(CGFloat f) {
    return {Top.red * (1 - f) + Bottom.red * f, Top.green * (1 - f) + Bottom.green * f,
            Top.blue * (1 - f) + Bottom.blue * f};
}

// Goes parent first and continues below views that don't observe, so an observer nested in plain
// views still hears. The view must not be null.
void YJIContainingInspectorBackgroundViewColorsChanged(UIView* view) {
    if (auto* observer = dynamic_cast<YJIInspectorBackgroundColorsObserver*>(view))
        observer->containingInspectorBackgroundViewColorsChanged();
    Ref<NSArray> subviews = view->subviews();
    for (const id& subview : *subviews)
        YJIContainingInspectorBackgroundViewColorsChanged(static_cast<UIView*>(subview.get()));
}

YJIInspectorBackgroundView::YJIInspectorBackgroundView(CGRect frame) : UIView(frame) {
    setBackgroundColor(UIColor::blackColor());
    setOpaque(true);
}

// layoutSubviews casts the layer to this class unchecked, so the two must change together.
Class* YJIInspectorBackgroundView::layerClass() const {
    return CAGradientLayer::classObject();
}

void YJIInspectorBackgroundView::setFrame(CGRect frame) {
    UIView::setFrame(frame);
    // The fractions depend on position as well as size, so a move alone must lead to a new layout.
    setNeedsLayout();
}

void YJIInspectorBackgroundView::layoutSubviews() {
    UIView::layoutSubviews();
    YJIInspectorBackgroundView* outermost = this;
    // The walk doesn't stop at the first match: the farthest background wins, even with other
    // views between.
    for (UIView* view = superview(); view; view = view->superview()) {
        if (auto* background = dynamic_cast<YJIInspectorBackgroundView*>(view))
            outermost = background;
    }
    CGFloat top = 0, bottom = 1;
    if (outermost != this) {
        const CGRect outer = outermost->bounds();
        const CGRect mine = convertRect_toView(bounds(), outermost);
        // In an outer view 400 high, a view at y 120 and 150 high gets 0.3 and 0.675. An outer
        // view without height leaves 0 and 1, avoiding a division by zero.
        if (outer.size.height > 0) {
            top = (CGRectGetMinY(mine) - CGRectGetMinY(outer)) / outer.size.height;
            bottom = (CGRectGetMaxY(mine) - CGRectGetMinY(outer)) / outer.size.height;
        }
    }
    Ref<UIColor> topColor = uiColor(YJIInspectorGradientColorAtFraction(top));
    Ref<UIColor> bottomColor = uiColor(YJIInspectorGradientColorAtFraction(bottom));
    auto* gradient = static_cast<CAGradientLayer*>(layer());
    NSArray* current = gradient->colors();
    const bool unchanged = current && current->count() == 2 && sameColor(current->objectAtIndex(0), topColor) &&
                           sameColor(current->objectAtIndex(1), bottomColor);
    if (!unchanged) {
        YJIWithoutLayerActions([&] {
            Ref<NSArray> colors = NSArray::arrayWithObjects({topColor->CGColor(), bottomColor->CGColor()});
            gradient->setColors(colors);
        });
    }
    // Runs even when the end colours are unchanged: if the outermost view grows from 400 to 800,
    // its ends stay the same, yet y 200 moves from fraction 0.5 to 0.25.
    YJIContainingInspectorBackgroundViewColorsChanged(this);
}

YJIInspectorGradientColor YJIInspectorBackgroundView::gradientColorForYPosition_inView(CGFloat y, UIView* view) {
    // The x is arbitrary, since the colour varies with height alone.
    const CGPoint point = convertPoint_fromView(CGPointMake(0, y), view ? view : this);
    const CGRect bounds = this->bounds();
    const CGFloat fraction = bounds.size.height > 0 ? (point.y - CGRectGetMinY(bounds)) / bounds.size.height : 0;
    return YJIInspectorGradientColorAtFraction(fraction);
}

Ref<UIColor> YJIInspectorBackgroundView::colorForYPosition_inView(CGFloat y, UIView* view) {
    return uiColor(gradientColorForYPosition_inView(y, view));
}
