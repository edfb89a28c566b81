/*
 * Lays the text out once in the constructor and keeps each line with its place measured from the
 * top, so that drawing only replays the lines.
 */
#include "ui-toolkit/TextLayout/YJITextLayout.h"

#include "platform/CoreText/CTFramesetter.h"

VORN_DEFINE_CLASS(YJITextLayout, NSObject)

YJITextLayout::YJITextLayout(NSAttributedString* string, CGSize constraints) {
    // A null string leaves no lines and a zero size.
    if (!string)
        return;
    vorn_ct::FrameLayout layout = vorn_ct::layOutFrame(string, CFRangeMake(0, 0), constraints);
    _usedSize = layout.usedSize;
    // The frame's origins count up from the bottom of a box as tall as the constraint.
    for (size_t i = 0; i < layout.lines.size(); ++i)
        _lines.push_back({layout.lines[i], layout.origins[i].x, constraints.height - layout.origins[i].y});
}

void YJITextLayout::drawFlippedInContext_bounds(CGContextRef context, CGRect bounds) const {
    if (!context)
        return;
    for (const PlacedLine& placed : _lines) {
        CGContextSaveGState(context);
        // The origin moves to the baseline before the flip, so glyphs stand upright there. A
        // baseline 20 from the top in bounds starting at y 10 lands at 30.
        CGContextTranslateCTM(context, bounds.origin.x + placed.x, bounds.origin.y + placed.baselineFromTop);
        CGContextScaleCTM(context, 1, -1);
        // The text matrix is not part of the saved graphics state, so it is set for each line.
        CGContextSetTextMatrix(context, CGAffineTransformIdentity);
        CGContextSetTextPosition(context, 0, 0);
        CTLineDraw(placed.line.get(), context);
        CGContextRestoreGState(context);
    }
}
