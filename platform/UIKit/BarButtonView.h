#pragma once
// The control a bar shows a bar button item in: a neutral bezel for bordered and done items
// (or the item's background image), its title or image, a drawn glyph for the system items
// that have no words, or a back button's pointed bezel. It reads everything from the item,
// which tells it of changes, and sends the item's action through the application on a tap.
#include <functional>

#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIControl.h"

class UIFont;

namespace vorn_uikit {

class BarButtonView : public UIControl {
    VORN_DECLARE_CLASS(BarButtonView)
public:
    // A bordered item's height, and the room on each side of its content.
    static constexpr CGFloat BezelHeight = 30;
    static constexpr CGFloat ContentPadding = 10;
    static constexpr CGFloat GlyphSize = 20;
    // How far a back button's point reaches in.
    static constexpr CGFloat BackPointDepth = 10;

    BarButtonView() = default;
    // A back button shows the item with a pointed left end.
    BarButtonView(UIBarButtonItem* item, bool back);
    ~BarButtonView() override;

    UIBarButtonItem* item() const { return _item.get(); }
    // Run on a tap instead of the item's action (a navigation bar's back button pops).
    std::function<void()> tapped;
    bool isBackButton() const { return _back; }
    // Plain items on a dark bar draw in light ink.
    void setOnDarkBar(bool dark);
    // What the item shows changed.
    void itemChanged();
    // The width the item takes on a bar.
    CGFloat preferredWidth() const;
    CGSize sizeThatFits(CGSize size) override;
    void drawRect(CGRect rect) override;
    void endTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) override;

protected:
    // A button to assistive technology, labelled as its item is or else by the title it shows. A
    // space is nothing to read, and a view of the caller's speaks for itself.
    bool defaultIsAccessibilityElement() const override { return !_item->customView() && !_item->isSpace(); }
    Ref<NSString> defaultAccessibilityLabel() const override;
    UIAccessibilityTraits defaultAccessibilityTraits() const override {
        return UIAccessibilityTraitButton | (isEnabled() ? 0 : UIAccessibilityTraitNotEnabled);
    }

private:
    Ref<NSString> shownTitle() const;
    bool bordered() const;
    Ref<UIFont> titleFont() const;

    Ref<UIBarButtonItem> _item;
    bool _back = false;
    bool _onDarkBar = false;
};

}  // namespace vorn_uikit
