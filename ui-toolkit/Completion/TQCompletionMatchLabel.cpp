/*
 * Draws one line of attributed text through Core Text, and turns a completion match into such a
 * string with its matched characters underlined. The setters store values and ask for a redisplay
 * on a change; fonts, styling and layout wait until drawRect. The converted font and the styled
 * text outlive a drawing, so a change to what they were made from must drop them or be noticed by
 * styledText.
 */
#include "ui-toolkit/Completion/TQCompletionMatchLabel.h"

#include <cmath>

#include "platform/CoreText/CTLine.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/UIKit/UIGraphics.h"
#include "foundation/OpenStepExtensions/NSMutableAttributedString+TQExtensions.h"

VORN_DEFINE_CLASS(TQCompletionMatchLabel, UIView)

namespace {

// Stores a different value and redisplays; the same value (or an equal one) changes nothing.
template <class T>
void storeAndRedisplay(UIView* view, Ref<T>& field, T* value) {
    // Identity also covers both being null; isEqual runs only when neither is, so going to or from
    // null counts as a change.
    if (field.get() == value || (field && value && field->isEqual(value)))
        return;
    field = value;
    view->setNeedsDisplay();
}

}  // namespace

TQCompletionMatchLabel::TQCompletionMatchLabel(CGRect frame) : UIView(frame) {
    setBackgroundColor(UIColor::whiteColor().get());
    setOpaque(true);
}

Ref<NSAttributedString> TQCompletionMatchLabel::attributedStringForCompletionMatch(TQCompletionMatch* match) {
    if (!match)
        return nullptr;
    Ref<NSMutableAttributedString> string = make<NSMutableAttributedString>(match->string());
    TQIndexPath* path = match->characterIndexPath();
    Ref<NSNumber> single = NSNumber::numberWithInt(kCTUnderlineStyleSingle);
    for (NSUInteger i = 0; path && i < path->length(); ++i) {
        const NSUInteger index = path->indexAtPosition(i);
        // Positions past the end are skipped, as a range outside the text is invalid: "Home" with
        // 0, 2 and 7 underlines only H and m.
        if (index < string->length())
            setAttribute_value_inRange(string.get(), kCTUnderlineStyleAttributeName, single.get(), NSMakeRange(index, 1));
    }
    return string;
}

Ref<CTFont> TQCompletionMatchLabel::newCTFontWithUIFont(UIFont* font) {
    Ref<UIFont> chosen = font ? Ref<UIFont>(font) : UIFont::systemFontOfSize(UIFont::labelFontSize());
    return CTFontCreateWithName(chosen->fontName().get(), chosen->pointSize(), nullptr);
}

void TQCompletionMatchLabel::setAttributedString(NSAttributedString* string) {
    // Equality of attributed strings includes their attributes, so the same letters with other
    // underlines count as a new string.
    if (string == _attributedString.get() || (string && _attributedString && _attributedString->isEqual(string)))
        return;
    // A copy, so that the styled text made from it stays right until the next one is set.
    _attributedString = string ? make<NSAttributedString>(string) : nullptr;
    // styledText compares only font and colour, so without this reset the old text would go on
    // being drawn.
    _styled = {};
    setNeedsDisplay();
}

void TQCompletionMatchLabel::setTextFont(UIFont* font) {
    if (_textFont.get() != font)
        _drawingFont = nullptr;
    storeAndRedisplay(this, _textFont, font);
}

void TQCompletionMatchLabel::setTextColor(UIColor* color) { storeAndRedisplay(this, _textColor, color); }

void TQCompletionMatchLabel::setHighlightedTextColor(UIColor* color) {
    storeAndRedisplay(this, _highlightedTextColor, color);
}

TQCompletionMatchLabel::StyledText& TQCompletionMatchLabel::styledText(CTFont* font, UIColor* colour) {
    // Comparing the font by identity works because _drawingFont stays one object until the text
    // font changes. The text and colour are filled together, so a text present means a colour to
    // compare.
    if (_styled.text && _styled.font.get() == font && _styled.colour->isEqual(colour))
        return _styled;
    Ref<NSMutableAttributedString> text =
        _attributedString ? make<NSMutableAttributedString>(_attributedString.get()) : make<NSMutableAttributedString>();
    const NSRange whole = NSMakeRange(0, text->length());
    setAttribute_value_inRange(text.get(), kCTForegroundColorAttributeName, colour->CGColor(), whole);
    setAttribute_value_inRange(text.get(), kCTFontAttributeName, font, whole);
    // The token starts again as null, because an earlier ellipsis carries the old font and colour.
    _styled = {text, nullptr, font, colour};
    return _styled;
}

CTLine* TQCompletionMatchLabel::StyledText::truncationToken() {
    if (!token) {
        Ref<NSMutableAttributedString> ellipsis = make<NSMutableAttributedString>(NS("\u2026"));
        setAttribute_value_inRange(ellipsis.get(), kCTForegroundColorAttributeName, colour->CGColor(), NSMakeRange(0, 1));
        setAttribute_value_inRange(ellipsis.get(), kCTFontAttributeName, font.get(), NSMakeRange(0, 1));
        token = CTLineCreateWithAttributedString(ellipsis.get());
    }
    return token.get();
}

void TQCompletionMatchLabel::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    const CGRect bounds = this->bounds();
    if (!_drawingFont)
        _drawingFont = newCTFontWithUIFont(_textFont.get());
    Ref<UIColor> colour = _highlighted ? _highlightedTextColor : _textColor;
    if (!colour)
        colour = _highlighted ? UIColor::whiteColor() : UIColor::blackColor();
    // The styled text is kept from one drawing to the next while the text, font and colour stay.
    StyledText& styled = styledText(_drawingFont.get(), colour.get());

    Ref<CTLine> line = CTLineCreateWithAttributedString(styled.text.get());
    if (CTLineGetTypographicBounds(line.get(), nullptr, nullptr, nullptr) > bounds.size.width)
        line = CTLineCreateTruncatedLine(line.get(), bounds.size.width, kCTLineTruncationEnd, styled.truncationToken());

    // Painted before the check for a missing line, so the background appears even when truncation
    // yields nothing.
    if (isOpaque() && backgroundColor()) {
        CGContextSetFillColorWithColor(context, backgroundColor()->CGColor());
        CGContextFillRect(context, bounds);
    }
    if (!line)
        return;

    CGContextSetTextMatrix(context, CGAffineTransformIdentity);
    // Image bounds depend on the context's text position; at the origin they are relative to the
    // baseline.
    CGContextSetTextPosition(context, 0, 0);
    const CGRect ink = CGRectIntegral(CTLineGetImageBounds(line.get(), context));
    const CGFloat inkBottom = CGRectGetMinY(ink), inkHeight = ink.size.height, inkTop = CGRectGetMaxY(ink);
    // In a height of 40, ink from -3 to 12 gives ceil((40 - 15 + 3) * 0.5 - 1) = 13. The baseline
    // then lies at 13 + 12 = 25, with 13 points free above the ink and 12 below.
    const CGFloat offset = std::ceil((bounds.size.height - inkHeight - inkBottom) * 0.5 - 1);
    CGContextSaveGState(context);
    CGContextSetTextPosition(context, 0, 0);
    // Core Text's y runs up, the view's down. The move to the baseline comes before the flip,
    // which would otherwise reverse its vertical direction.
    CGContextTranslateCTM(context, CGRectGetMinX(ink), offset + inkTop);
    CGContextScaleCTM(context, 1, -1);
    CTLineDraw(line.get(), context);
    CGContextRestoreGState(context);
}
