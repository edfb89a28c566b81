/*
 * Draws a caption of two strings by hand, measuring them anew on every pass, so no layout is kept
 * between passes. The setters only store their value and ask for a redraw; drawRect then picks one
 * of three layouts from the texts and the current bounds. A null type and an empty type lead to
 * different results, so that difference has to survive the setters.
 */
#include "app/Nearby/ContextLocationValueLabel.h"

#include <algorithm>
#include <cmath>

#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "platform/CoreGraphics/CGContext.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIDevice.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(ContextLocationValueLabel, UIView)

namespace {

bool isPad() { return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad; }

// Copies the text so that a caller who later changes a mutable string cannot alter the caption
// without a redraw. Null stays null, which drawRect treats differently from an empty type.
Ref<NSString> copied(NSString* text) { return text ? cast<NSString>(text->copy()) : nullptr; }

}  // namespace

ContextLocationValueLabel::ContextLocationValueLabel(CGRect frame) : UIView(frame) {
    setBackgroundColor(UIColor::clearColor().get());
    // The text leaves most of the view unpainted, and UIKit expects an opaque view to fill its
    // whole bounds.
    setOpaque(false);
}

Ref<UIFont> ContextLocationValueLabel::typeFont() {
    return isPad() ? UIFont::fontWithName_size(NS("HelveticaNeue-Bold"), FontSize) : UIFont::boldSystemFontOfSize(FontSize);
}

Ref<UIFont> ContextLocationValueLabel::valueFont() {
    return isPad() ? UIFont::fontWithName_size(NS("HelveticaNeue"), FontSize) : UIFont::systemFontOfSize(FontSize);
}

void ContextLocationValueLabel::setType(NSString* type) {
    _type = copied(type);
    setNeedsDisplay();
}

void ContextLocationValueLabel::setValue(NSString* value) {
    _value = copied(value);
    setNeedsDisplay();
}

void ContextLocationValueLabel::setDrawsVerticallyCenter(bool centers) {
    _drawsVerticallyCenter = centers;
    setNeedsDisplay();
}

void ContextLocationValueLabel::setFrame(CGRect frame) {
    // The layout depends on the bounds, and by default UIKit stretches the old drawing when a view
    // changes size, so a new frame has to force a redraw.
    UIView::setFrame(frame);
    setNeedsDisplay();
}

// Ignores the dirty rectangle and lays out the whole bounds, since the position of each text
// depends on the size of both.
void ContextLocationValueLabel::drawRect(CGRect) {
    if (!_type)
        return;
    CGContextRef context = UIGraphicsGetCurrentContext();
    // Keeps the fill colour and shadow from leaking into later drawing. Each exit after this point
    // has to restore the state; the return above comes before the save.
    CGContextSaveGState(context);
    CGContextSetFillColorWithColor(context, UIColor_VornExtensions::darkPopoverTextColor()->CGColor());
    CGContextSetShadowWithColor(context, CGSizeMake(0, 1), 1,
                                UIColor_VornExtensions::darkPopoverTextColorShadow()->CGColor());
    const CGRect bounds = this->bounds();
    Ref<UIFont> typeFont = ContextLocationValueLabel::typeFont();
    Ref<UIFont> valueFont = ContextLocationValueLabel::valueFont();
    // A null and an empty value count as the same: no colon, no gap and no second line.
    const bool hasValue = _value && _value->length();
    // Both fonts share the taller line height, so type and value start at the same top.
    const CGFloat lineHeight = std::max(typeFont->lineHeight(), valueFont->lineHeight());
    // The top of a block of text this high, as the view places it.
    auto blockTop = [&](CGFloat height) {
        // Rounding down keeps the text on whole points: a 20-point block in a 41-point view starts
        // at 10, not 10.5.
        if (_drawsVerticallyCenter)
            return bounds.origin.y + std::floor((bounds.size.height - height) / 2);
        // A 20-point block starts 20 points down in a view of 60 or more, and at the very top in a
        // view of 59.
        return bounds.size.height >= height + TopSlack ? bounds.origin.y + TopInset : bounds.origin.y;
    };
    if (_type->length() == 0) {
        if (hasValue)
            drawInRect_withFont_lineBreakMode_alignment(_value.get(),
                                                        CGRectMake(bounds.origin.x, blockTop(lineHeight), bounds.size.width,
                                                                   lineHeight),
                                                        valueFont.get(), NSLineBreakByTruncatingTail,
                                                        NSTextAlignmentCenter);
        CGContextRestoreGState(context);
        return;
    }
    // The colon is added before measuring, so its width counts when deciding whether the pair
    // fits.
    Ref<NSString> typeText = hasValue ? NSString::stringWithFormat(NS("%@:"), _type.get()) : _type;
    const CGSize typeSize = sizeWithFont(typeText.get(), typeFont.get());
    const CGSize valueSize = hasValue ? sizeWithFont(_value.get(), valueFont.get()) : CGSizeZero;
    // The comparison is strict: widths of 100 and 60 with the gap make 165, which goes on one line
    // in a view 166 wide but is stacked in one of 165. A type without a value takes this branch
    // whatever its width.
    if (!hasValue || typeSize.width + PairGap + valueSize.width < bounds.size.width) {
        const CGFloat width = typeSize.width + (hasValue ? PairGap + valueSize.width : 0);
        // In a view 200 wide, a pair of 165 starts at floor(17.5) = 17, and its value at 17 + 100
        // + 5 = 122.
        const CGFloat left = bounds.origin.x + std::floor((bounds.size.width - width) / 2);
        const CGFloat top = blockTop(lineHeight);
        drawAtPoint_withFont(typeText.get(), CGPointMake(left, top), typeFont.get());
        if (hasValue)
            drawAtPoint_withFont(_value.get(), CGPointMake(left + typeSize.width + PairGap, top), valueFont.get());
    } else {
        // Measures the type without the colon, as the value gets a line of its own.
        const CGSize wrapped = sizeWithFont_constrainedToSize_lineBreakMode(
            _type.get(), typeFont.get(), CGSizeMake(bounds.size.width, bounds.size.height), NSLineBreakByWordWrapping);
        // Both parts are placed as one block: a 40-point type and a 20-point value in a centred
        // view 100 high start at 20, with the value at 60.
        const CGFloat top = blockTop(wrapped.height + lineHeight);
        drawInRect_withFont_lineBreakMode_alignment(_type.get(),
                                                    CGRectMake(bounds.origin.x, top, bounds.size.width, wrapped.height),
                                                    typeFont.get(), NSLineBreakByWordWrapping, NSTextAlignmentCenter);
        drawInRect_withFont_lineBreakMode_alignment(
            _value.get(), CGRectMake(bounds.origin.x, top + wrapped.height, bounds.size.width, lineHeight),
            valueFont.get(), NSLineBreakByTruncatingTail, NSTextAlignmentCenter);
    }
    CGContextRestoreGState(context);
}
