#pragma once
// One line of a completion match: the match's string with every matched character on a pale
// yellow background (darker while highlighted), in the label's font and colour. A string wider
// than the label gives way before its whole suffix (a project's own name after its folders): the
// part before the suffix loses its end to an ellipsis, keeping the separator that leads into the
// suffix; only a suffix that is too wide by itself loses its own end.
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
    NSUInteger wholeSuffixLength() const { return _wholeSuffixLength; }
    void setWholeSuffixLength(NSUInteger length);

    // What drawRect draws: the string with the label's font and colour, shortened to the width.
    Ref<NSAttributedString> attributedStringForDrawing() const;
    void drawRect(CGRect rect) override;

private:
    bool _highlighted = false;
    Ref<UIFont> _textFont;
    Ref<UIColor> _textColor;
    Ref<UIColor> _highlightedTextColor;
    Ref<NSAttributedString> _attributedString;
    NSUInteger _wholeSuffixLength = 0;
};
