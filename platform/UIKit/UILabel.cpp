/*
 * Lays out a label's text on demand and draws it. Setters ignore values equal to the present ones;
 * those that affect the layout go through textChanged(), which drops the cached layout and shrunk
 * size, while the others only ask for a redraw. Measuring and drawing both go through layoutFor(),
 * which picks the font, shrunk if need be, and hands the text and its limits to the text box as a
 * key. Callers must rule out a missing text before they reach it.
 */
#include "platform/UIKit/UILabel.h"

#include <cmath>
#include <limits>

#include "platform/Foundation/NSString.h"
#include "platform/UIKit/TextDrawing.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(UILabel, UIView)

namespace {

// An infinite width also turns shrinking off, since fittedFontSize() returns the font's own size
// for a width that is not finite.
constexpr CGFloat Unlimited = std::numeric_limits<CGFloat>::infinity();

// Two nulls are the same and a null differs from any object; otherwise equal contents count as the
// same, which saves a needless layout.
bool sameObject(NSObject* a, NSObject* b) { return a == b || (a && b && a->isEqual(b)); }

}  // namespace

UILabel::UILabel(CGRect frame) : UIView(frame) {
    _font = UIFont::systemFontOfSize(UIFont::labelFontSize());
    _textColor = UIColor::blackColor();
    setUserInteractionEnabled(false);
    // A label whose bounds change must be drawn again, as its wrapping, truncation and centring
    // depend on them.
    setContentMode(UIViewContentModeRedraw);
}

void UILabel::textChanged() {
    _box.invalidate();
    // No usable width equals -1, so the next fittedFontSize() that shrinks works the size out
    // afresh.
    _fittedWidth = -1;
    setNeedsDisplay();
}

void UILabel::setText(NSString* text) {
    if (sameObject(_text.get(), text))
        return;
    // The label keeps a copy, so a mutable string its owner edits later cannot drift away from the
    // cached layout.
    _text = text ? cast<NSString>(text->copy()) : nullptr;
    textChanged();
}

void UILabel::setFont(UIFont* font) {
    // Null becomes the default font before the comparison, so passing null to a label that already
    // has that font changes nothing.
    Ref<UIFont> chosen = font ? Ref<UIFont>(font) : UIFont::systemFontOfSize(UIFont::labelFontSize());
    if (sameObject(_font.get(), chosen.get()))
        return;
    _font = chosen;
    textChanged();
}

void UILabel::setTextColor(UIColor* color) {
    if (sameObject(_textColor.get(), color))
        return;
    _textColor = color;
    setNeedsDisplay();
}

void UILabel::setHighlightedTextColor(UIColor* color) {
    if (sameObject(_highlightedTextColor.get(), color))
        return;
    _highlightedTextColor = color;
    setNeedsDisplay();
}

void UILabel::setHighlighted(bool highlighted) {
    if (_highlighted == highlighted)
        return;
    _highlighted = highlighted;
    setNeedsDisplay();
}

void UILabel::setEnabled(bool enabled) {
    if (_enabled == enabled)
        return;
    _enabled = enabled;
    setNeedsDisplay();
}

void UILabel::setShadowColor(UIColor* color) {
    if (sameObject(_shadowColor.get(), color))
        return;
    _shadowColor = color;
    setNeedsDisplay();
}

void UILabel::setShadowOffset(CGSize offset) {
    if (CGSizeEqualToSize(_shadowOffset, offset))
        return;
    _shadowOffset = offset;
    setNeedsDisplay();
}

void UILabel::setTextAlignment(NSTextAlignment alignment) {
    if (_textAlignment == alignment)
        return;
    _textAlignment = alignment;
    textChanged();
}

void UILabel::setLineBreakMode(NSLineBreakMode mode) {
    if (_lineBreakMode == mode)
        return;
    _lineBreakMode = mode;
    textChanged();
}

void UILabel::setNumberOfLines(NSInteger lines) {
    // Negative counts become 0 before the comparison: -3 on a label already at 0 is no change.
    lines = std::max<NSInteger>(0, lines);
    if (_numberOfLines == lines)
        return;
    _numberOfLines = lines;
    textChanged();
}

void UILabel::setAdjustsFontSizeToFitWidth(bool adjusts) {
    if (_adjustsFontSizeToFitWidth == adjusts)
        return;
    _adjustsFontSizeToFitWidth = adjusts;
    textChanged();
}

void UILabel::setMinimumFontSize(CGFloat size) {
    if (_minimumFontSize == size)
        return;
    _minimumFontSize = size;
    textChanged();
}

void UILabel::setBaselineAdjustment(UIBaselineAdjustment adjustment) {
    if (_baselineAdjustment == adjustment)
        return;
    _baselineAdjustment = adjustment;
    setNeedsDisplay();
}

CGFloat UILabel::fittedFontSize(CGFloat width) {
    if (!_adjustsFontSizeToFitWidth || _numberOfLines != 1 || !_text || !std::isfinite(width))
        return _font->pointSize();
    // The width alone is compared, because changes to the text, font or minimum size reset
    // _fittedWidth through textChanged().
    if (_fittedWidth != width) {
        // The lowest scale allowed: a 17 point font with a minimum of 6 may go down to 6 / 17,
        // about 0.35. A minimum of 0 counts as 0.1, and one above the font's size, such as 20, is
        // held at 1 so the text is never enlarged.
        const CGFloat minimumScale =
            std::min<CGFloat>(1, std::max<CGFloat>(_minimumFontSize, 0.1) / _font->pointSize());
        const auto text = vorn_text::StyledText::plain(std::u16string(_text->characters()), _font->face());
        _fittedSize = _font->pointSize() * vorn_text::fittingScale(text, width, minimumScale);
        _fittedWidth = width;
    }
    return _fittedSize;
}

Ref<UIFont> UILabel::drawnFont(CGFloat width) {
    const CGFloat size = fittedFontSize(width);
    return size == _font->pointSize() ? _font : _font->fontWithSize(size);
}

const vorn_text::ParagraphLayout& UILabel::layoutFor(CGSize size, NSInteger lines, bool shrinks) {
    Ref<UIFont> font = shrinks && lines == 1 ? drawnFont(size.width) : _font;
    vorn_uikit::TextBoxKey key{std::u16string(_text->characters()), font->face()};
    key.mode = _lineBreakMode;
    key.alignment = _textAlignment;
    key.width = size.width;
    key.oneLine = lines == 1;
    // A hair over the lines' height, so that rounding never drops the last allowed line.
    if (lines != 1)
        key.height = lines > 0 ? std::min(size.height, font->lineHeight() * lines + 0.01) : size.height;
    return _box.layout(key);
}

CGRect UILabel::textRectForBounds_limitedToNumberOfLines(CGRect bounds, NSInteger numberOfLines) {
    if (!_text || _text->length() == 0)
        return CGRectMake(bounds.origin.x, bounds.origin.y, 0, 0);
    const CGSize size = vorn_uikit::roundedUp(layoutFor(bounds.size, std::max<NSInteger>(0, numberOfLines), true).size());
    // Rounding up can pass the bounds by a fraction, so the result is cut back to them.
    return CGRectMake(bounds.origin.x, bounds.origin.y, std::min(size.width, bounds.size.width),
                      std::min(size.height, bounds.size.height));
}

CGSize UILabel::sizeThatFits(CGSize size) {
    if (!_text || _text->length() == 0)
        return CGSizeZero;
    // One line is measured without a width limit, so it is not truncated; a width of zero or less
    // means no limit as well. The font's own size is used even when the label may shrink.
    const CGFloat width = _numberOfLines == 1 || size.width <= 0 ? Unlimited : size.width;
    return vorn_uikit::roundedUp(layoutFor(CGSizeMake(width, Unlimited), _numberOfLines, false).size());
}

void UILabel::drawRect(CGRect) {
    drawTextInRect(bounds());
}

void UILabel::drawTextInRect(CGRect rect) {
    if (!_text || _text->length() == 0)
        return;
    CGContextRef context = UIGraphicsGetCurrentContext();
    const vorn_text::ParagraphLayout& layout = layoutFor(rect.size, _numberOfLines, true);
    const CGSize size = layout.size();
    // Rounded down to a whole offset: text 21 high in a rectangle 30 high starts 4 below its top.
    CGPoint origin = CGPointMake(rect.origin.x, rect.origin.y + std::floor((rect.size.height - size.height) / 2));
    // A single line is moved by the width left over: text 101 wide in 180 leaves 79, so it shifts
    // 39 when centred and 79 when right-aligned. Several lines rely on the alignment given to the
    // layout.
    if (_numberOfLines == 1) {
        const CGFloat room = rect.size.width - size.width;
        if (_textAlignment == NSTextAlignmentCenter)
            origin.x += std::floor(room / 2);
        else if (_textAlignment == NSTextAlignmentRight)
            origin.x += room;
    }
    const CGRect clip = rect;
    const CGRect* clipping = _lineBreakMode == NSLineBreakByClipping ? &clip : nullptr;
    if (_shadowColor) {
        _shadowColor->setFill();
        layout.draw(context, CGPointMake(origin.x + _shadowOffset.width, origin.y + _shadowOffset.height), clipping);
    }
    UIColor* color = _highlighted && _highlightedTextColor ? _highlightedTextColor.get() : _textColor.get();
    // Disabling fades the text colour, highlighted or not, to an alpha of 0.45; the shadow above
    // keeps its own.
    Ref<UIColor> shown = _enabled ? Ref<UIColor>(color) : color->colorWithAlphaComponent(0.45);
    shown->setFill();
    layout.draw(context, origin, clipping);
}
