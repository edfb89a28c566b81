/*
 * Maps character ranges of a laid-out frame to lines and rectangles. The lookups halve the frame's
 * lines by string range. The enumeration starts at the line holding the range's start, gathers
 * each line's bounds and flag bits, and hands pieces to a callback until that returns false or the
 * range's last line is done. Lines covered from end to end go out as one piece, while others may
 * be cut along their glyph runs. The path callback is one such receiver; it remembers the current
 * and the previous line in its record, so pieces must reach it line by line, top to bottom.
 */
#include "ui-library/TextLayout/YJIRangeRects.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

CTLine* frameLineAt(NSArray* lines, NSUInteger index) { return static_cast<CTLine*>(lines->objectAtIndex(index)); }

NSUInteger lineStart(NSArray* lines, NSUInteger index) { return NSUInteger(CTLineGetStringRange(frameLineAt(lines, index)).location); }

// The end is exclusive: a line at location 11 with length 12 ends at 23, which is where the next
// line starts.
NSUInteger lineEnd(NSArray* lines, NSUInteger index) {
    CFRange range = CTLineGetStringRange(frameLineAt(lines, index));
    return NSUInteger(range.location + range.length);
}

// The line whose range holds the index, by halving; the count when none does.
NSUInteger lineHolding(NSArray* lines, NSUInteger index) {
    NSUInteger low = 0, high = lines->count();
    while (low < high) {
        NSUInteger middle = low + (high - low) / 2;
        if (index < lineStart(lines, middle))
            high = middle;
        else if (index >= lineEnd(lines, middle))
            low = middle + 1;
        else
            return middle;
    }
    return lines->count();
}

}  // namespace

YJILineLookup YJIFindLineContainingIndex(NSArray* lines, NSUInteger index, bool backward) {
    // Only the index -1 tells that there is no line: the placement equals that of a real hit
    // inside a line, so callers must test lineIndex first.
    const YJILineLookup none{-1, nullptr, 0, YJILinePlacementInside};
    if (!lines || lines->count() == 0)
        return none;
    NSUInteger found = lineHolding(lines, index);
    if (found < lines->count()) {
        if (index != lineStart(lines, found))
            return {int32_t(found), frameLineAt(lines, found), uint32_t(index), YJILinePlacementInside};
        if (backward && found > 0)
            return {int32_t(found - 1), frameLineAt(lines, found - 1), uint32_t(index), YJILinePlacementPreviousLineEnd};
        return {int32_t(found), frameLineAt(lines, found), uint32_t(index), YJILinePlacementLineStart};
    }
    if (index < lineStart(lines, 0))
        return {0, frameLineAt(lines, 0), uint32_t(lineStart(lines, 0)), YJILinePlacementBeforeFirstLine};
    // Past the last line only a backward search has something behind it to find; a forward one
    // falls through to none.
    if (backward) {
        const NSUInteger last = lines->count() - 1;
        return {int32_t(last), frameLineAt(lines, last), uint32_t(lineEnd(lines, last)), YJILinePlacementPastLastLine};
    }
    return none;
}

NSRange YJILineRangeForStringRange(CTFrameRef frame, NSRange range) {
    NSArray* lines = frame ? CTFrameGetLines(frame) : nullptr;
    if (!lines || lines->count() == 0)
        return NSMakeRange(0, 0);
    const NSUInteger count = lines->count();
    // Tested before the search, because lineHolding gives the same count for a location past the
    // end and for one before the first line, and the answers differ.
    if (range.location >= lineEnd(lines, count - 1))
        return NSMakeRange(count, 0);
    const NSUInteger first = lineHolding(lines, range.location);
    if (first == count)
        return NSMakeRange(0, 0);
    // The exclusive end is looked up as an index of its own, so a range ending on a boundary takes
    // in the next line: location 2 with length 9 ends at 11 and gives (0, 2). An end held by no
    // line is pulled back to the last line.
    NSUInteger last = lineHolding(lines, NSMaxRange(range));
    if (last == count)
        last = count - 1;
    return NSMakeRange(first, last - first + 1);
}

namespace {

// Where a range end stands against a run, in the run's visual order.
enum class Side { Left, Inside, Right };

// An index on either edge of the run counts as outside it. Right-to-left text mirrors the answer:
// for such a run over 4-8, index 4 or less is Right and index 8 or more is Left.
Side sideOf(NSUInteger index, CFRange run, bool rightToLeft) {
    const NSUInteger start = NSUInteger(run.location), end = NSUInteger(run.location + run.length);
    if (index > start && index < end)
        return Side::Inside;
    const bool before = index <= start;
    return before != rightToLeft ? Side::Left : Side::Right;
}

// A range end's two carets on the line: its left and right x.
struct Caret {
    CGFloat left, right;
};

// Where directions meet, Core Text gives one index two offsets that may lie far apart. Sorting
// them lets a piece open at the left caret and close at the right one whatever the run's
// direction.
Caret caretAt(CTLine* line, NSUInteger index) {
    CGFloat secondary = 0;
    CGFloat primary = CTLineGetOffsetForStringIndex(line, CFIndex(index), &secondary);
    return {std::min(primary, secondary), std::max(primary, secondary)};
}

// What the pieces of one line share. A new value is built for each line, which is what resets
// firstPieceReported.
struct LineWalk {
    CTLine* line;
    CGPoint origin;
    CGFloat ascent, descent, leading, width, trailingWhitespace;
    unsigned lineBits;
    YJIRangeRectCallback callback;
    void* context;
    bool firstPieceReported = false;

    // Edges come in relative to the line and leave with its origin added. Only the first-line bit
    // is taken from lineBits here; the start and end bits belong to particular pieces, so the
    // caller passes them.
    bool report(CGFloat left, CGFloat right, unsigned bits, CGFloat trailing) {
        bits |= lineBits & YJIRangeRectOnFirstLine;
        if (!firstPieceReported)
            bits |= YJIRangeRectFirstOfLine;
        firstPieceReported = true;
        return callback(origin.x + left, origin.y, right - left, trailing, ascent, descent, leading, bits, context);
    }
};

// One piece per visually contiguous stretch of the line that the range covers, cutting along
// its glyph runs. Answers whether the walk goes on.
bool reportRunPieces(LineWalk& walk, NSUInteger start, NSUInteger end) {
    // Runs come in visual order from left to right, so a piece opened in one run is carried over
    // covered neighbours and closed where coverage stops.
    NSArray* runs = CTLineGetGlyphRuns(walk.line);
    const Caret startCaret = caretAt(walk.line, start), endCaret = caretAt(walk.line, end);
    const CGFloat smallest = std::min(startCaret.left, endCaret.left);
    const CGFloat largest = std::max(startCaret.right, endCaret.right);
    const unsigned lineStartBits = walk.lineBits & (YJIRangeRectStartsInside | YJIRangeRectFromLineStart);
    bool open = false;
    CGFloat openLeft = 0;
    unsigned openBits = 0;
    // NaN equals nothing, so no piece can match before a run with glyphs sets this. After that the
    // exact comparison works, since a piece starting at the run's edge carries the very same
    // number.
    CGFloat firstRunLeft = std::numeric_limits<CGFloat>::quiet_NaN();
    // The line's start bit goes to a piece that begins at the left edge of its first run.
    auto startBits = [&](CGFloat left) { return left == firstRunLeft ? lineStartBits : 0u; };
    auto openAt = [&](CGFloat left, unsigned bits) {
        open = true;
        openLeft = left;
        openBits = bits | startBits(left);
    };
    auto closeAt = [&](CGFloat right, unsigned bits, CGFloat trailing) {
        open = false;
        return walk.report(openLeft, right, openBits | bits, trailing);
    };
    for (NSUInteger r = 0; r < runs->count(); ++r) {
        auto* run = static_cast<CTRun*>(runs->objectAtIndex(r));
        // A run without glyphs has no first position to read.
        if (CTRunGetGlyphCount(run) == 0)
            continue;
        const CGFloat runLeft = CTRunGetPositionsPtr(run)[0].x;
        if (std::isnan(firstRunLeft))
            firstRunLeft = runLeft;
        const bool rightToLeft = CTRunGetStatus(run) & kCTRunStatusRightToLeft;
        const Side s = sideOf(start, CTRunGetStringRange(run), rightToLeft);
        const Side e = sideOf(end, CTRunGetStringRange(run), rightToLeft);
        const bool covered = (s == Side::Left && e == Side::Right) || (s == Side::Right && e == Side::Left);
        if (open) {
            if (covered)
                continue;
            if (s == Side::Left && e == Side::Inside) {
                if (!closeAt(endCaret.right, YJIRangeRectEndsInside, 0))
                    return false;
                continue;
            }
            // In a right-to-left run the range's start is the right end of the covered part. The
            // piece closes at the start's caret yet bears the ends-inside bit, which speaks of the
            // right edge.
            if (s == Side::Inside && e == Side::Left) {
                if (!closeAt(startCaret.right, YJIRangeRectEndsInside, 0))
                    return false;
                continue;
            }
            // Coverage does not go on past this run's left edge, so the piece ends there. The code
            // falls through because the same run may open another piece further right.
            if (!closeAt(runLeft, 0, 0))
                return false;
        }
        if (covered) {
            openAt(runLeft, 0);
        } else if (s == Side::Left && e == Side::Inside) {
            if (!walk.report(runLeft, endCaret.right, YJIRangeRectEndsInside | startBits(runLeft), 0))
                return false;
        } else if (s == Side::Inside && e == Side::Left) {
            if (!walk.report(runLeft, startCaret.right, YJIRangeRectEndsInside | startBits(runLeft), 0))
                return false;
        } else if (s == Side::Inside && e == Side::Inside) {
            // Both ends lie in this run, and right to left the start's caret is the right one,
            // hence the smallest and largest x.
            if (!walk.report(smallest, largest, YJIRangeRectStartsInside | YJIRangeRectEndsInside, 0))
                return false;
        } else if (s == Side::Inside && e == Side::Right) {
            openAt(startCaret.left, YJIRangeRectStartsInside);
        } else if (s == Side::Right && e == Side::Inside) {
            openAt(endCaret.left, YJIRangeRectStartsInside);
        }
    }
    // A piece still open after the last run reaches the line's right edge, so it takes the line's
    // end bits and its trailing white space, which stays zero on the range's last line.
    if (open) {
        const unsigned endBits = walk.lineBits & (YJIRangeRectEndsInside | YJIRangeRectPastLineEnd);
        return closeAt(walk.width, endBits, walk.trailingWhitespace);
    }
    return true;
}

}  // namespace

void YJIEnumerateRangeRects(CTFrameRef frame, NSUInteger location, NSUInteger length, bool wholeLines,
                            YJIRangeRectCallback callback, void* context) {
    NSArray* lines = frame ? CTFrameGetLines(frame) : nullptr;
    if (!lines || !callback)
        return;
    const NSUInteger start = location, end = location + length;
    const NSUInteger first = lineHolding(lines, start);
    if (first == lines->count())
        return;
    std::vector<CGPoint> origins(lines->count());
    // A zero length asks for the origins of all lines, so the array must have room for each of
    // them.
    CTFrameGetLineOrigins(frame, CFRangeMake(0, 0), origins.data());
    for (NSUInteger l = first; l < lines->count(); ++l) {
        const NSUInteger ls = lineStart(lines, l), le = lineEnd(lines, l);
        if (ls > end)
            return;
        LineWalk walk{frameLineAt(lines, l), origins[l], 0, 0, 0, 0, 0, 0, callback, context};
        walk.width = CTLineGetTypographicBounds(walk.line, &walk.ascent, &walk.descent, &walk.leading);
        CGFloat left = 0;
        if (start > ls) {
            left = CTLineGetOffsetForStringIndex(walk.line, CFIndex(start), nullptr);
            walk.lineBits |= YJIRangeRectStartsInside;
        } else {
            walk.lineBits |= YJIRangeRectFromLineStart;
        }
        // The range's end is exclusive, so an end equal to the line's end finishes here and the
        // next line gets no empty piece.
        const bool lastLine = le >= end;
        CGFloat right = walk.width;
        if (lastLine) {
            right = CTLineGetOffsetForStringIndex(walk.line, CFIndex(end), nullptr);
            walk.lineBits |= YJIRangeRectEndsInside;
        } else {
            walk.lineBits |= YJIRangeRectPastLineEnd;
            walk.trailingWhitespace = CTLineGetTrailingWhitespaceWidth(walk.line);
        }
        if (l == first)
            walk.lineBits |= YJIRangeRectOnFirstLine;
        // A fully covered line has no gaps, so its runs need no walk. With wholeLines the walk is
        // also skipped when the end is held by another line than the start, or by none; an end
        // exactly on the next line's start counts as such.
        const bool wholeLine = (walk.lineBits & YJIRangeRectFromLineStart && walk.lineBits & YJIRangeRectPastLineEnd) ||
                               (wholeLines && lineHolding(lines, end) != first);
        bool goOn;
        if (wholeLine) {
            goOn = walk.callback(walk.origin.x + left, walk.origin.y, right - left, walk.trailingWhitespace, walk.ascent,
                                 walk.descent, walk.leading, walk.lineBits | YJIRangeRectFirstOfLine, context);
        } else {
            goOn = reportRunPieces(walk, start, end);
        }
        if (!goOn || lastLine)
            return;
    }
}

namespace {

// Returning false stops the walk, so the rectangle is written once at most. Its lower edge for
// baseline 100, descent 3 and leading 1 is 102.
bool keepFirstPiece(CGFloat x, CGFloat y, CGFloat width, CGFloat, CGFloat ascent, CGFloat descent, CGFloat leading,
                    unsigned, void* context) {
    *static_cast<CGRect*>(context) = CGRectMake(x, y + descent - leading, width, ascent);
    return false;
}

}  // namespace

CGRect YJIFirstRectForRangeInFrame(CTFrameRef frame, NSUInteger location, NSUInteger length) {
    CGRect rect = CGRectNull;
    YJIEnumerateRangeRects(frame, location, length, false, keepFirstPiece, &rect);
    return rect;
}

YJIRangeRectPathRecord YJIMakeRangeRectPathRecord(CGContextRef context, CGPoint origin, CGFloat leftLimit,
                                                  CGFloat rightLimit, bool joinLines) {
    // Comparisons with NaN are false, so nothing is joined to a line that was never recorded. The
    // null union likewise leaves the first rectangle as it is when the two are united.
    const CGFloat none = std::numeric_limits<CGFloat>::quiet_NaN();
    return {context, origin.x, origin.y, leftLimit, rightLimit, CGRectNull, none, none, none, none, none, none,
            nullptr, joinLines};
}

namespace {

// An edge and a length on device pixels: a length that is not a whole number of pixels is
// rounded, keeping its middle, and the edge goes to the centre of the pixel holding it.
void alignToPixels(CGFloat& edge, CGFloat& length, CGFloat scale, CGFloat translation) {
    // With scale 2 and no translation, edge 10.3 and length 30.2 are 20.6 and 60.4 pixels. The
    // length becomes 60 pixels, or 30; half of the lost 0.4 moves the edge to 20.8, whose pixel
    // has its centre at 20.5, so the edge ends as 10.25. The scale must not be zero.
    const CGFloat deviceEdge = translation + edge * scale;
    const CGFloat deviceLength = length * scale;
    CGFloat middle = deviceEdge;
    if (std::fabs(deviceLength - std::round(deviceLength)) > 0.001) {
        length = std::round(deviceLength) / scale;
        middle = deviceEdge + (deviceLength - std::round(deviceLength)) / 2;
    }
    const CGFloat centre = std::floor(middle) + 0.5;
    if (std::fabs(centre - deviceEdge) > 0.001)
        edge = (centre - translation) / scale;
}

}  // namespace

// Limits come first, then pixel alignment, then joining, so that joining works with the edges as
// they will be drawn. The result is always true: this callback never ends the walk.
bool YJIRangeRectPathCallback(CGFloat x, CGFloat y, CGFloat width, CGFloat trailingWhitespaceWidth, CGFloat ascent,
                              CGFloat descent, CGFloat, unsigned flags, void* context) {
    auto& record = *static_cast<YJIRangeRectPathRecord*>(context);
    CGFloat left = x + record.originX;
    const CGFloat base = y + record.originY;
    CGFloat bottom = base - descent;
    CGFloat height = ascent + descent;
    if (flags & (YJIRangeRectFromLineStart | YJIRangeRectPastLineEnd)) {
        const CGFloat pieceLeft = left;
        if (flags & YJIRangeRectFromLineStart)
            left = std::min(left, record.leftLimit);
        // Measured from the unstretched left edge, so widening to the left limit does not shift
        // the right one.
        CGFloat right = pieceLeft + width;
        // Only trailing white space may be cut, not text: a right edge at 200 with 80 of white
        // space becomes 160 for a limit of 160, but stops at 120 for a limit of 5.
        if (right > record.rightLimit && trailingWhitespaceWidth > 0)
            right = std::max(record.rightLimit, right - trailingWhitespaceWidth);
        else if (flags & YJIRangeRectPastLineEnd && record.rightLimit > right)
            right = record.rightLimit;
        width = right - left;
    }
    // Only the scales and translations count, each axis by itself. The record merely points to the
    // transform, which must outlive the walk.
    if (const CGAffineTransform* transform = record.alignmentTransform) {
        alignToPixels(left, width, transform->a, transform->tx);
        alignToPixels(bottom, height, transform->d, transform->ty);
    }
    if (record.joinLines) {
        const bool onFirstLine = flags & YJIRangeRectOnFirstLine;
        // The current line's bounds must move to the previous ones before they are overwritten.
        if (flags & YJIRangeRectFirstOfLine) {
            if (!onFirstLine) {
                record.previousBottom = record.lineBottom;
                record.previousLeft = record.lineLeft;
                record.previousRight = record.lineRight;
            }
            record.lineBottom = bottom;
            record.lineLeft = left;
            record.lineRight = left + width;
        } else {
            record.lineBottom = std::min(record.lineBottom, bottom);
            record.lineLeft = std::max(record.lineLeft, left);
            record.lineRight = std::min(record.lineRight, left + width);
        }
        // With y up, a greater height moves only the top. A bottom at 34 below a previous bottom
        // of 48 needs 14, so a height of 10 grows to 14, while a taller rectangle is kept. Lines
        // with no horizontal stretch in common are not joined.
        if (!onFirstLine && record.previousRight > left && record.previousLeft < left + width)
            height = std::max(height, record.previousBottom - bottom);
    }
    const CGRect rect = CGRectMake(left, bottom, width, height);
    record.unionRect = CGRectUnion(record.unionRect, rect);
    // This only extends the context's current path; painting it is left to the caller.
    if (record.context)
        CGContextAddRect(record.context, rect);
    return true;
}
