#pragma once
// One line of a completion match: the match's string with every matched character on a pale
// yellow background (darker while highlighted), in the label's font and colour, truncated in
// the middle when it is wider than the label.
#include "platform/UIKit/UIView.h"

class NSAttributedString;
class NSMutableAttributedString;
class TQMCompletionMatch;
class UIFont;

class CompletionMatchLabel : public UIView {
    VORN_DECLARE_CLASS(CompletionMatchLabel)
public:
    static constexpr CGFloat HighlightedMarkAlpha = 0.65;

    explicit CompletionMatchLabel(CGRect frame = CGRectZero);

    // The match's string, its matched characters carrying a background colour.
    static Ref<NSAttributedString> attributedStringForCompletionMatch(TQMCompletionMatch* match);
    static Ref<UIColor> matchBackgroundColor();

    bool isHighlighted() const { return _highlighted; }
    void setHighlighted(bool highlighted);
    UIFont* textFont() const { return _textFont.get(); }
    void setTextFont(UIFont* font);
    UIColor* textColor() const { return _textColor.get(); }
    void setTextColor(UIColor* color);
    UIColor* highlightedTextColor() const { return _highlightedTextColor.get(); }
    void setHighlightedTextColor(UIColor* color);
    NSAttributedString* attributedString() const { return _attributedString.get(); }
    void setAttributedString(NSAttributedString* string);

    // What drawRect draws: the string with the label's font, colour and middle truncation.
    Ref<NSAttributedString> attributedStringForDrawing() const;
    void drawRect(CGRect rect) override;

private:
    bool _highlighted = false;
    Ref<UIFont> _textFont;
    Ref<UIColor> _textColor;
    Ref<UIColor> _highlightedTextColor;
    Ref<NSAttributedString> _attributedString;
};
