/*
 * Lays an attributed string out into a CoreText frame when the object is made, and keeps the frame
 * with a copy of the string and the rectangle the text used. Drawing, first-line metrics and range
 * rectangles then read that stored frame without laying out again. The drawing variants funnel
 * into one method, which sets up the context's coordinates and paints run backgrounds, extra
 * backgrounds and text in that order. The image helper runs the whole path, from display copy to
 * layout to a bitmap context.
 */
#include "ui-library/TextLayout/YJITextLayout.h"

#include <cmath>

#include "foundation/OpenStepExtensions/NSMutableAttributedString+TQExtensions.h"
#include "platform/CoreText/CTFramesetter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIScreen.h"
#include "ui-library/TextLayout/YJICreateTransformedAttributedString.h"
#include "ui-library/TextLayout/YJIRangeRects.h"
#include "ui-library/TextLayout/YJITextLayoutFunctions.h"

VORN_DEFINE_CLASS(YJITextLayout, TQObject)

namespace {

// A range of length 0 tells CoreText to go on until the text or the room runs out. The path starts
// at 0, 0, so positions in the frame need no further offset.
Ref<CTFrame> frameInSize(CTFramesetter* framesetter, CGSize size) {
    Ref<CGPath> path = CGPathCreateWithRect(CGRectMake(0, 0, size.width, size.height), nullptr);
    return CTFramesetterCreateFrame(framesetter, CFRangeMake(0, 0), path.get(), nullptr);
}

CGFloat boundedDimension(CGFloat dimension) { return dimension <= 0 ? YJITextLayoutUnboundedDimension : dimension; }

}  // namespace

Ref<YJITextLayout> YJITextLayout::initWithAttributedString_constraints(NSAttributedString* string, CGSize constraints) {
    if (!string)
        return nullptr;
    // The kept copy lacks the newline added below, so the frame covers one character more than
    // attributedString. The newline goes at the end, so indices into the kept string also hold in
    // the frame.
    auto kept = make<NSAttributedString>(string);
    // The added newline gives an empty text, or one ending in a newline, the height of a line.
    auto laidOut = make<NSMutableAttributedString>(string);
    // An empty string has no last character to take attributes from, and length minus 1 would wrap
    // around, hence the separate case with just a font.
    Ref<NSDictionary> newlineAttributes =
        string->length() == 0
            ? NSDictionary::dictionaryWithObject_forKey(YJIGlobalDefaultFont(), kCTFontAttributeName)
            : YJIAttributesWithoutAttachmentOrLink(string->attributesAtIndex_effectiveRange(string->length() - 1, nullptr));
    appendString_attributes(laidOut.get(), NS("\n"), newlineAttributes.get());
    Ref<CTFramesetter> framesetter = CTFramesetterCreateWithAttributedString(laidOut.get());
    CGSize layoutSize = CGSizeMake(boundedDimension(constraints.width), boundedDimension(constraints.height));
    // The exact comparison works because boundedDimension hands back the constant itself. A caller
    // that passes a width of 100000 is treated as unbounded too.
    const bool unboundedWidth = layoutSize.width == YJITextLayoutUnboundedDimension;
    Ref<CTFrame> frame = frameInSize(framesetter.get(), layoutSize);
    const CGRect used = YJITextLayoutMeasureFrame(frame.get(), false, !unboundedWidth);
    if (unboundedWidth && !CGRectIsNull(used)) {
        // The line breaker wraps white space that does not fit rather than letting it hang past
        // the line's end, so the width laid out again keeps room for the trailing white space
        // that the used size leaves out.
        const CGFloat width = YJITextLayoutMeasureFrame(frame.get(), true, false).size.width;
        // Rounding up keeps the new width from falling below the measured one, which could wrap
        // the last word: 52.3 becomes 53. The height limit stays as it was.
        frame = frameInSize(framesetter.get(), CGSizeMake(std::ceil(width), layoutSize.height));
    }
    // layoutSize records the limits asked for, with 100000 for an unbounded side, and not the
    // narrowed width of the second pass.
    return make<YJITextLayout>(kept, frame, layoutSize, used);
}

YJITextLayout::YJITextLayout(Ref<NSAttributedString> string, Ref<CTFrame> frame, CGSize layoutSize, CGRect usedRect)
    : _attributedString(std::move(string)), _frame(std::move(frame)), _layoutSize(layoutSize), _usedSize(usedRect) {}

void YJITextLayout::drawInContext_bounds_options_filter_extraBackgroundRangesAndColors(
    CGContextRef context, CGRect bounds, unsigned options, const YJIRunBackgroundFilter& filter,
    const YJIExtraRunBackgrounds& extraBackgrounds) const {
    // A null used rectangle means there is nothing measured to place, so the context is left
    // untouched.
    if (!context || CGRectIsNull(_usedSize))
        return;
    const CGSize used = _usedSize.size;
    bool saved = false;
    if (options & YJITextLayoutDrawNoFlip) {
        if (bounds.origin.x != 0 || bounds.origin.y != 0) {
            CGContextSaveGState(context);
            saved = true;
            CGContextTranslateCTM(context, bounds.origin.x, bounds.origin.y);
        }
    } else {
        // The steps turn CoreText's upward y into the context's downward y, and the bounds' height
        // cancels out. With bounds at y 10 and height 50 and a used height of 20, text y 20 lands
        // at 10, the bounds' top, and text y 0 lands at 30. The translations and the flip don't
        // commute, so their order must stay.
        CGContextSaveGState(context);
        saved = true;
        CGContextTranslateCTM(context, bounds.origin.x, bounds.origin.y);
        CGContextConcatCTM(context, CGAffineTransformMake(1, 0, 0, -1, 0, bounds.size.height));
        CGContextTranslateCTM(context, 0, bounds.size.height - used.height);
    }
    const CGPoint origin = YJITextLayoutOrigin(_usedSize, UIEdgeInsetsMake(0, 0, 0, 0),
                                               CGRectMake(0, 0, used.width, used.height), 1);
    // Backgrounds go first so that the text lies over them. The limits 0 and used.width keep
    // stretched fills within the used width.
    if (!(options & YJITextLayoutDrawNoBackgrounds))
        YJITextLayoutDrawRunBackgrounds(context, _frame.get(), _attributedString.get(), origin.x, origin.y, 0, used.width,
                                        filter);
    if (extraBackgrounds)
        YJITextLayoutDrawExtraRunBackgrounds(context, _frame.get(), origin.x, origin.y, 0, used.width, extraBackgrounds);
    if (!(options & YJITextLayoutDrawNoText))
        YJITextLayoutDrawFrame(context, _frame.get(), CGRectMake(0, 0, used.width, used.height), origin.x, origin.y);
    // Balances the save above. Without the flip and with bounds at 0, 0 no state was saved, and a
    // restore here would pop the caller's.
    if (saved)
        CGContextRestoreGState(context);
}

void YJITextLayout::drawInContext_bounds_options_filter(CGContextRef context, CGRect bounds, unsigned options,
                                                        const YJIRunBackgroundFilter& filter) const {
    // The null pointer becomes an empty std::function, which the full method tests before it
    // paints extra backgrounds.
    drawInContext_bounds_options_filter_extraBackgroundRangesAndColors(context, bounds, options, filter, nullptr);
}

void YJITextLayout::drawFlippedInContext_bounds(CGContextRef context, CGRect bounds) const {
    drawInContext_bounds_options_filter(context, bounds, 0, nullptr);
}

void YJITextLayout::drawInContext(CGContextRef context) const {
    drawInContext_bounds_options_filter(context, CGRectMake(0, 0, usedSize().width, usedSize().height),
                                        YJITextLayoutDrawNoFlip, nullptr);
}

// Only the top inset enters the calculation; the other three are ignored.
CGFloat YJITextLayout::topTextInsetToCenterFirstLineAtY_forEdgeInsets(CGFloat y, UIEdgeInsets insets) const {
    return YJITopTextInsetToCenterFirstLine(_frame.get(), y, insets.top);
}

CGFloat YJITextLayout::firstLineAscent() const { return YJITextLayoutFirstLineAscent(_frame.get()); }

CGRect YJITextLayout::firstRectForRange(NSRange range) const {
    return YJIFirstRectForRangeInFrame(_frame.get(), range.location, range.length);
}

NSDictionary* YJITextLayout::defaultLinkTextAttributes() {
    static NSDictionary* attributes = immortal(NSDictionary::dictionaryWithPairs({
        {kCTForegroundColorAttributeName, UIColor::blueColor()->CGColor()},
        {kCTUnderlineStyleAttributeName, NSNumber::numberWithInt(kCTUnderlineStyleSingle).get()},
    }));
    return attributes;
}

Ref<UIImage> YJITextLayout::imageFromAttributedString(NSAttributedString* string) {
    // Without a display copy, the string itself is laid out. A null string gives no layout, and
    // the size falls back to zero.
    Ref<NSAttributedString> display = YJICreateTransformedAttributedString(string, nullptr);
    if (!display && string)
        display = make<NSAttributedString>(string);
    Ref<YJITextLayout> layout = initWithAttributedString_constraints(display.get(), CGSizeMake(300, 300));
    const CGSize size = layout ? layout->usedSize() : CGSizeZero;
    UIGraphicsBeginImageContextWithOptions(size, false, UIScreen::mainScreen()->scale());
    if (layout)
        layout->drawFlippedInContext_bounds(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, size.width, size.height));
    // The image has to be taken while its context is still current, before the End call that
    // balances the Begin above.
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}
