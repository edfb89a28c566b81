#pragma once
// What a navigation bar shows for one level: a title (or a view in its place), a prompt above
// it, buttons at the left and right, and the back button that the level above it offers for
// going back here. A change reaches the bar that shows the item.
#include "platform/UIKit/UIBarButtonItem.h"

class UINavigationBar;
class UIView;

class UINavigationItem : public NSObject {
    VORN_DECLARE_CLASS(UINavigationItem)
public:
    UINavigationItem() = default;
    explicit UINavigationItem(NSString* title) : _title(title) {}

    NSString* title() const { return _title.get(); }
    void setTitle(NSString* title);
    UIView* titleView() const { return _titleView.get(); }
    void setTitleView(UIView* view);
    NSString* prompt() const { return _prompt.get(); }
    void setPrompt(NSString* prompt);
    UIBarButtonItem* leftBarButtonItem() const { return _leftItem.get(); }
    void setLeftBarButtonItem(UIBarButtonItem* item) { setLeftBarButtonItem_animated(item, false); }
    void setLeftBarButtonItem_animated(UIBarButtonItem* item, bool animated);
    UIBarButtonItem* rightBarButtonItem() const { return _rightItem.get(); }
    void setRightBarButtonItem(UIBarButtonItem* item) { setRightBarButtonItem_animated(item, false); }
    void setRightBarButtonItem_animated(UIBarButtonItem* item, bool animated);
    // Shown by the bar for going back to this item when another is above it; its title
    // defaults to this item's title.
    UIBarButtonItem* backBarButtonItem() const { return _backItem.get(); }
    void setBackBarButtonItem(UIBarButtonItem* item);
    bool hidesBackButton() const { return _hidesBackButton; }
    void setHidesBackButton(bool hides) { setHidesBackButton_animated(hides, false); }
    void setHidesBackButton_animated(bool hides, bool animated);

    // The bar showing the item; the bar sets and clears it.
    UINavigationBar* navigationBar() const { return _bar; }
    void setNavigationBar(UINavigationBar* bar) { _bar = bar; }

private:
    void changed();

    Ref<NSString> _title;
    Ref<UIView> _titleView;
    Ref<NSString> _prompt;
    Ref<UIBarButtonItem> _leftItem;
    Ref<UIBarButtonItem> _rightItem;
    Ref<UIBarButtonItem> _backItem;
    bool _hidesBackButton = false;
    UINavigationBar* _bar = nullptr;
};
