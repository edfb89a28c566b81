/*
 * Holds a finished layout and draws it line by line; the C functions forward to it and give an
 * empty range, null or nothing for a null frame. Lines and origins are parallel lists joined by
 * index, so there must be at least as many origins as lines.
 */
#include "platform/CoreText/CTFrame.h"

#include <algorithm>

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(CTFrame, NSObject)

CTFrame::CTFrame(CFRange stringRange, CFRange visibleRange, CGPath* path, NSDictionary* attributes,
                 std::vector<Ref<CTLine>> lines, std::vector<CGPoint> origins)
    : _stringRange(stringRange),
      _visibleRange(visibleRange),
      _path(path),
      _attributes(attributes),
      _lines(make<NSArray>(std::vector<id>(lines.begin(), lines.end()))),
      _origins(std::move(origins)) {}

void CTFrame::draw(CGContext* context) const {
    if (!context || !_path)
        return;
    // Origins are relative to this box's corner: with a corner at (10, 10), a line at (0, 75) is
    // drawn at (10, 85).
    CGRect box = CGPathGetBoundingBox(_path.get());
    CGPoint saved = CGContextGetTextPosition(context);
    for (NSUInteger i = 0; i < _lines->count(); ++i) {
        CGContextSetTextPosition(context, box.origin.x + _origins[i].x, box.origin.y + _origins[i].y);
        static_cast<CTLine*>(_lines->objectAtIndex(i))->draw(context);
    }
    CGContextSetTextPosition(context, saved.x, saved.y);
}

CFRange CTFrameGetStringRange(CTFrameRef frame) { return frame ? frame->stringRange() : CFRange{}; }
CFRange CTFrameGetVisibleStringRange(CTFrameRef frame) { return frame ? frame->visibleStringRange() : CFRange{}; }
CGPathRef CTFrameGetPath(CTFrameRef frame) { return frame ? frame->path() : nullptr; }
NSDictionary* CTFrameGetFrameAttributes(CTFrameRef frame) { return frame ? frame->frameAttributes() : nullptr; }
NSArray* CTFrameGetLines(CTFrameRef frame) { return frame ? frame->lines() : nullptr; }

void CTFrameGetLineOrigins(CTFrameRef frame, CFRange range, CGPoint origins[]) {
    if (!frame || !origins)
        return;
    const std::vector<CGPoint>& all = frame->origins();
    size_t from = std::min(static_cast<size_t>(std::max<CFIndex>(range.location, 0)), all.size());
    size_t to = range.length <= 0 ? all.size() : std::min(all.size(), from + static_cast<size_t>(range.length));
    std::copy(all.begin() + static_cast<ptrdiff_t>(from), all.begin() + static_cast<ptrdiff_t>(to), origins);
}

void CTFrameDraw(CTFrameRef frame, CGContextRef context) {
    if (frame)
        frame->draw(context);
}
