#pragma once
// A bar of buttons, 44 points high, that lays its items out from left to right: each as wide
// as its content or its own width, flexible spaces sharing what is left, with a gap between
// neighbouring buttons and a margin at each end. It draws its background in drawRect, which a
// subclass may replace; a translucent bar lets what is behind it show through.
#include <vector>

#include "platform/UIKit/BarButtonView.h"
#include "platform/UIKit/UIBarStyle.h"
#include "platform/UIKit/UIView.h"

class UIToolbar : public UIView {
    VORN_DECLARE_CLASS(UIToolbar)
public:
    static constexpr CGFloat Height = 44;
    static constexpr CGFloat EdgeMargin = 12;
    static constexpr CGFloat ItemGap = 10;
    static constexpr NSTimeInterval ItemFadeDuration = 0.2;

    UIToolbar() : UIToolbar(CGRectZero) {}
    explicit UIToolbar(CGRect frame);

    UIBarStyle barStyle() const { return _barStyle; }
    void setBarStyle(UIBarStyle style);
    bool isTranslucent() const { return _translucent || _barStyle == UIBarStyleBlackTranslucent; }
    void setTranslucent(bool translucent);

    Ref<NSArray> items() const { return _items; }
    void setItems(NSArray* items) { setItems_animated(items, false); }
    // Animated, the new buttons fade in.
    void setItems_animated(NSArray* items, bool animated);
    // The views showing the items, in order.
    const std::vector<Ref<vorn_uikit::BarButtonView>>& itemViews() const { return _itemViews; }

    CGSize sizeThatFits(CGSize size) override;
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

private:
    UIBarStyle _barStyle = UIBarStyleDefault;
    bool _translucent = false;
    Ref<NSArray> _items;
    std::vector<Ref<vorn_uikit::BarButtonView>> _itemViews;
};

namespace vorn_uikit {
// Lays bar items out in the span: each at its width, flexible spaces sharing what is left, a gap
// between neighbouring buttons, centred on the line.
void layOutBarItems(const std::vector<Ref<BarButtonView>>& views, CGFloat left, CGFloat right, CGFloat midY,
                    CGFloat gap);
}  // namespace vorn_uikit
