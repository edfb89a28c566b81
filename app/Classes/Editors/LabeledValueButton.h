#pragma once
// A row of an item editor's tab that acts as a button: a title in a column of fixed width, then
// the current value (an image and a title, with an optional detail line under it) and, when
// the value can be cleared, a clear button at the right end. The value's title, image, detail
// text and their colours are kept per control state; a state without its own title, image or
// detail text shows the normal state's, but colours never fall back (a missing colour takes the
// button's look for the state). The button draws a white shape whose corners the corner mask
// rounds, a blue gradient while pressed and a thin outline, so that stacked buttons with
// matching masks read as one rounded group.
#include "app/Classes/Editors/ClearAccessoryButton.h"
#include "platform/CoreGraphics/CGGradient.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/UIKit/UIButton.h"

class LabeledValueButton : public UIButton {
    VORN_DECLARE_CLASS(LabeledValueButton)
public:
    static constexpr CGFloat ContentInset = 10;
    static constexpr CGFloat DetailFontSize = 13;
    static constexpr CGFloat DetailLift = 8;
    static constexpr CGFloat ClearButtonSize = 44;

    explicit LabeledValueButton(CGRect frame = CGRectZero);

    static CGFloat defaultTitleWidth() { return 80; }
    static CGFloat subviewGap();
    static CGFloat cornerRadius();
    // The pressed look: blue, lighter at the top.
    static CGGradientRef backgroundGradient();

    void setValueTitle_forState(NSString* title, NSUInteger state);
    void setValueTitleColor_forState(UIColor* color, NSUInteger state);
    void setValueTitleShadowColor_forState(UIColor* color, NSUInteger state);
    void setValueImage_forState(UIImage* image, NSUInteger state);
    void setDetailText_forState(NSString* text, NSUInteger state);
    void setDetailTextColor_forState(UIColor* color, NSUInteger state);
    // Exactly what was stored for the state.
    Ref<NSString> valueTitleForState(NSUInteger state) const;
    Ref<UIColor> valueTitleColorForState(NSUInteger state) const;
    Ref<UIColor> valueTitleShadowColorForState(NSUInteger state) const;
    Ref<UIImage> valueImageForState(NSUInteger state) const;
    Ref<NSString> detailTextForState(NSUInteger state) const;
    Ref<UIColor> detailTextColorForState(NSUInteger state) const;
    // What the subviews show now.
    Ref<NSString> currentValueTitle();
    Ref<UIColor> currentValueTitleColor();
    Ref<UIColor> currentValueTitleShadowColor();
    Ref<UIImage> currentValueImage();
    Ref<NSString> currentDetailText();
    Ref<UIColor> currentDetailTextColor();

    // The per-state store: "name:state", the state being normal, highlighted, disabled,
    // selected or (for any other value) one shared key.
    static Ref<NSString> keyForValueName_controlState(NSString* name, NSUInteger state);
    NSObject* valueForName_controlState(NSString* name, NSUInteger state) const {
        return valueForName_controlState_allowFallback(name, state, false);
    }
    NSObject* valueForName_controlState_allowFallback(NSString* name, NSUInteger state, bool allowFallback) const;
    // None removes the value. Re-syncs the content.
    void setValue_forName_controlState(NSObject* value, NSString* name, NSUInteger state);
    void syncControlContentForCurrentControlState();

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void setFrame(CGRect frame) override;

    CGFloat titleWidth() const { return _titleWidth; }
    // 0 or less restores the default; other widths are rounded up to a whole point.
    void setTitleWidth(CGFloat width);
    bool showsClearButton() const { return _showsClearButton; }
    void setShowsClearButton(bool shows);
    uint32_t cornerMask() const { return _cornerMask; }
    void setCornerMask(uint32_t mask);

    // Made (and added) on first use.
    UILabel* valueLabel();
    UIImageView* valueImageView();
    UILabel* detailLabel();
    ClearAccessoryButton* clearButton();
    // Kept instead; not added to the button.
    void setClearButton(ClearAccessoryButton* button) { _clearButton = button; }

    CGRect contentRectForBounds(CGRect bounds) override;
    CGRect titleRectForContentRect(CGRect contentRect) override;
    CGRect imageRectForContentRect(CGRect contentRect) override;
    CGRect valueImageRectForContentRect(CGRect contentRect);
    CGRect valueTitleRectForContentRect(CGRect contentRect);
    CGRect detailTextRectForContentRect(CGRect contentRect);
    CGRect clearButtonRectForContentRect(CGRect contentRect);

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    void drawButtonBackgroundInClipRect_highlighted(CGRect rect, bool highlighted);

private:
    CGFloat centredY(CGRect contentRect, CGFloat height) const;

    Ref<NSMutableDictionary> _auxiliaryValueLookup;
    CGFloat _titleWidth;
    Ref<UILabel> _valueLabel;
    Ref<UIImageView> _valueImageView;
    Ref<UILabel> _detailLabel;
    bool _showsClearButton = false;
    Ref<ClearAccessoryButton> _clearButton;
    uint32_t _cornerMask = 0xFFFFFFFF;
};
