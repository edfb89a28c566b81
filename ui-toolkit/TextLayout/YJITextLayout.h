#pragma once
// Attributed text laid out once, within a constraint size, by the CoreText frame layout: the
// size the lines take and their drawing into the top of a rectangle of view coordinates (y
// down). Views that show the same text many times keep one layout and draw it again.
#include <vector>

#include "platform/CoreGraphics/CGContext.h"
#include "platform/CoreText/CTLine.h"
#include "platform/Foundation/NSAttributedString.h"

class YJITextLayout : public NSObject {
    VORN_DECLARE_CLASS(YJITextLayout)
public:
    YJITextLayout(NSAttributedString* string, CGSize constraints);
    static Ref<YJITextLayout> initWithAttributedString_constraints(NSAttributedString* string, CGSize constraints) {
        return make<YJITextLayout>(string, constraints);
    }

    // The widest line's extent and the lines' height together.
    CGSize usedSize() const { return _usedSize; }
    // Draws the lines into the rectangle, the first line's top at the rectangle's top, in a
    // context whose y axis points down (a view's drawing context).
    void drawFlippedInContext_bounds(CGContextRef context, CGRect bounds) const;

private:
    struct PlacedLine {
        Ref<CTLine> line;
        CGFloat x;
        CGFloat baselineFromTop;
    };
    std::vector<PlacedLine> _lines;
    CGSize _usedSize = CGSizeZero;
};
