#pragma once
// One line of attributed text drawn with CoreText, so that single characters can carry their own
// underline: the whole line in the label's font and colour (the highlighted colour while
// highlighted), cut at its end with "…" when it is wider than the label, its ink centred
// vertically.
#include "foundation/DataStructures/TQCompletionMatch.h"
#include "platform/CoreText/CTFont.h"
#include "platform/CoreText/CTLine.h"
#include "platform/Foundation/NSAttributedString.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIView.h"

class TQCompletionMatchLabel : public UIView {
    VORN_DECLARE_CLASS(TQCompletionMatchLabel)
public:
    explicit TQCompletionMatchLabel(CGRect frame = CGRectZero);

    // Attributed strings are there on every platform version the system runs on.
    static bool isSupportedOnCurrentOS() { return true; }
    // The match's string with a single underline under each matched character.
    static Ref<NSAttributedString> attributedStringForCompletionMatch(TQCompletionMatch* match);
    // The font's name and size as a CoreText font; nil: the system font at the label size.
    static Ref<CTFont> newCTFontWithUIFont(UIFont* font);

    // A copy of the string set.
    NSAttributedString* attributedString() const { return _attributedString.get(); }
    void setAttributedString(NSAttributedString* string);
    // Nil: the system font at the label font size.
    UIFont* textFont() const { return _textFont.get(); }
    void setTextFont(UIFont* font);
    // Nil: black.
    UIColor* textColor() const { return _textColor.get(); }
    void setTextColor(UIColor* color);
    // Nil: white.
    UIColor* highlightedTextColor() const { return _highlightedTextColor.get(); }
    void setHighlightedTextColor(UIColor* color);
    bool isHighlighted() const { return _highlighted; }
    // Takes effect at the next redisplay.
    void setHighlighted(bool highlighted) { _highlighted = highlighted; }

    void drawRect(CGRect rect) override;

private:
    // The text in the font and colour it was last drawn in, and the "…" that ends it when cut,
    // made when first needed.
    struct StyledText {
        Ref<NSAttributedString> text;
        Ref<CTLine> token;
        Ref<CTFont> font;
        Ref<UIColor> colour;
        CTLine* truncationToken();
    };
    StyledText& styledText(CTFont* font, UIColor* colour);

    Ref<NSAttributedString> _attributedString;
    Ref<UIFont> _textFont;
    // The CoreText form of the text font, made at the first drawing after the font changed.
    Ref<CTFont> _drawingFont;
    StyledText _styled;
    Ref<UIColor> _textColor;
    Ref<UIColor> _highlightedTextColor;
    bool _highlighted = false;
};
