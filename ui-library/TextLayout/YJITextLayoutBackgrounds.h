#pragma once
// Painting colours behind ranges of a laid-out frame: the runs of the text's background colour,
// and ranges a caller hands over. Each range is filled as its line rectangles, joined between
// lines and stretched to the limits where it runs past a line's end.
#include <functional>

#include "platform/CoreText/CTFrame.h"

// Whether a run of the range and colour is filled.
using YJIRunBackgroundFilter = std::function<bool(NSRange range, CGColorRef color)>;
// Fills the range in the colour.
using YJIRunBackgroundFill = std::function<void(NSUInteger location, NSUInteger length, CGColorRef color)>;
// Called once with the context and the fill.
using YJIExtraRunBackgrounds = std::function<void(CGContextRef context, const YJIRunBackgroundFill& fill)>;

// Fills each run of WJBackgroundColorAttributeName whose colour shows (alpha above 0) and which
// the filter, when given, accepts; answers whether it filled any.
bool YJITextLayoutDrawRunBackgrounds(CGContextRef context, CTFrameRef frame, NSAttributedString* string, CGFloat originX,
                                     CGFloat originY, CGFloat leftLimit, CGFloat rightLimit,
                                     const YJIRunBackgroundFilter& filter);
void YJITextLayoutDrawExtraRunBackgrounds(CGContextRef context, CTFrameRef frame, CGFloat originX, CGFloat originY,
                                          CGFloat leftLimit, CGFloat rightLimit,
                                          const YJIExtraRunBackgrounds& backgrounds);
