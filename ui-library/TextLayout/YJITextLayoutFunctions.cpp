/*
 * Measures a laid-out CoreText frame, draws it and places its first line. Measuring and drawing
 * both pair each line with its origin, fetched in one call by lineOrigins(). Drawing lets CoreText
 * paint the text first, then walks the runs for one-character placeholders and paints an
 * attachment's cell or a substitute line at each one's place. The public functions that take a
 * frame accept a null one, and those that measure give a fixed fallback for a frame without lines.
 */
#include "ui-library/TextLayout/YJITextLayoutFunctions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "platform/Foundation/NSValue.h"
#include "platform/UIKit/UIGraphics.h"
#include "styled-text/Text/Attachments/WJTextAttachment.h"
#include "styled-text/Text/WJTextAttributeNames.h"
#include "ui-library/TextLayout/YJICreateTransformedAttributedString.h"

CTFont* YJIGlobalDefaultFont() {
    // Callers share this one object, so the default font can be recognised by its pointer.
    static CTFont* font = immortal(CTFontCreateWithName(NS("Helvetica"), 12, nullptr));
    return font;
}

Ref<NSDictionary> YJIAttributesWithoutAttachmentOrLink(NSDictionary* attributes) {
    Ref<NSMutableDictionary> copy = NSMutableDictionary::dictionaryWithDictionary(attributes);
    for (NSString* key : {WJAttachmentAttributeName, kCTRunDelegateAttributeName, WJLinkAttributeName})
        copy->removeObjectForKey(key);
    return copy;
}

namespace {

std::vector<CGPoint> lineOrigins(CTFrameRef frame) {
    // The call below writes one point for each line, so the vector needs its full size first; a
    // range of length 0 means up to the last line.
    std::vector<CGPoint> origins(CTFrameGetLines(frame)->count());
    if (!origins.empty())
        CTFrameGetLineOrigins(frame, CFRangeMake(0, 0), origins.data());
    return origins;
}

CTLine* lineAt(NSArray* lines, NSUInteger index) { return static_cast<CTLine*>(lines->objectAtIndex(index)); }

void drawAttachment(CGContextRef context, WJTextAttachment* attachment, CTRun* run, CGPoint at) {
    WJTextAttachmentCellProtocol* cell = attachment->attachmentCell();
    if (!cell)
        return;
    CGFloat ascent = 0, descent = 0;
    const CGFloat width = CTRunGetTypographicBounds(run, CFRangeMake(0, 0), &ascent, &descent, nullptr);
    const CGPoint offset = cell->cellBaselineOffset();
    CGRect rect = CGRectMake(at.x + offset.x, at.y + offset.y, width, ascent + descent);
    // Cells are pictures: on whole device pixels they stay sharp.
    CGRect device = CGContextConvertRectToDeviceSpace(context, rect);
    // Only the origin is rounded down, the size stays as it is: at scale 2 an x of 3.3 is 6.6 in
    // device space, becomes 6, and goes back to 3.
    device.origin = CGPointMake(std::floor(device.origin.x), std::floor(device.origin.y));
    rect.origin = CGContextConvertRectToUserSpace(context, device).origin;
    // The cell is given no context, so it has to find this one as UIKit's current context.
    UIGraphicsPushContext(context);
    cell->drawWithFrame_inView(rect, nullptr);
    UIGraphicsPopContext();
}

void drawLineAttachment(CGContextRef context, NSDictionary* attributes, CTLine* line, CGPoint at) {
    if (auto* offset = cast<NSValue>(attributes->objectForKey(YJICTLineAttachmentOffsetAttributeName))) {
        at.x += offset->CGPointValue().x;
        at.y += offset->CGPointValue().y;
    }
    UIGraphicsPushContext(context);
    CGContextSetTextPosition(context, at.x, at.y);
    CTLineDraw(line, context);
    UIGraphicsPopContext();
}

}  // namespace

CGRect YJITextLayoutMeasureFrame(CTFrameRef frame, bool includeTrailingWhitespace, bool useLineOriginsX) {
    NSArray* lines = frame ? CTFrameGetLines(frame) : nullptr;
    if (!lines || lines->count() == 0)
        return CGRectNull;
    const std::vector<CGPoint> origins = lineOrigins(frame);
    CGFloat minX = FLT_MAX, minY = FLT_MAX, maxX = FLT_MIN, maxY = FLT_MIN;
    for (NSUInteger i = 0; i < lines->count(); ++i) {
        CTLine* line = lineAt(lines, i);
        CGFloat ascent = 0, descent = 0;
        CGFloat width = CTLineGetTypographicBounds(line, &ascent, &descent, nullptr);
        const CGPoint origin = origins[i];
        // With a single line at x 20 and 50 wide, the result spans 20 to 70 with the origins and 0
        // to 50 without them.
        minX = std::min(minX, useLineOriginsX ? origin.x : 0);
        if (!includeTrailingWhitespace)
            width -= CTLineGetTrailingWhitespaceWidth(line);
        maxX = std::max(maxX, useLineOriginsX ? origin.x + width : width);
        maxY = std::max(maxY, origin.y + ascent);
        minY = std::min(minY, origin.y - descent);
    }
    return CGRectMake(minX, minY, std::max<CGFloat>(maxX - minX, 0), std::max<CGFloat>(maxY - minY, 0));
}

void YJITextLayoutDrawFrame(CGContextRef context, CTFrameRef frame, CGRect, CGFloat originX, CGFloat originY) {
    if (!context || !frame)
        return;
    CGContextSetTextPosition(context, 0, 0);
    // The context keeps its text matrix between drawings, so one left by earlier text would
    // otherwise distort this frame.
    CGContextSetTextMatrix(context, CGAffineTransformIdentity);
    CGContextTranslateCTM(context, originX, originY);
    CTFrameDraw(frame, context);
    NSArray* lines = CTFrameGetLines(frame);
    const std::vector<CGPoint> origins = lineOrigins(frame);
    // The index is tested before it is lowered, so an unsigned count of 0 ends the loop at once.
    for (NSUInteger l = lines->count(); l-- > 0;) {
        NSArray* runs = CTLineGetGlyphRuns(lineAt(lines, l));
        for (NSUInteger r = runs->count(); r-- > 0;) {
            auto* run = static_cast<CTRun*>(runs->objectAtIndex(r));
            NSDictionary* attributes = CTRunGetAttributes(run);
            if (CTRunGetStringRange(run).length != 1 || CTRunGetGlyphCount(run) == 0 ||
                !attributes->objectForKey(kCTRunDelegateAttributeName))
                continue;
            const CGPoint glyph = CTRunGetPositionsPtr(run)[0];
            const CGPoint at = CGPointMake(origins[l].x + glyph.x, origins[l].y + glyph.y);
            if (auto* attachment = cast<WJTextAttachment>(attributes->objectForKey(WJAttachmentAttributeName)))
                drawAttachment(context, attachment, run, at);
            else if (auto* line = cast<CTLine>(attributes->objectForKey(YJICTLineAttachmentAttributeName)))
                drawLineAttachment(context, attributes, line, at);
        }
    }
    // Undone by the opposite shift rather than by restoring a saved state, so the caller's
    // transform is back in place apart from rounding.
    CGContextTranslateCTM(context, -originX, -originY);
}

CGFloat YJITopTextInsetToCenterFirstLine(CTFrameRef frame, CGFloat y, CGFloat minimumTopInset) {
    NSArray* lines = frame ? CTFrameGetLines(frame) : nullptr;
    if (!lines || lines->count() == 0)
        return minimumTopInset;
    CGFloat ascent = 0, descent = 0, leading = 0;
    CTLineGetTypographicBounds(lineAt(lines, 0), &ascent, &descent, &leading);
    // For ascent 15, descent 5 and y 50 the centring inset is 40; for y 5 it would be -5, so the
    // larger of the minimum and the leading is used.
    return std::max(y - (ascent + descent) / 2, std::max(minimumTopInset, leading));
}

CGPoint YJITextLayoutOrigin(CGRect usedRect, UIEdgeInsets insets, CGRect viewBounds, CGFloat viewScale) {
    // A view ending at 200 with scale 2 gives 100; less a used rectangle ending at 40 and a top
    // inset of 4, y is 56.
    return CGPointMake(insets.left, CGRectGetMaxY(viewBounds) / viewScale - CGRectGetMaxY(usedRect) - insets.top);
}

CGFloat YJITextLayoutFirstLineAscent(CTFrameRef frame) {
    NSArray* lines = frame ? CTFrameGetLines(frame) : nullptr;
    if (!lines || lines->count() == 0)
        return 0;
    CGFloat ascent = 0;
    CTLineGetTypographicBounds(lineAt(lines, 0), &ascent, nullptr, nullptr);
    return ascent;
}
