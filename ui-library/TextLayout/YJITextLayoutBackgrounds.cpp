/*
 * Paints colours behind ranges of a CoreText frame. One entry point walks the string's background
 * colour runs, the other lets a callback name ranges and colours; both go through the same
 * painter, which collects a range's rectangles into one path and fills it.
 */
#include "ui-library/TextLayout/YJITextLayoutBackgrounds.h"

#include "styled-text/Text/WJTextAttributeNames.h"
#include "ui-library/TextLayout/YJIAttributeRuns.h"
#include "ui-library/TextLayout/YJIRangeRects.h"

namespace {

// Holds what stays the same from one fill to the next. It owns nothing, so the context and frame
// must outlive it.
struct Painter {
    CGContextRef context;
    CTFrameRef frame;
    CGPoint origin;
    CGFloat leftLimit, rightLimit;

    // Starting a new path drops what an earlier one left in the context. The callback adds to the
    // path through the record, so the single fill comes after the enumeration.
    void fill(NSUInteger location, NSUInteger length, CGColorRef color) const {
        CGContextSetFillColorWithColor(context, color);
        CGContextBeginPath(context);
        YJIRangeRectPathRecord record = YJIMakeRangeRectPathRecord(context, origin, leftLimit, rightLimit, true);
        YJIEnumerateRangeRects(frame, location, length, false, YJIRangeRectPathCallback, &record);
        CGContextFillPath(context);
    }
};

}  // namespace

bool YJITextLayoutDrawRunBackgrounds(CGContextRef context, CTFrameRef frame, NSAttributedString* string, CGFloat originX,
                                     CGFloat originY, CGFloat leftLimit, CGFloat rightLimit,
                                     const YJIRunBackgroundFilter& filter) {
    if (!context || !frame || !string)
        return false;
    const Painter painter{context, frame, CGPointMake(originX, originY), leftLimit, rightLimit};
    bool filled = false;
    for (NSUInteger at = 0; at < string->length();) {
        NSObject* value = nullptr;
        const NSRange run = YJILongestAttributeRun(string, WJBackgroundColorAttributeName, at, &value);
        // Moves on before the tests below, so that a skipped run can't hold the loop in place.
        at = NSMaxRange(run);
        auto* color = cast<CGColor>(value);
        // The cast gives null where the run has no colour. The filter is asked last, so it sees
        // only colours that show.
        if (!color || CGColorGetAlpha(color) <= 0 || (filter && !filter(run, color)))
            continue;
        painter.fill(run.location, run.length, color);
        filled = true;
    }
    return filled;
}

void YJITextLayoutDrawExtraRunBackgrounds(CGContextRef context, CTFrameRef frame, CGFloat originX, CGFloat originY,
                                          CGFloat leftLimit, CGFloat rightLimit,
                                          const YJIExtraRunBackgrounds& backgrounds) {
    if (!context || !frame || !backgrounds)
        return;
    const Painter painter{context, frame, CGPointMake(originX, originY), leftLimit, rightLimit};
    // The fill refers to the painter on this stack frame, so the callback may use it only until it
    // returns and must not store it.
    backgrounds(context, [&](NSUInteger location, NSUInteger length, CGColorRef color) {
        if (color)
            painter.fill(location, length, color);
    });
}
