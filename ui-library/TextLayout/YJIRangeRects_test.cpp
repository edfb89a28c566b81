/*
 * Checks the line lookups, the walk over a range and the path callback against real layouts, for
 * the most part one text of three lines. A collecting callback turns the walk into a list of
 * pieces. The tests compare these with offsets asked of Core Text, or feed them by hand to the
 * path callback with small made-up ascents and descents, so that expected text positions follow
 * from the font instead of being written down.
 */
#include "ui-library/TextLayout/YJIRangeRects.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui-library/TextLayout/YJITextLayout.h"
#include "ui-library/TextLayout/YJITextLayoutTestSupport.h"

namespace {

using namespace yji_test;

// What the tests compare of a piece; ascent, descent and leading are dropped.
struct Piece {
    CGFloat x, y, width, trailing;
    unsigned flags;
};

// Returns true so that the walk runs to its end, keeping the pieces in the order they were
// reported. The context has to be a vector of Piece.
bool collect(CGFloat x, CGFloat y, CGFloat width, CGFloat trailing, CGFloat, CGFloat, CGFloat, unsigned flags,
             void* context) {
    static_cast<std::vector<Piece>*>(context)->push_back({x, y, width, trailing, flags});
    return true;
}

// An empty list means that the callback was never called.
std::vector<Piece> pieces(CTFrame* frame, NSUInteger location, NSUInteger length, bool wholeLines = false) {
    std::vector<Piece> found;
    YJIEnumerateRangeRects(frame, location, length, wholeLines, collect, &found);
    return found;
}

// Three lines of 12-point text, broken where the newlines are: "first line\n" (0-11),
// "second line\n" (11-23), "third" (23-28), then the layout's own newline.
Ref<YJITextLayout> threeLines() {
    // The layout's own newline takes index 28, so the last line spans 23-29 and 29 is the first
    // index beyond the text.
    return YJITextLayout::initWithAttributedString_constraints(plain(u"first line\nsecond line\nthird").get(),
                                                               CGSizeMake(400, 0));
}

// Index 11 is where the first two lines meet, so the direction decides between them; at index 0
// there is no earlier line and both directions agree.
TEST(YJIRangeRects, LineLookupPlacesTheIndex) {
    Ref<YJITextLayout> layout = threeLines();
    NSArray* lines = CTFrameGetLines(layout->frame());
    ASSERT_EQ(lines->count(), 3u);
    // The used index differs from the given one where the lookup moved it: 40 looking backward
    // becomes 29, the last line's end. Looking forward, 40 finds no line and the index comes back
    // as 0.
    const struct {
        NSUInteger index;
        bool backward;
        int32_t line;
        uint32_t used;
        int8_t placement;
    } cases[] = {
        {3, false, 0, 3, YJILinePlacementInside},
        {0, false, 0, 0, YJILinePlacementLineStart},
        {0, true, 0, 0, YJILinePlacementLineStart},
        {11, false, 1, 11, YJILinePlacementLineStart},
        {11, true, 0, 11, YJILinePlacementPreviousLineEnd},
        {28, false, 2, 28, YJILinePlacementInside},
        {40, true, 2, 29, YJILinePlacementPastLastLine},
        {40, false, -1, 0, YJILinePlacementInside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << (c.backward ? " backward" : ""));
        YJILineLookup found = YJIFindLineContainingIndex(lines, c.index, c.backward);
        EXPECT_EQ(found.lineIndex, c.line);
        // The line has to be the very object in the array, and null goes with index -1.
        EXPECT_EQ(found.line, c.line < 0 ? nullptr : lines->objectAtIndex(NSUInteger(c.line)));
        EXPECT_EQ(found.index, c.used);
        EXPECT_EQ(found.placement, c.placement);
    }
    // A backward search normally falls back on the last line, but an empty array has none to
    // offer.
    EXPECT_EQ(YJIFindLineContainingIndex(NSArray::array().get(), 0, true).lineIndex, -1);
}

TEST(YJIRangeRects, LineRangesCountTheLinesARangeTouches) {
    Ref<YJITextLayout> layout = threeLines();
    const struct {
        NSRange range;
        NSRange lines;
    } cases[] = {
        {{2, 3}, {0, 1}}, {{2, 9}, {0, 2}}, {{2, 20}, {0, 2}}, {{2, 22}, {0, 3}},
        {{12, 100}, {1, 2}}, {{28, 0}, {2, 1}}, {{29, 0}, {3, 0}},
    };
    for (const auto& c : cases) {
        NSRange lines = YJILineRangeForStringRange(layout->frame(), c.range);
        EXPECT_EQ(lines.location, c.lines.location) << c.range.location << "+" << c.range.length;
        EXPECT_EQ(lines.length, c.lines.length) << c.range.location << "+" << c.range.length;
    }
}

TEST(YJIRangeRects, ASelectionOverThreeLinesPaintsThreeJoinedRectanglesToTheLimits) {
    Ref<YJITextLayout> layout = threeLines();
    CTFrame* frame = layout->frame();
    // Covers 3 to 26: the first line from inside, the second line whole, the third up to inside
    // its word. That gives each of the three pieces a different set of start and end bits.
    std::vector<Piece> found = pieces(frame, 3, 23);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].flags, unsigned(YJIRangeRectStartsInside | YJIRangeRectPastLineEnd | YJIRangeRectFirstOfLine |
                                       YJIRangeRectOnFirstLine));
    EXPECT_EQ(found[1].flags, unsigned(YJIRangeRectFromLineStart | YJIRangeRectPastLineEnd | YJIRangeRectFirstOfLine));
    EXPECT_EQ(found[2].flags, unsigned(YJIRangeRectFromLineStart | YJIRangeRectEndsInside | YJIRangeRectFirstOfLine));

    // Each rectangle on its own: the record goes on from piece to piece, its union started afresh.
    // Rectangles lower than the line spacing, so that joining shows.
    YJIRangeRectPathRecord record = YJIMakeRangeRectPathRecord(nullptr, CGPointMake(10, 0), 5, 300, true);
    std::vector<CGRect> rects;
    for (const Piece& piece : found) {
        YJIRangeRectPathRecord single = record;
        single.unionRect = CGRectNull;
        YJIRangeRectPathCallback(piece.x, piece.y, piece.width, piece.trailing, 8, 2, 0, piece.flags, &single);
        rects.push_back(single.unionRect);
        // Storing the copy back hands the line bounds on to the next piece, which needs them to
        // reach the line above.
        record = single;
    }
    // The walk knows nothing of the record's origin, so its 10 is added here by hand.
    const CGFloat startX = 10 + CTLineGetOffsetForStringIndex(
                                    static_cast<CTLine*>(CTFrameGetLines(frame)->objectAtIndex(0)), 3, nullptr);
    EXPECT_NEAR(rects[0].origin.x, startX, 1e-9);
    EXPECT_NEAR(CGRectGetMaxX(rects[0]), 300, 1e-9) << "to the right limit";
    EXPECT_NEAR(rects[1].origin.x, 5, 1e-9);
    EXPECT_NEAR(CGRectGetMaxX(rects[1]), 300, 1e-9);
    EXPECT_NEAR(rects[2].origin.x, 5, 1e-9) << "from the left limit";
    // The last line is stretched to the left only. The range ends inside it, so the right edge
    // stays at the caret of 26, the exclusive end of 3 + 23.
    EXPECT_NEAR(CGRectGetMaxX(rects[2]),
                10 + CTLineGetOffsetForStringIndex(static_cast<CTLine*>(CTFrameGetLines(frame)->objectAtIndex(2)), 26,
                                                   nullptr),
                1e-9);
    // With y up, the top of each rectangle has to meet the bottom of the one before. Starts at 1
    // because the first line has nothing above it to join.
    for (size_t i = 1; i < 3; ++i)
        EXPECT_NEAR(CGRectGetMaxY(rects[i]), rects[i - 1].origin.y, 1e-9) << "line " << i << " reaches the one above";
}

// The end 11 is also the start of the second line. The walk treats it as exclusive and finishes on
// the first line, unlike the line range lookup, which would count two lines.
TEST(YJIRangeRects, ARangeEndingAtALinesEndStaysOnThatLine) {
    Ref<YJITextLayout> layout = threeLines();
    std::vector<Piece> found = pieces(layout->frame(), 0, 11);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].flags & YJIRangeRectEndsInside);
    EXPECT_FALSE(found[0].flags & YJIRangeRectPastLineEnd);
    EXPECT_TRUE(pieces(layout->frame(), 40, 2).empty()) << "outside every line";
    EXPECT_TRUE(pieces(nullptr, 0, 2).empty());
    // The callback is never run for a location in no line, so the rectangle keeps its initial null
    // value.
    EXPECT_TRUE(CGRectIsNull(YJIFirstRectForRangeInFrame(layout->frame(), 40, 1)));
}

TEST(YJIRangeRects, TheWalkStopsWhenTheCallbackSaysSo) {
    Ref<YJITextLayout> layout = threeLines();
    int calls = 0;
    // The range touches all three lines, so a count of two shows that the third was not visited
    // after the callback returned false on its second call.
    YJIEnumerateRangeRects(
        layout->frame(), 0, 28, false,
        [](CGFloat, CGFloat, CGFloat, CGFloat, CGFloat, CGFloat, CGFloat, unsigned, void* count) {
            return ++*static_cast<int*>(count) < 2;
        },
        &calls);
    EXPECT_EQ(calls, 2);
    const CGRect first = YJIFirstRectForRangeInFrame(layout->frame(), 14, 20);
    std::vector<Piece> found = pieces(layout->frame(), 14, 20);
    CGFloat ascent = 0, descent = 0, leading = 0;
    CTLineGetTypographicBounds(static_cast<CTLine*>(CTFrameGetLines(layout->frame())->objectAtIndex(1)), &ascent,
                               &descent, &leading);
    EXPECT_EQ(first.origin.x, found[0].x);
    EXPECT_EQ(first.size.width, found[0].width);
    EXPECT_EQ(first.origin.y, found[0].y + descent - leading);
    EXPECT_EQ(first.size.height, ascent);
    EXPECT_TRUE(CGRectEqualToRect(layout->firstRectForRange(NSMakeRange(14, 20)), first));
}

// The newline is part of the white space at the line's end, and the range goes on past it, so the
// first piece covers the whole line and carries a trailing width.
TEST(YJIRangeRects, TrailingSpacesOverflowingTheLimitAreCutBackToIt) {
    Ref<YJITextLayout> layout = YJITextLayout::initWithAttributedString_constraints(
        plain(u"wide words                                    \nnext").get(), CGSizeMake(1000, 0));
    std::vector<Piece> found = pieces(layout->frame(), 0, 50);
    ASSERT_GE(found.size(), 1u);
    // Without a real trailing width the cut would not be exercised, and the limit below would
    // coincide with the piece's right edge.
    ASSERT_GT(found[0].trailing, 20);
    // Puts the limit halfway into the white space, so cutting back to it removes spaces only.
    const CGFloat limit = found[0].x + found[0].width - found[0].trailing / 2;
    YJIRangeRectPathRecord record = YJIMakeRangeRectPathRecord(nullptr, CGPointZero, 0, limit, false);
    YJIRangeRectPathCallback(found[0].x, found[0].y, found[0].width, found[0].trailing, 10, 3, 0, found[0].flags, &record);
    EXPECT_NEAR(CGRectGetMaxX(record.unionRect), limit, 1e-9);
    // Past the trailing white space the limit is not reached back to.
    record = YJIMakeRangeRectPathRecord(nullptr, CGPointZero, 0, found[0].x + 5, false);
    YJIRangeRectPathCallback(found[0].x, found[0].y, found[0].width, found[0].trailing, 10, 3, 0, found[0].flags, &record);
    // The limit now lies only 5 points from the left, within the words, so the edge stops where
    // the trailing white space begins.
    EXPECT_NEAR(CGRectGetMaxX(record.unionRect), found[0].x + found[0].width - found[0].trailing, 1e-9);
}

TEST(YJIRangeRects, EdgesAlignToDevicePixelCentres) {
    const CGAffineTransform scale2 = CGAffineTransformMakeScale(2, 2);
    YJIRangeRectPathRecord record = YJIMakeRangeRectPathRecord(nullptr, CGPointZero, 0, 1000, false);
    // The record keeps only the address, so the transform must stay alive through the call.
    record.alignmentTransform = &scale2;
    // Both edges are marked as range ends, which keeps the limits out of play. The width of 60.4
    // pixels becomes 60, and the left edge goes from 20.6 to 20.5 pixels; the height of 26.3
    // pixels becomes 26, and the bottom goes from 34 to 34.5.
    YJIRangeRectPathCallback(10.3, 20.1, 30.2, 0, 10.05, 3.1, 0, YJIRangeRectStartsInside | YJIRangeRectEndsInside,
                             &record);
    const CGRect rect = record.unionRect;
    // Sizes become whole device pixels; edges stand on pixel centres.
    EXPECT_NEAR(rect.size.width * 2, std::round(rect.size.width * 2), 1e-9);
    // Multiplying by the scale of 2 turns points into device pixels, where a whole length and an
    // edge fraction of one half are expected.
    EXPECT_NEAR(rect.size.height * 2, std::round(rect.size.height * 2), 1e-9);
    EXPECT_NEAR(rect.origin.x * 2 - std::floor(rect.origin.x * 2), 0.5, 1e-9);
    EXPECT_NEAR(rect.origin.y * 2 - std::floor(rect.origin.y * 2), 0.5, 1e-9);
}

TEST(YJIRangeRects, MixedDirectionsGiveOnePiecePerVisuallyContiguousStretch) {
    // "abc " left to right, then a right-to-left word, then " def".
    const std::u16string characters = u"abc \u05D0\u05D1\u05D2\u05D3 def";
    Ref<YJITextLayout> layout = YJITextLayout::initWithAttributedString_constraints(plain(characters, 20).get(),
                                                                                    CGSizeMake(1000, 0));
    CTLine* line = static_cast<CTLine*>(CTFrameGetLines(layout->frame())->objectAtIndex(0));
    // From inside "abc" to inside the Hebrew word: "bc " and, apart from it, the selected first two
    // Hebrew letters at the word's right end, next to " def".
    std::vector<Piece> found = pieces(layout->frame(), 1, 5);
    // The range is 1 to 6. The first run opens a piece at index 1; the Hebrew run, over 4-8,
    // closes it at its left edge and opens another at the caret of index 6; the run after it is
    // not covered and closes that one.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NEAR(found[0].x, CTLineGetOffsetForStringIndex(line, 1, nullptr), 1e-9);
    EXPECT_TRUE(found[0].flags & YJIRangeRectFirstOfLine);
    EXPECT_FALSE(found[1].flags & YJIRangeRectFirstOfLine);
    // The starts-inside bit speaks of the visual left edge, which here is the range's end at index
    // 6. The right edge is where the next run begins, not a range end, so the ends-inside bit is
    // missing.
    EXPECT_EQ(found[1].flags, unsigned(YJIRangeRectStartsInside | YJIRangeRectOnFirstLine));
    // The gap is the width of the two Hebrew letters outside the range, which stand at the left of
    // the word.
    EXPECT_GT(found[1].x, found[0].x + found[0].width + 1) << "apart from the first piece";
    // Index 8 is where the word ends in the text and " def" begins, so its caret marks the word's
    // right side.
    EXPECT_NEAR(found[1].x + found[1].width, CTLineGetOffsetForStringIndex(line, 8, nullptr), 1.0);
    // With whole lines asked for, a range within one line is still cut; one over two lines is not.
    EXPECT_EQ(pieces(layout->frame(), 1, 5, true).size(), 2u);
}

}  // namespace
