#include "app/Classes/Editors/CompletionMatchLabel.h"

#include "model/TQMCompletionMatch.h"
#include "model/TQMIndexPath.h"
#include "platform/Foundation/NSAttributedString.h"
#include "platform/UIKit/NSAttributedString+UIStringDrawing.h"
#include "platform/UIKit/NSParagraphStyle.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(CompletionMatchLabel, UIView)

namespace {

NSParagraphStyle* middleTruncatingStyle() {
    static NSParagraphStyle* style = [] {
        Ref<NSMutableParagraphStyle> made = make<NSMutableParagraphStyle>();
        made->setLineBreakMode(NSLineBreakByTruncatingMiddle);
        return Ref<NSParagraphStyle>(made.get()).leakRef();
    }();
    return style;
}

}  // namespace

CompletionMatchLabel::CompletionMatchLabel(CGRect frame) : UIView(frame) {
    setBackgroundColor(UIColor::whiteColor().get());
    setOpaque(true);
}

Ref<UIColor> CompletionMatchLabel::matchBackgroundColor() {
    return UIColor::colorWithHue_saturation_brightness_alpha(0.136, 0.3, 1.0, 1.0);
}

Ref<NSAttributedString> CompletionMatchLabel::attributedStringForCompletionMatch(TQMCompletionMatch* match) {
    Ref<NSMutableAttributedString> string = make<NSMutableAttributedString>(match ? match->string() : NS(""));
    TQMIndexPath* marked = match ? match->characterIndexPath() : nullptr;
    Ref<NSDictionary> mark = NSDictionary::dictionaryWithObject_forKey(matchBackgroundColor().get(),
                                                                       NSBackgroundColorAttributeName);
    for (uint32_t position = 0, count = marked ? marked->length() : 0; position < count; ++position) {
        const uint32_t index = marked->indexAtPosition(position);
        if (index < string->length())
            string->setAttributes_range(mark.get(), NSMakeRange(index, 1));
    }
    return string;
}

void CompletionMatchLabel::setHighlighted(bool highlighted) {
    _highlighted = highlighted;
    setNeedsDisplay();
}

void CompletionMatchLabel::setTextFont(UIFont* font) {
    if (font == _textFont.get())
        return;
    _textFont = font;
    setNeedsDisplay();
}

void CompletionMatchLabel::setTextColor(UIColor* color) {
    if (color == _textColor.get())
        return;
    _textColor = color;
    setNeedsDisplay();
}

void CompletionMatchLabel::setHighlightedTextColor(UIColor* color) {
    if (color == _highlightedTextColor.get())
        return;
    _highlightedTextColor = color;
    setNeedsDisplay();
}

void CompletionMatchLabel::setAttributedString(NSAttributedString* string) {
    if (string == _attributedString.get())
        return;
    _attributedString = string;
    setNeedsDisplay();
}

Ref<NSAttributedString> CompletionMatchLabel::attributedStringForDrawing() const {
    Ref<NSMutableAttributedString> drawn = make<NSMutableAttributedString>();
    if (!_attributedString)
        return drawn;
    Ref<UIFont> font = _textFont ? _textFont : UIFont::systemFontOfSize(UIFont::labelFontSize());
    Ref<UIColor> color = _highlighted ? _highlightedTextColor : _textColor;
    if (!color)
        color = _highlighted ? UIColor::whiteColor() : UIColor::blackColor();
    drawn = make<NSMutableAttributedString>(_attributedString.get());
    for (NSUInteger index = 0, length = drawn->length(); index < length;) {
        NSRange run;
        NSDictionary* attributes = _attributedString->attributesAtIndex_effectiveRange(index, &run);
        Ref<NSMutableDictionary> applied = NSMutableDictionary::dictionary();
        applied->setObject_forKey(font.get(), NSFontAttributeName);
        applied->setObject_forKey(color.get(), NSForegroundColorAttributeName);
        applied->setObject_forKey(middleTruncatingStyle(), NSParagraphStyleAttributeName);
        if (auto* mark = cast<UIColor>(attributes ? attributes->objectForKey(NSBackgroundColorAttributeName) : nullptr))
            applied->setObject_forKey(_highlighted ? mark->colorWithAlphaComponent(HighlightedMarkAlpha).get() : mark,
                                      NSBackgroundColorAttributeName);
        drawn->setAttributes_range(applied.get(), run);
        index = run.location + run.length;
    }
    return drawn;
}

void CompletionMatchLabel::drawRect(CGRect) { drawInRect(attributedStringForDrawing().get(), bounds()); }
