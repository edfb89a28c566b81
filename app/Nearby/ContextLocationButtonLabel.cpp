/*
 * Draws a title line by line instead of leaving it to UILabel, so that line spacing, shadow and
 * colour per state can be set freely. The background is clear, which lets the button's images show
 * through.
 */
#include "app/Nearby/ContextLocationButtonLabel.h"

#include "platform/CoreGraphics/CGContext.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(ContextLocationButtonLabel, UILabel)

ContextLocationButtonLabel::ContextLocationButtonLabel(CGRect frame) : UILabel(frame) {
    setBackgroundColor(UIColor::clearColor().get());
    setOpaque(false);
}

Ref<UIColor> ContextLocationButtonLabel::textColorForState(bool highlighted, bool enabled) {
    // Highlighting wins over the disabled state, so a disabled but highlighted title is not
    // fainter.
    if (highlighted)
        return UIColor::colorWithHue_saturation_brightness_alpha(0.5944, 1.0, 0.64, 1);
    return UIColor::colorWithWhite_alpha(0.35, enabled ? 1 : 0.5);
}

void ContextLocationButtonLabel::drawTextInRect(CGRect) {
    NSString* text = this->text();
    if (!text || text->length() == 0)
        return;
    Ref<UIFont> font = UIFont::fontWithName_size(NS("HelveticaNeue-Bold"), FontSize);
    CGContextRef context = UIGraphicsGetCurrentContext();
    // Fill colour and shadow belong to the shared context; without save and restore they would
    // leak into later drawing.
    CGContextSaveGState(context);
    CGContextSetFillColorWithColor(context, textColorForState(isHighlighted(), isEnabled())->CGColor());
    CGContextSetShadowWithColor(context, CGSizeMake(0, 1), 1, UIColor::colorWithWhite_alpha(1, 0.75)->CGColor());
    Ref<NSArray> lines = text->componentsSeparatedByString(NS("\n"));
    const CGRect bounds = this->bounds();
    const CGFloat lineHeight = font->lineHeight();
    const NSUInteger count = lines->count();
    for (NSUInteger index = 0; index < count; ++index) {
        // Counts from the bottom, the last line being 1. With two lines, a line height of 14 and a
        // height of 80, the tops are 80 - 2 * 10 - 8 = 52 and 80 - 10 - 8 = 62.
        const CGFloat fromLast = static_cast<CGFloat>(count - index);
        const CGFloat top = bounds.size.height - fromLast * (lineHeight - LineOverlap) - BottomInset;
        drawInRect_withFont_lineBreakMode_alignment(cast<NSString>(lines->objectAtIndex(index)),
                                                    CGRectMake(bounds.origin.x, top, bounds.size.width, lineHeight),
                                                    font.get(), NSLineBreakByClipping, NSTextAlignmentCenter);
    }
    CGContextRestoreGState(context);
}
