#pragma once
// A bar, 44 points high (74 with a prompt), that shows the top of a stack of navigation items:
// the item's title centred between its left and right buttons, and a back button to the item
// below it unless the item has a left button or hides it. Tapping the back button pops the
// top item. Pushing and popping animated slide the new item's content in from the side it
// comes from while the old one leaves. The delegate may refuse a push or a pop.
#include <vector>

#include "platform/UIKit/BarButtonView.h"
#include "platform/UIKit/UIBarStyle.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationItem.h"

class UINavigationBar;

// Every operation is optional; the defaults do what not answering would.
class UINavigationBarDelegate {
public:
    virtual ~UINavigationBarDelegate() = default;
    virtual bool navigationBar_shouldPushItem(UINavigationBar*, UINavigationItem*) { return true; }
    virtual void navigationBar_didPushItem(UINavigationBar*, UINavigationItem*) {}
    virtual bool navigationBar_shouldPopItem(UINavigationBar*, UINavigationItem*) { return true; }
    virtual void navigationBar_didPopItem(UINavigationBar*, UINavigationItem*) {}
};

class UINavigationBar : public UIView {
    VORN_DECLARE_CLASS(UINavigationBar)
public:
    static constexpr CGFloat Height = 44;
    static constexpr CGFloat PromptHeight = 30;
    static constexpr CGFloat EdgeMargin = 5;
    static constexpr CGFloat TitleGap = 10;
    static constexpr NSTimeInterval SlideDuration = 0.3;

    UINavigationBar() : UINavigationBar(CGRectZero) {}
    explicit UINavigationBar(CGRect frame);
    ~UINavigationBar() override;

    UIBarStyle barStyle() const { return _barStyle; }
    void setBarStyle(UIBarStyle style);
    bool isTranslucent() const { return _translucent || _barStyle == UIBarStyleBlackTranslucent; }
    void setTranslucent(bool translucent);
    UINavigationBarDelegate* delegate = nullptr;
    // An image drawn stretched over the bar in place of its style's background, for the bar's
    // metrics; null for the style's own.
    UIImage* backgroundImageForBarMetrics(UIBarMetrics metrics) const;
    void setBackgroundImage_forBarMetrics(UIImage* image, UIBarMetrics metrics);

    Ref<NSArray> items() const;
    void setItems(NSArray* items) { setItems_animated(items, false); }
    void setItems_animated(NSArray* items, bool animated);
    UINavigationItem* topItem() const { return _items.empty() ? nullptr : _items.back().get(); }
    UINavigationItem* backItem() const { return _items.size() < 2 ? nullptr : _items[_items.size() - 2].get(); }
    void pushNavigationItem_animated(UINavigationItem* item, bool animated);
    // The item taken off, or null when there is none below it or the delegate refuses.
    Ref<UINavigationItem> popNavigationItemAnimated(bool animated);

    // The views of the item shown, for tests and subclasses: null when it has none.
    UILabel* titleLabel() const;
    vorn_uikit::BarButtonView* leftButtonView() const;
    vorn_uikit::BarButtonView* rightButtonView() const;

    // An item in the stack changed what it shows.
    void itemDidChange(UINavigationItem* item);

    CGSize sizeThatFits(CGSize size) override;
    void drawRect(CGRect rect) override;

private:
    // Follows the bar's size by its autoresizing.
    class ItemView;
    // Replaces the shown content by the top item's, sliding when animated (forward: from the right).
    void showTopItem(bool animated, bool forward);
    void setStack(std::vector<Ref<UINavigationItem>> items);

    UIBarStyle _barStyle = UIBarStyleDefault;
    bool _translucent = false;
    std::vector<Ref<UINavigationItem>> _items;
    Ref<ItemView> _shown;
    Ref<UIImage> _backgroundImages[2];
};
