#pragma once
// Which rectangles of a laid-out frame cover a range of characters: the line that holds an index,
// the lines a range spans, and the walk over a range's pieces, one per line or, where a line
// mixes directions, one per visually contiguous stretch. The range path callback turns pieces
// into selection-like rectangles (stretched to the margins, on device pixels, joined between
// lines). Coordinates are the frame's: points, y up.
#include <cstdint>

#include "platform/CoreText/CTFrame.h"

enum YJILinePlacement : int8_t {
    YJILinePlacementBeforeFirstLine = -2,  // the first line, the index moved to its start
    YJILinePlacementLineStart = -1,
    YJILinePlacementInside = 0,
    YJILinePlacementPreviousLineEnd = 1,  // at a line start, looking backward
    YJILinePlacementPastLastLine = 2,     // the last line, the index moved to its end
};

struct YJILineLookup {
    int32_t lineIndex;  // -1 for none
    CTLine* line;
    uint32_t index;  // the index actually used
    int8_t placement;
};

YJILineLookup YJIFindLineContainingIndex(NSArray* lines, NSUInteger index, bool backward);

// The first line and the number of lines from the one holding the range's location to the one
// holding its end; (0, 0) when the location is in no line, (line count, 0) past the last.
NSRange YJILineRangeForStringRange(CTFrameRef frame, NSRange range);

// Flag bits of a piece of the walk.
enum : unsigned {
    YJIRangeRectStartsInside = 0x1,     // its left edge is a range end (the range starts in the line)
    YJIRangeRectEndsInside = 0x2,       // its right edge is a range end (the range ends in the line)
    YJIRangeRectFromLineStart = 0x4,    // the range starts at or before the line's start
    YJIRangeRectPastLineEnd = 0x8,      // the range continues past the line's end
    YJIRangeRectFirstOfLine = 0x10,     // the first piece reported for its line
    YJIRangeRectOnFirstLine = 0x20,     // the line holds the range's start
};

// One piece: x from the frame's left, the line's baseline y, the width, the line's trailing white
// space (only for a piece reaching the end of a line the range continues past), the line's
// typographic bounds and the flag bits. Answers whether the walk goes on.
using YJIRangeRectCallback = bool (*)(CGFloat x, CGFloat y, CGFloat width, CGFloat trailingWhitespaceWidth,
                                      CGFloat ascent, CGFloat descent, CGFloat leading, unsigned flags,
                                      void* context);

// With whole lines, a range over several lines gives one piece a line even where directions mix.
void YJIEnumerateRangeRects(CTFrameRef frame, NSUInteger location, NSUInteger length, bool wholeLines,
                            YJIRangeRectCallback callback, void* context);
// The first piece as a rectangle of the ascent's height; the null rectangle when none covers it.
CGRect YJIFirstRectForRangeInFrame(CTFrameRef frame, NSUInteger location, NSUInteger length);

// The state of YJIRangeRectPathCallback while it builds rectangles of a range.
struct YJIRangeRectPathRecord {
    CGContextRef context;  // the rectangles go into its path; null to only measure
    CGFloat originX, originY;
    // Pieces that reach a line's start or end are stretched to these text-space limits.
    CGFloat leftLimit, rightLimit;
    CGRect unionRect;
    CGFloat lineBottom, lineLeft, lineRight;
    CGFloat previousBottom, previousLeft, previousRight;
    // Puts the edges on device pixels when given.
    const CGAffineTransform* alignmentTransform;
    // Each line's rectangles reach up to the line above where they overlap it.
    bool joinLines;
};

// A record with no rectangle yet and no line seen, for the context, origin and limits.
YJIRangeRectPathRecord YJIMakeRangeRectPathRecord(CGContextRef context, CGPoint origin, CGFloat leftLimit,
                                                  CGFloat rightLimit, bool joinLines);
bool YJIRangeRectPathCallback(CGFloat x, CGFloat y, CGFloat width, CGFloat trailingWhitespaceWidth, CGFloat ascent,
                              CGFloat descent, CGFloat leading, unsigned flags, void* record);
