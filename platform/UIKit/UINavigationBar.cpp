/*
 * Keeps a stack of navigation items and shows the last one, with a back button drawn from the item
 * beneath it. Each change to the stack, the bar style or a displayed item ends in showTopItem,
 * which builds a new ItemView and removes or slides out the old one. ItemView reads its item once,
 * when it is made, so a later change shows only after a rebuild. Items hold a pointer back to
 * their bar, and the stack operations set and clear it.
 */
#include "platform/UIKit/UINavigationBar.h"

#include <algorithm>
#include <cmath>

#include "platform/Foundation/NSMutableArray.h"
#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(UINavigationBar, UIView)

using vorn_uikit::BarButtonView;

// The content one item shows across the bar: prompt, left or back button, title, right button.
class UINavigationBar::ItemView : public UIView {
public:
    // The item beneath is null for the root, which therefore gets no back button. An item's own
    // left button takes the place of the back button.
    ItemView(UINavigationBar* bar, UINavigationItem* item, UINavigationItem* below) : _item(item) {
        const bool dark = bar->barStyle() != UIBarStyleDefault;
        if (UIBarButtonItem* left = item->leftBarButtonItem()) {
            _left = make<BarButtonView>(left, false);
        } else if (below && !item->hidesBackButton()) {
            // The item beneath decides how the way back to it looks: its own back button if it has
            // one, otherwise a plain one carrying its title.
            Ref<UIBarButtonItem> back = below->backBarButtonItem();
            if (!back)
                back = UIBarButtonItem::itemWithTitle_style_target_action(below->title(), UIBarButtonItemStyleBordered,
                                                                          nullptr, "");
            _left = make<BarButtonView>(back.get(), true);
            // The bar is held as a plain pointer because the bar holds this view and the view
            // holds the button; a counted reference would close a cycle. The tap goes through the
            // ordinary pop, so the delegate can still refuse it.
            _left->tapped = [bar] { bar->popNavigationItemAnimated(true); };
        }
        if (UIBarButtonItem* right = item->rightBarButtonItem())
            _right = make<BarButtonView>(right, false);
        for (BarButtonView* button : {_left.get(), _right.get()})
            if (button) {
                button->setOnDarkBar(dark);
                addSubview(button);
            }
        const vorn_uikit::NeutralColor ink = dark ? vorn_uikit::NeutralPalette::TextOnTint : vorn_uikit::NeutralPalette::Text;
        // A custom title view replaces the label altogether, so titleLabel() is null for such an
        // item.
        if (UIView* titleView = item->titleView()) {
            _titleView = titleView;
            addSubview(titleView);
        } else {
            _title = make<UILabel>();
            _title->setFont(UIFont::boldSystemFontOfSize(20).get());
            _title->setTextColor(vorn_uikit::uiColor(ink).get());
            _title->setTextAlignment(NSTextAlignmentCenter);
            _title->setText(item->title());
            addSubview(_title.get());
        }
        if (NSString* prompt = item->prompt()) {
            _prompt = make<UILabel>();
            _prompt->setFont(UIFont::systemFontOfSize(13).get());
            _prompt->setTextColor(vorn_uikit::uiColor(ink).get());
            _prompt->setTextAlignment(NSTextAlignmentCenter);
            _prompt->setText(prompt);
            addSubview(_prompt.get());
        }
    }

    // Works inward from both ends: the prompt takes a strip at the top, each button moves its
    // side's limit inward, and the title gets what remains between left and right.
    void layoutSubviews() override {
        const CGRect bounds = this->bounds();
        CGFloat top = bounds.origin.y;
        if (_prompt) {
            _prompt->setFrame(CGRectMake(bounds.origin.x, top, bounds.size.width, PromptHeight));
            top += PromptHeight;
        }
        const CGFloat midY = top + Height / 2;
        CGFloat left = bounds.origin.x + EdgeMargin, right = CGRectGetMaxX(bounds) - EdgeMargin;
        if (_left) {
            const CGSize size = _left->sizeThatFits(CGSizeZero);
            _left->setFrame(CGRectMake(left, std::round(midY - size.height / 2), size.width, size.height));
            left += size.width + TitleGap;
        }
        if (_right) {
            const CGSize size = _right->sizeThatFits(CGSizeZero);
            _right->setFrame(CGRectMake(right - size.width, std::round(midY - size.height / 2), size.width, size.height));
            right -= size.width + TitleGap;
        }
        UIView* title = _titleView ? _titleView.get() : _title.get();
        CGSize size = _titleView ? _titleView->frame().size : _title->sizeThatFits(CGSizeZero);
        // The title may not be wider than the gap, and the max turns a negative gap into zero. On
        // a bar 320 wide with left at 100 and right at 300, a title of 160 would be centred at 80;
        // the clamp below moves it to 100, within its range of 100 to 140.
        size.width = std::min(size.width, std::max<CGFloat>(0, right - left));
        size.height = std::min<CGFloat>(size.height, Height);
        // Centred on the bar, moved aside as little as the buttons need.
        const CGFloat x = std::clamp<CGFloat>(std::round(CGRectGetMidX(bounds) - size.width / 2), left,
                                              std::max(left, right - size.width));
        title->setFrame(CGRectMake(x, std::round(midY - size.height / 2), size.width, size.height));
    }

    UINavigationItem* item() const { return _item.get(); }
    Ref<UILabel> _title;
    Ref<UIView> _titleView;
    Ref<UILabel> _prompt;
    Ref<BarButtonView> _left;
    Ref<BarButtonView> _right;

private:
    Ref<UINavigationItem> _item;
};

UINavigationBar::UINavigationBar(CGRect frame) : UIView(frame) {
    // A new size redraws the background instead of stretching the picture already drawn.
    setContentMode(UIViewContentModeRedraw);
}

// Items can outlive the bar, so their pointers to it must be cleared. An item that has since been
// given to another bar keeps that one.
UINavigationBar::~UINavigationBar() {
    for (auto& item : _items)
        if (item->navigationBar() == this)
            item->setNavigationBar(nullptr);
}

void UINavigationBar::setBarStyle(UIBarStyle style) {
    _barStyle = style;
    setNeedsDisplay();
    // The text colour and the buttons' dark look are fixed when an ItemView is made, so redrawing
    // the bar alone wouldn't change them.
    showTopItem(false, true);
}

void UINavigationBar::setTranslucent(bool translucent) {
    _translucent = translucent;
    setNeedsDisplay();
}

// Builds a new array on each call; changing it leaves the stack as it was.
Ref<NSArray> UINavigationBar::items() const {
    auto array = NSMutableArray::array();
    for (auto& item : _items)
        array->addObject(item.get());
    return array;
}

// The old items are released before the new ones are claimed. An item in both lists thus ends up
// attached; in the reverse order it would lose its bar.
void UINavigationBar::setStack(std::vector<Ref<UINavigationItem>> items) {
    for (auto& item : _items)
        item->setNavigationBar(nullptr);
    _items = std::move(items);
    for (auto& item : _items)
        item->setNavigationBar(this);
}

// Replaces the whole stack without asking the delegate. Objects that are not navigation items are
// skipped, and null empties the bar.
void UINavigationBar::setItems_animated(NSArray* items, bool animated) {
    std::vector<Ref<UINavigationItem>> stack;
    if (items)
        for (NSObject* object : *items)
            if (auto* item = cast<UINavigationItem>(object))
                stack.push_back(item);
    // Held by a counted reference, since setStack may drop the last other one and the comparison
    // below still needs the object.
    Ref<UINavigationItem> oldTop = topItem();
    setStack(std::move(stack));
    // Slides only if the top item is another one; a change further down is shown without movement.
    showTopItem(animated && oldTop != topItem(), true);
}

void UINavigationBar::pushNavigationItem_animated(UINavigationItem* item, bool animated) {
    // An item can be pushed only once: a second push of one already in the stack does nothing, and
    // the delegate isn't asked.
    if (!item || std::any_of(_items.begin(), _items.end(), [item](auto& i) { return i.get() == item; }))
        return;
    if (delegate && !delegate->navigationBar_shouldPushItem(this, item))
        return;
    _items.push_back(item);
    item->setNavigationBar(this);
    showTopItem(animated, true);
    // Sent once the stack has changed and any slide has been started, without waiting for it to
    // end.
    if (delegate)
        delegate->navigationBar_didPushItem(this, item);
}

// Returns the removed item, or null if nothing was removed, either because only the root is left
// or because the delegate refused.
Ref<UINavigationItem> UINavigationBar::popNavigationItemAnimated(bool animated) {
    if (_items.size() < 2)
        return nullptr;
    // This reference keeps the item alive after it leaves the stack, for the delegate and the
    // caller.
    Ref<UINavigationItem> item = _items.back();
    if (delegate && !delegate->navigationBar_shouldPopItem(this, item.get()))
        return nullptr;
    _items.pop_back();
    item->setNavigationBar(nullptr);
    showTopItem(animated, false);
    if (delegate)
        delegate->navigationBar_didPopItem(this, item.get());
    return item;
}

void UINavigationBar::itemDidChange(UINavigationItem* item) {
    // The item beneath counts too, because its title or back button supplies the back button on
    // show. Changes deeper in the stack aren't visible.
    if (item == topItem() || item == backItem())
        showTopItem(false, true);
}

// Replaces the displayed content; forward chooses the direction of the slide. With an empty stack,
// the old content goes and nothing comes in.
void UINavigationBar::showTopItem(bool animated, bool forward) {
    Ref<ItemView> old = _shown;
    _shown = topItem() ? make<ItemView>(this, topItem(), backItem()) : nullptr;
    const CGRect bounds = this->bounds();
    if (_shown) {
        _shown->setFrame(bounds);
        _shown->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        addSubview(_shown.get());
    }
    setNeedsLayout();
    if (!old)
        return;
    // Outside a window or with animations switched off there is no slide to show; the new content
    // already has its final frame.
    if (!animated || !window() || !UIView::areAnimationsEnabled()) {
        old->removeFromSuperview();
        return;
    }
    const CGFloat width = bounds.size.width;
    if (_shown) {
        // Going forward on a bar 320 wide, the new content moves from 320 to 0 and the old from 0
        // to -320; going back mirrors both.
        _shown->setFrame(CGRectOffset(bounds, forward ? width : -width, 0));
        // Lays out the buttons and title before the animation starts, so that they travel with the
        // content instead of moving into place on their own.
        _shown->layoutIfNeeded();
    }
    Ref<ItemView> incoming = _shown;
    UIView::animateWithDuration_animations_completion(
        SlideDuration,
        [&] {
            if (incoming)
                incoming->setFrame(bounds);
            old->setFrame(CGRectOffset(bounds, forward ? -width : width, 0));
            old->setAlpha(0);
        },
        [old](bool) { old->removeFromSuperview(); });
}

UILabel* UINavigationBar::titleLabel() const {
    return _shown ? _shown->_title.get() : nullptr;
}

BarButtonView* UINavigationBar::leftButtonView() const {
    return _shown ? _shown->_left.get() : nullptr;
}

BarButtonView* UINavigationBar::rightButtonView() const {
    return _shown ? _shown->_right.get() : nullptr;
}

// The proposed height is ignored, as the bar's height depends only on whether the top item has a
// prompt. A width of zero or less means the present width.
CGSize UINavigationBar::sizeThatFits(CGSize size) {
    const bool prompted = topItem() && topItem()->prompt();
    return CGSizeMake(size.width > 0 ? size.width : bounds().size.width, Height + (prompted ? PromptHeight : 0));
}

// There are two slots: one for the landscape phone, and one shared by all other metrics. The
// setter picks the slot the same way.
UIImage* UINavigationBar::backgroundImageForBarMetrics(UIBarMetrics metrics) const {
    return _backgroundImages[metrics == UIBarMetricsLandscapePhone ? 1 : 0].get();
}

void UINavigationBar::setBackgroundImage_forBarMetrics(UIImage* image, UIBarMetrics metrics) {
    _backgroundImages[metrics == UIBarMetricsLandscapePhone ? 1 : 0] = image;
    setNeedsDisplay();
}

void UINavigationBar::drawRect(CGRect) {
    // A background image replaces the drawn background entirely, so bar style and translucency
    // have no effect on it.
    if (UIImage* image = backgroundImageForBarMetrics(UIBarMetricsDefault))
        return image->drawInRect(bounds());
    vorn_uikit::drawBarBackground(UIGraphicsGetCurrentContext(), bounds(), _barStyle != UIBarStyleDefault,
                                  isTranslucent() ? 0.8 : 1);
}
