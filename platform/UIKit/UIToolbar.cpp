/*
 * Shows bar button items as a row of child views. Setting the items rebuilds those views and
 * requests layout, and layoutSubviews then hands them to layOutBarItems, which measures the row
 * once and places it in a second pass.
 */
#include "platform/UIKit/UIToolbar.h"

#include <cmath>

#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(UIToolbar, UIView)

namespace vorn_uikit {

// The first pass adds up fixed widths and gaps, the second sets frames; both must apply the same
// gap rule or the flexible share would be wrong.
void layOutBarItems(const std::vector<Ref<BarButtonView>>& views, CGFloat left, CGFloat right, CGFloat midY,
                    CGFloat gap) {
    CGFloat used = 0;
    size_t flexible = 0;
    for (size_t i = 0; i < views.size(); ++i) {
        UIBarButtonItem* item = views[i]->item();
        if (item->systemItem() == UIBarButtonSystemItemFlexibleSpace)
            ++flexible;
        else
            used += views[i]->preferredWidth();
        // Spaces keep no gap of their own.
        if (i > 0 && !item->isSpace() && !views[i - 1]->item()->isSpace())
            used += gap;
    }
    // From 12 to 308, two 40-point buttons around one flexible space leave 296 - 80 = 216, so the
    // second button starts at 268. When the items do not fit, the share is 0 and the row runs past
    // the right end.
    const CGFloat share = flexible ? std::max<CGFloat>(0, right - left - used) / CGFloat(flexible) : 0;
    CGFloat x = left;
    for (size_t i = 0; i < views.size(); ++i) {
        BarButtonView* view = views[i].get();
        UIBarButtonItem* item = view->item();
        if (i > 0 && !item->isSpace() && !views[i - 1]->item()->isSpace())
            x += gap;
        const CGFloat width = item->systemItem() == UIBarButtonSystemItemFlexibleSpace ? share : view->preferredWidth();
        const CGFloat height = view->sizeThatFits(CGSizeZero).height;
        // The frame is rounded but x advances by the exact width, so rounding errors do not add up
        // along the row.
        view->setFrame(CGRectMake(std::round(x), std::round(midY - height / 2), std::round(width), height));
        x += width;
    }
}

}  // namespace vorn_uikit

UIToolbar::UIToolbar(CGRect frame) : UIView(frame) {
    setContentMode(UIViewContentModeRedraw);
}

void UIToolbar::setBarStyle(UIBarStyle style) {
    _barStyle = style;
    for (auto& view : _itemViews)
        view->setOnDarkBar(style != UIBarStyleDefault);
    setNeedsDisplay();
}

void UIToolbar::setTranslucent(bool translucent) {
    _translucent = translucent;
    setNeedsDisplay();
}

// Objects that are not bar button items get no view, so itemViews() may be shorter than items().
void UIToolbar::setItems_animated(NSArray* items, bool animated) {
    for (auto& view : _itemViews)
        view->removeFromSuperview();
    _itemViews.clear();
    _items = items ? Ref<NSArray>(items) : nullptr;
    if (items)
        for (NSObject* object : *items)
            if (auto* item = cast<UIBarButtonItem>(object)) {
                auto view = make<vorn_uikit::BarButtonView>(item, false);
                view->setOnDarkBar(_barStyle != UIBarStyleDefault);
                addSubview(view.get());
                _itemViews.push_back(view);
            }
    setNeedsLayout();
    // Outside a window there is nothing to see fade, so the views keep their normal alpha.
    if (animated && window()) {
        for (auto& view : _itemViews)
            view->setAlpha(0);
        std::vector<Ref<vorn_uikit::BarButtonView>> shown = _itemViews;
        UIView::animateWithDuration_animations(ItemFadeDuration, [&] {
            for (auto& view : shown)
                view->setAlpha(1);
        });
    }
}

CGSize UIToolbar::sizeThatFits(CGSize size) {
    // Takes the offered width, or the current one when none is offered; the height is fixed.
    return CGSizeMake(size.width > 0 ? size.width : bounds().size.width, Height);
}

void UIToolbar::layoutSubviews() {
    const CGRect bounds = this->bounds();
    vorn_uikit::layOutBarItems(_itemViews, bounds.origin.x + EdgeMargin, CGRectGetMaxX(bounds) - EdgeMargin,
                               CGRectGetMidY(bounds), ItemGap);
}

void UIToolbar::drawRect(CGRect) {
    vorn_uikit::drawBarBackground(UIGraphicsGetCurrentContext(), bounds(), _barStyle != UIBarStyleDefault,
                                  isTranslucent() ? 0.8 : 1);
}
