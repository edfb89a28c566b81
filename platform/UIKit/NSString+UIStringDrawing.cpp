/*
 * Measures and draws a string in one font by asking recentLayout for a paragraph layout, then
 * reading its size or drawing it. The short forms fill in defaults and forward to a fuller form;
 * those without a height go through oneLine, those with one through wrapped. The shrinking forms
 * first work out a font size and then run the ordinary one-line form with the smaller font. A null
 * string or font answers a zero size and draws nothing.
 */
#include "platform/UIKit/NSString+UIStringDrawing.h"

#include <limits>

#include "platform/Foundation/NSString.h"
#include "platform/UIKit/TextBox.h"
#include "platform/UIKit/TextDrawing.h"
#include "platform/UIKit/UIGraphics.h"

namespace {

using vorn_uikit::recentLayout;
using vorn_uikit::roundedUp;

// Stands in for the width in the forms that take none.
constexpr CGFloat UnlimitedExtent = std::numeric_limits<CGFloat>::infinity();

vorn_text::StyledText styled(NSString* string, UIFont* font) {
    return vorn_text::StyledText::plain(std::u16string(string->characters()), font->face());
}

bool usable(NSString* string, UIFont* font) { return string && font; }

// The same request as wrapped, but with the single-line flag set, no height and left alignment,
// since the one-line forms take neither of these.
std::shared_ptr<const vorn_text::ParagraphLayout> oneLine(NSString* string, UIFont* font, CGFloat width,
                                                          NSLineBreakMode mode) {
    return recentLayout({std::u16string(string->characters()), font->face(), true, width, 0, mode, NSTextAlignmentLeft});
}

std::shared_ptr<const vorn_text::ParagraphLayout> wrapped(NSString* string, UIFont* font, CGSize size,
                                                          NSLineBreakMode mode, NSTextAlignment alignment) {
    return recentLayout({std::u16string(string->characters()), font->face(), false, size.width, size.height, mode,
                         alignment});
}

// Draws a layout with its box's top-left at the point in the current context.
CGSize drawLayout(const vorn_text::ParagraphLayout& layout, CGPoint point, const CGRect* clip) {
    // The context is looked up at the moment of drawing, so the caller's context has to be the
    // current one by then.
    layout.draw(UIGraphicsGetCurrentContext(), point, clip);
    // The answer comes from the layout alone; a clip does not make it smaller.
    return roundedUp(layout.size());
}

CGFloat fittedSize(NSString* string, UIFont* font, CGFloat minFontSize, CGFloat width) {
    // The floor for the scale is the minimum size over the font's own size. A 20-point font with a
    // minimum of 10 gives 0.5; a minimum of 30 gives 1.5, cut to 1 so that the floor never asks
    // for enlargement. A minimum of zero or less counts as 0.1 point, which keeps the floor above
    // zero.
    CGFloat minimumScale = std::min(CGFloat(1), std::max(minFontSize, CGFloat(0.1)) / font->pointSize());
    return font->pointSize() * vorn_text::fittingScale(styled(string, font), width, minimumScale);
}

}  // namespace

CGSize sizeWithFont(NSString* string, UIFont* font) {
    return sizeWithFont_forWidth_lineBreakMode(string, font, UnlimitedExtent, NSLineBreakByWordWrapping);
}

CGSize sizeWithFont_forWidth_lineBreakMode(NSString* string, UIFont* font, CGFloat width, NSLineBreakMode mode) {
    if (!usable(string, font))
        return CGSizeZero;
    return roundedUp(oneLine(string, font, width, mode)->size());
}

CGSize sizeWithFont_minFontSize_actualFontSize_forWidth_lineBreakMode(NSString* string, UIFont* font,
                                                                     CGFloat minFontSize, CGFloat* actualFontSize,
                                                                     CGFloat width, NSLineBreakMode mode) {
    if (!usable(string, font))
        return CGSizeZero;
    CGFloat size = fittedSize(string, font, minFontSize, width);
    // Written only once string and font are known to be there; after the early return above the
    // caller's variable is unchanged.
    if (actualFontSize)
        *actualFontSize = size;
    // The mode still matters after shrinking, because at the minimum size the text can be wider
    // than the width.
    return sizeWithFont_forWidth_lineBreakMode(string, font->fontWithSize(size).get(), width, mode);
}

CGSize sizeWithFont_constrainedToSize(NSString* string, UIFont* font, CGSize size) {
    return sizeWithFont_constrainedToSize_lineBreakMode(string, font, size, NSLineBreakByWordWrapping);
}

CGSize sizeWithFont_constrainedToSize_lineBreakMode(NSString* string, UIFont* font, CGSize size, NSLineBreakMode mode) {
    if (!usable(string, font))
        return CGSizeZero;
    return roundedUp(wrapped(string, font, size, mode, NSTextAlignmentLeft)->size());
}

CGSize drawAtPoint_withFont(NSString* string, CGPoint point, UIFont* font) {
    return drawAtPoint_forWidth_withFont_lineBreakMode(string, point, UnlimitedExtent, font, NSLineBreakByWordWrapping);
}

CGSize drawAtPoint_forWidth_withFont_lineBreakMode(NSString* string, CGPoint point, CGFloat width, UIFont* font,
                                                  NSLineBreakMode mode) {
    if (!usable(string, font))
        return CGSizeZero;
    auto layout = oneLine(string, font, width, mode);
    // The layout gives the height, the caller the width, so the cut falls at the requested width
    // and not at the text's own.
    CGRect clip{point, {width, layout->size().height}};
    return drawLayout(*layout, point, mode == NSLineBreakByClipping ? &clip : nullptr);
}

CGSize drawAtPoint_forWidth_withFont_minFontSize_actualFontSize_lineBreakMode_baselineAdjustment(
    NSString* string, CGPoint point, CGFloat width, UIFont* font, CGFloat minFontSize, CGFloat* actualFontSize,
    NSLineBreakMode mode, UIBaselineAdjustment adjustment) {
    if (!usable(string, font))
        return CGSizeZero;
    CGFloat size = fittedSize(string, font, minFontSize, width);
    if (actualFontSize)
        *actualFontSize = size;
    // y grows downwards, so a positive difference lowers the smaller line. With ascenders of 15
    // and 9 aligning baselines moves it down 6; with line heights of 24 and 14 aligning centres
    // moves it down 5.
    Ref<UIFont> smaller = font->fontWithSize(size);
    // The smaller line keeps the full-size line's baseline or centre, or its top.
    if (adjustment == UIBaselineAdjustmentAlignBaselines)
        point.y += font->ascender() - smaller->ascender();
    else if (adjustment == UIBaselineAdjustmentAlignCenters)
        point.y += (font->lineHeight() - smaller->lineHeight()) / 2;
    return drawAtPoint_forWidth_withFont_lineBreakMode(string, point, width, smaller.get(), mode);
}

CGSize drawInRect_withFont(NSString* string, CGRect rect, UIFont* font) {
    return drawInRect_withFont_lineBreakMode_alignment(string, rect, font, NSLineBreakByWordWrapping,
                                                       NSTextAlignmentLeft);
}

CGSize drawInRect_withFont_lineBreakMode(NSString* string, CGRect rect, UIFont* font, NSLineBreakMode mode) {
    return drawInRect_withFont_lineBreakMode_alignment(string, rect, font, mode, NSTextAlignmentLeft);
}

CGSize drawInRect_withFont_lineBreakMode_alignment(NSString* string, CGRect rect, UIFont* font, NSLineBreakMode mode,
                                                  NSTextAlignment alignment) {
    if (!usable(string, font))
        return CGSizeZero;
    auto layout = wrapped(string, font, rect.size, mode, alignment);
    // The rectangle itself is the clip, so clipping mode cuts at its height as well as its width.
    return drawLayout(*layout, rect.origin, mode == NSLineBreakByClipping ? &rect : nullptr);
}
