#pragma once
// Text laid out in the rectangle of a path: the lines that fit from the top down, each with its
// origin (on its baseline, from the rectangle's bottom-left corner, y up).
#include <vector>

#include "platform/CoreGraphics/CGPath.h"
#include "platform/CoreText/CTLine.h"

class CTFrame : public NSObject {
    VORN_DECLARE_CLASS(CTFrame)
public:
    CTFrame(CFRange stringRange, CFRange visibleRange, CGPath* path, NSDictionary* attributes,
            std::vector<Ref<CTLine>> lines, std::vector<CGPoint> origins);

    CFRange stringRange() const { return _stringRange; }
    CFRange visibleStringRange() const { return _visibleRange; }
    CGPath* path() const { return _path.get(); }
    NSDictionary* frameAttributes() const { return _attributes.get(); }
    NSArray* lines() const { return _lines.get(); }
    const std::vector<CGPoint>& origins() const { return _origins; }
    void draw(CGContext* context) const;

private:
    CFRange _stringRange;
    CFRange _visibleRange;
    Ref<CGPath> _path;
    Ref<NSDictionary> _attributes;
    Ref<NSArray> _lines;
    std::vector<CGPoint> _origins;
};

using CTFrameRef = CTFrame*;

CFRange CTFrameGetStringRange(CTFrameRef frame);
CFRange CTFrameGetVisibleStringRange(CTFrameRef frame);
CGPathRef CTFrameGetPath(CTFrameRef frame);
NSDictionary* CTFrameGetFrameAttributes(CTFrameRef frame);
NSArray* CTFrameGetLines(CTFrameRef frame);
// Copies the origins of the lines of the range (length 0: to the last line).
void CTFrameGetLineOrigins(CTFrameRef frame, CFRange range, CGPoint origins[]);
// Each line at the path's corner plus its origin, through the context's text matrix; the text
// position is left as it was.
void CTFrameDraw(CTFrameRef frame, CGContextRef context);
