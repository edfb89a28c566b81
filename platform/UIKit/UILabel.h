#pragma once
// A view that shows read-only text in one font: on one line, truncated as its break mode says
// or first shrunk towards a minimum font size, or on as many lines as it allows (0: as many as
// fit), centred vertically in its bounds. The text is laid out once and kept until the text,
// font, modes or width change. Labels take no touches unless told to.
//
// Subclasses change where the text goes by overriding textRectForBounds_limitedToNumberOfLines
// (how much room the text takes) and drawTextInRect (called with the bounds from drawRect).
#include "platform/UIKit/NSText.h"
#include "platform/UIKit/TextBox.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIView.h"

class UILabel : public UIView {
    VORN_DECLARE_CLASS(UILabel)
public:
    UILabel() : UILabel(CGRectZero) {}
    explicit UILabel(CGRect frame);

    NSString* text() const { return _text.get(); }
    void setText(NSString* text);
    UIFont* font() const { return _font.get(); }
    // Null restores the default, the system font at the label size.
    void setFont(UIFont* font);
    UIColor* textColor() const { return _textColor.get(); }
    void setTextColor(UIColor* color);
    UIColor* highlightedTextColor() const { return _highlightedTextColor.get(); }
    void setHighlightedTextColor(UIColor* color);
    bool isHighlighted() const { return _highlighted; }
    // A subclass may change more with the state (a font, a shadow) and call the base.
    virtual void setHighlighted(bool highlighted);
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled);
    // Drawn first, the text's shape moved by the offset, without blur.
    UIColor* shadowColor() const { return _shadowColor.get(); }
    void setShadowColor(UIColor* color);
    CGSize shadowOffset() const { return _shadowOffset; }
    void setShadowOffset(CGSize offset);
    NSTextAlignment textAlignment() const { return _textAlignment; }
    void setTextAlignment(NSTextAlignment alignment);
    NSLineBreakMode lineBreakMode() const { return _lineBreakMode; }
    void setLineBreakMode(NSLineBreakMode mode);
    NSInteger numberOfLines() const { return _numberOfLines; }
    void setNumberOfLines(NSInteger lines);
    // On one line only: the font shrinks until the text fits the width, down to the minimum
    // size, before the text is truncated.
    bool adjustsFontSizeToFitWidth() const { return _adjustsFontSizeToFitWidth; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    CGFloat minimumFontSize() const { return _minimumFontSize; }
    void setMinimumFontSize(CGFloat size);
    UIBaselineAdjustment baselineAdjustment() const { return _baselineAdjustment; }
    void setBaselineAdjustment(UIBaselineAdjustment adjustment);

    // The room the text takes in the bounds, from their top-left, with at most the lines given
    // (0: no limit but the bounds' height).
    virtual CGRect textRectForBounds_limitedToNumberOfLines(CGRect bounds, NSInteger numberOfLines);
    // Draws the text centred vertically in the rectangle.
    virtual void drawTextInRect(CGRect rect);
    // One line: the whole text's size. More: the text wrapped to the width given.
    CGSize sizeThatFits(CGSize size) override;
    void drawRect(CGRect rect) override;

    // The font size drawn at the width, after shrinking.
    CGFloat fittedFontSize(CGFloat width);

protected:
    bool defaultIsAccessibilityElement() const override { return true; }
    Ref<NSString> defaultAccessibilityLabel() const override { return _text; }
    UIAccessibilityTraits defaultAccessibilityTraits() const override {
        return UIAccessibilityTraitStaticText | (_enabled ? 0 : UIAccessibilityTraitNotEnabled);
    }

private:
    void textChanged();
    const vorn_text::ParagraphLayout& layoutFor(CGSize size, NSInteger lines, bool shrinks);
    Ref<UIFont> drawnFont(CGFloat width);

    Ref<NSString> _text;
    Ref<UIFont> _font;
    Ref<UIColor> _textColor;
    Ref<UIColor> _highlightedTextColor;
    Ref<UIColor> _shadowColor;
    CGSize _shadowOffset = CGSizeMake(0, -1);
    NSTextAlignment _textAlignment = NSTextAlignmentLeft;
    NSLineBreakMode _lineBreakMode = NSLineBreakByTruncatingTail;
    NSInteger _numberOfLines = 1;
    bool _adjustsFontSizeToFitWidth = false;
    CGFloat _minimumFontSize = 0;
    UIBaselineAdjustment _baselineAdjustment = UIBaselineAdjustmentAlignBaselines;
    bool _highlighted = false;
    bool _enabled = true;
    vorn_uikit::TextBox _box;
    // The shrunk size for a width, kept with the layout.
    CGFloat _fittedWidth = -1;
    CGFloat _fittedSize = 0;
};
