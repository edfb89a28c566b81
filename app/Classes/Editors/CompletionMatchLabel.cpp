/*
 * Turns a completion match into one line of styled text that fits the view.
 * attributedStringForCompletionMatch marks the matched characters with a background colour, and
 * the setters store string, font, colours and suffix length and ask for a redraw. At each draw
 * attributedStringForDrawing gives every run the current font and colour, keeps the marks, and
 * then shortens the result to the current width. Shortening comes last because the widths depend
 * on the font.
 */
#include "app/Classes/Editors/CompletionMatchLabel.h"

#include "model/TQMCompletionMatch.h"
#include "model/TQMIndexPath.h"
#include "platform/Foundation/NSAttributedString.h"
#include "platform/Foundation/NSCharacterSet.h"
#include "platform/UIKit/NSAttributedString+UIStringDrawing.h"
#include "platform/UIKit/NSParagraphStyle.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(CompletionMatchLabel, UIView)

namespace {

// One style shared by all labels, made on first use; its reference is leaked on purpose so that
// the static pointer stays valid.
NSParagraphStyle* tailTruncatingStyle() {
    static NSParagraphStyle* style = [] {
        Ref<NSMutableParagraphStyle> made = make<NSMutableParagraphStyle>();
        made->setLineBreakMode(NSLineBreakByTruncatingTail);
        return Ref<NSParagraphStyle>(made.get()).leakRef();
    }();
    return style;
}

// Anything that is not alphanumeric counts, so spaces, colons and other punctuation are treated
// alike.
bool isSeparatorCharacter(unichar character) {
    return !NSCharacterSet::alphanumericCharacterSet()->characterIsMember(character);
}

// The first `kept` units of the text, an ellipsis in their style, then the text from `resumeAt`.
Ref<NSMutableAttributedString> elided(NSAttributedString* text, NSUInteger kept, NSUInteger resumeAt) {
    Ref<NSMutableAttributedString> result =
        make<NSMutableAttributedString>(text->attributedSubstringFromRange(NSMakeRange(0, kept)).get());
    // The ellipsis stands for characters, not for a match: no mark behind it.
    Ref<NSMutableDictionary> style = NSMutableDictionary::dictionaryWithDictionary(text->attributesAtIndex_effectiveRange(0, nullptr));
    style->removeObjectForKey(NSBackgroundColorAttributeName);
    result->appendAttributedString(make<NSAttributedString>(NS("…"), style.get()).get());
    result->appendAttributedString(text->attributedSubstringFromRange(NSMakeRange(resumeAt, text->length() - resumeAt)).get());
    return result;
}

// The text shortened to the width, the suffix of the given length kept whole while anything
// before it can give way.
Ref<NSAttributedString> fittingKeepingSuffix(NSAttributedString* text, NSUInteger suffixLength, CGFloat width) {
    const NSUInteger length = text->length();
    // These cases keep the full text. If it is too wide, the tail-truncating paragraph style cuts
    // its end while drawing.
    if (size(text).width <= width || suffixLength == 0 || suffixLength >= length)
        return text;
    Ref<NSString> characters = text->string();
    // The separator leading into the suffix stays; the prefix before it loses its end.
    NSUInteger separatorStart = length - suffixLength;
    // For "Home : Garden" with suffix length 6 the start moves from 7 back over the space, colon
    // and space to 4, so a shortened line can read "Ho… : Garden".
    while (separatorStart > 0 && isSeparatorCharacter(characters->characterAtIndex(separatorStart - 1)))
        --separatorStart;
    // Binary search for the longest prefix that fits together with the ellipsis, the separator and
    // the suffix. Zero is the fallback and is not measured.
    NSUInteger low = 0, high = separatorStart;
    while (low < high) {
        // Rounded up, so that low = middle always moves forward: with low 2 and high 3, rounding
        // down would give 2 again and the loop would never end.
        NSUInteger middle = (low + high + 1) / 2;
        if (size(elided(text, middle, separatorStart).get()).width <= width)
            low = middle;
        else
            high = middle - 1;
    }
    // Never half of a surrogate pair before the ellipsis.
    if (low > 0 && (characters->characterAtIndex(low - 1) & 0xFC00) == 0xD800)
        --low;
    // When no prefix fits, the line starts with the ellipsis, and if that is still too wide, the
    // paragraph style cuts the suffix at its end.
    return elided(text, low, separatorStart);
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
    // Without a match the result is an empty string, and no marks are looked for.
    Ref<NSMutableAttributedString> string = make<NSMutableAttributedString>(match ? match->string() : NS(""));
    TQMIndexPath* marked = match ? match->characterIndexPath() : nullptr;
    Ref<NSDictionary> mark = NSDictionary::dictionaryWithObject_forKey(matchBackgroundColor().get(),
                                                                       NSBackgroundColorAttributeName);
    for (uint32_t position = 0, count = marked ? marked->length() : 0; position < count; ++position) {
        const uint32_t index = marked->indexAtPosition(position);
        // The positions come from the match, separately from its string; one beyond the end is
        // skipped because setting attributes out of range would fail.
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

void CompletionMatchLabel::setWholeSuffixLength(NSUInteger length) {
    if (length == _wholeSuffixLength)
        return;
    _wholeSuffixLength = length;
    setNeedsDisplay();
}

void CompletionMatchLabel::setAttributedString(NSAttributedString* string) {
    // Compared by identity, as in the setters above, so a new string object with the same text
    // still causes a redraw.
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
    // The fallback follows the highlight as well: white text when highlighted, black otherwise.
    if (!color)
        color = _highlighted ? UIColor::whiteColor() : UIColor::blackColor();
    drawn = make<NSMutableAttributedString>(_attributedString.get());
    for (NSUInteger index = 0, length = drawn->length(); index < length;) {
        NSRange run;
        // Runs are read from the stored string while the copy is rewritten, so changing attributes
        // cannot disturb the walk. Each step jumps to the end of the run found.
        NSDictionary* attributes = _attributedString->attributesAtIndex_effectiveRange(index, &run);
        Ref<NSMutableDictionary> applied = NSMutableDictionary::dictionary();
        applied->setObject_forKey(font.get(), NSFontAttributeName);
        applied->setObject_forKey(color.get(), NSForegroundColorAttributeName);
        applied->setObject_forKey(tailTruncatingStyle(), NSParagraphStyleAttributeName);
        // Only the background mark is carried over from the old attributes; whatever else the run
        // had is replaced by the label's own style.
        if (auto* mark = cast<UIColor>(attributes ? attributes->objectForKey(NSBackgroundColorAttributeName) : nullptr))
            applied->setObject_forKey(_highlighted ? mark->colorWithAlphaComponent(HighlightedMarkAlpha).get() : mark,
                                      NSBackgroundColorAttributeName);
        drawn->setAttributes_range(applied.get(), run);
        index = run.location + run.length;
    }
    return fittingKeepingSuffix(drawn.get(), _wholeSuffixLength, bounds().size.width);
}

void CompletionMatchLabel::drawRect(CGRect) { drawInRect(attributedStringForDrawing().get(), bounds()); }
