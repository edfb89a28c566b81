/*
 * Checks how an editable frame answers text input questions: moving a position, finding lines, hit
 * testing, caret rectangles and line boundaries from the tokenizer. Each test gives the frame its
 * text, lets it lay out, then asks with positions built from plain indexes. Expected numbers are
 * UTF-16 offsets into the text, with -1 standing for a null answer. Where it can, a test compares
 * an answer with another caret of the same layout, so that few results hang on exact glyph widths.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/CoreText/CoreText.h"
#include "ui-library/EditableFrame/YJIEditableFrame.h"
#include "ui-library/EditableFrame/YJITextInputStringTokenizer.h"
#include "ui-library/TextLayout/YJITextLayoutTestSupport.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

using yji_test::plain;

Ref<YJEFTextPosition> at(NSUInteger index, int32_t affinity = 0) {
    Ref<YJEFTextPosition> position = YJEFTextPosition::initWithIndex(uint32_t(index));
    position->setAffinity(affinity);
    return position;
}

// Folds a null position into -1, so that a table of cases can hold "no position" in the same
// column as real offsets.
NSInteger indexOf(UITextPosition* position) { return position ? position->offset() : -1; }

class YJIEditableFrameTextInput : public vorn_test::ToolkitFixture {
protected:
    YJIEditableFrameTextInput() {
        frame = make<YJIEditableFrame>(CGRectMake(0, 0, 300, 400));
        window->addSubview(frame.get());
    }
    // Lays out at once, because the caret and hit-test questions that follow are about the
    // laid-out lines of this text.
    void show(const std::u16string& text, CTTextAlignment alignment = kCTTextAlignmentNatural, CGFloat size = 12) {
        frame->setAttributedText(plain(text, size, alignment).get());
        frame->layoutIfNeeded();
    }
    Ref<UITextPosition> move(NSUInteger index, UITextDirection direction, NSInteger offset = 1, int32_t affinity = 0) {
        return frame->positionFromPosition_inDirection_offset(at(index, affinity).get(), direction, offset);
    }
    // The middle of the caret before the character, in the view's coordinates.
    CGPoint caretMiddle(NSUInteger index) {
        // The x is the caret's left edge; just the y is taken from the middle of the rectangle.
        const CGRect caret = frame->caretRectForPosition(at(index).get());
        return CGPointMake(caret.origin.x, CGRectGetMidY(caret));
    }
    Ref<YJIEditableFrame> frame;
};

TEST_F(YJIEditableFrameTextInput, StorageMovesStopAtTheEndAndNotBeforeTheStart) {
    show(u"0123456789");
    Ref<YJEFTextPosition> two = at(2);
    // A move by nothing hands back the very object passed in, so pointers are compared here, not
    // offsets.
    EXPECT_EQ(frame->positionFromPosition_inDirection_offset(two.get(), UITextStorageDirectionForward, 0).get(),
              two.get());
    // Running off the start gives null while running off the end clips: 2 - 3 is below 0 and
    // answers null, but 8 + 5 = 13 answers 10, the text's length. A negative offset reverses the
    // direction, so forward by -9 from 8 also falls off the start. The stale 30 is first cut to
    // 10, then moved back to 9.
    const struct {
        NSUInteger from;
        UITextDirection direction;
        NSInteger offset;
        NSInteger expected;
    } cases[] = {
        {2, UITextStorageDirectionBackward, 3, -1},
        {2, UITextStorageDirectionBackward, 2, 0},
        {8, UITextStorageDirectionForward, 5, 10},
        {8, UITextStorageDirectionForward, -9, -1},
        {30, UITextStorageDirectionBackward, 1, 9},  // a stale position past the end is clipped first
    };
    for (const auto& c : cases)
        EXPECT_EQ(indexOf(move(c.from, c.direction, c.offset).get()), c.expected) << c.from << " by " << c.offset;
}

// The first line holds indexes 0 to 21 with its newline at 22, "ab" is at 23 and 24 with its
// newline at 25, and the third line starts at 26.
TEST_F(YJIEditableFrameTextInput, VerticalMovesKeepTheCaretsXAndStopAtTheEdges) {
    // A centred short line between two longer ones.
    show(u"a long first line here\nab\na long third line here", kCTTextAlignmentCenter);
    EXPECT_FALSE(move(2, UITextLayoutDirectionUp)) << "above the first line";
    EXPECT_FALSE(move(30, UITextLayoutDirectionDown)) << "below the last line";
    Ref<UITextPosition> up = move(24, UITextLayoutDirectionUp);  // between "a" and "b"
    ASSERT_TRUE(up);
    // The caret can stand only between glyphs, so the x is matched within 4 points, not exactly.
    EXPECT_NEAR(frame->caretRectForPosition(up.get()).origin.x, caretMiddle(24).x, 4)
        << "the caret keeps its place on screen, not its offset in the line";
    // Index 24 is one character into its line. Keeping that offset would answer 1; keeping the x
    // of the centred line lands well inside the long line above.
    EXPECT_GT(indexOf(up.get()), 5);
    // From the end of a long line down to the short one: past its end, before its newline.
    Ref<UITextPosition> down = move(21, UITextLayoutDirectionDown);
    EXPECT_EQ(indexOf(down.get()), 25);
    // The position leans back to the "b" before it, unlike the affinity of 0 that `at` gives by
    // default.
    EXPECT_EQ(cast<YJEFTextPosition>(down.get())->affinity(), UITextStorageDirectionBackward);
}

// Indexes here: "ab " is 0 to 2, the Hebrew word 3 to 5, " cd" 6 to 8, the newline 9 and "xy" 10
// and 11. The Hebrew letters are drawn from right to left, so a smaller index within the word
// stands further right.
TEST_F(YJIEditableFrameTextInput, HorizontalMovesStepVisuallyAndPassToTheNextLineLogically) {
    // "ab " then a right-to-left word, then " cd".
    show(u"ab \u05D0\u05D1\u05D2 cd\nxy");
    const struct {
        NSUInteger from;
        UITextDirection direction;
        NSInteger expected;
    } cases[] = {
        {1, UITextLayoutDirectionRight, 2},
        {5, UITextLayoutDirectionRight, 4},  // within the right-to-left word: logically back
        {4, UITextLayoutDirectionLeft, 5},
        // Before the word's first letter the caret stands at its right edge: right goes past it.
        {3, UITextLayoutDirectionRight, 6},
        {6, UITextLayoutDirectionLeft, 3},
        {9, UITextLayoutDirectionRight, 10},  // from before the newline to the next line
        {10, UITextLayoutDirectionLeft, 9},
        {0, UITextLayoutDirectionLeft, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(indexOf(move(c.from, c.direction).get()), c.expected) << c.from << " " << c.direction;
    // Inside runs the caret moves the way the arrow points on screen.
    for (NSUInteger from : {0u, 1u, 4u, 5u, 7u}) {
        Ref<UITextPosition> right = move(from, UITextLayoutDirectionRight);
        ASSERT_TRUE(right) << from;
        EXPECT_GT(frame->caretRectForPosition(right.get()).origin.x, frame->caretRectForPosition(at(from).get()).origin.x)
            << from;
    }
}

// The first line is 0 to 10 including its newline, and "second" is 11 to 16, which makes the text
// 17 long.
TEST_F(YJIEditableFrameTextInput, FarthestPositionsAndLineRanges) {
    show(u"first line\nsecond");
    Ref<YJEFTextRange> all = YJEFTextRange::initWithRange_generation(NSMakeRange(0, 17), frame->generation());
    // Along the storage the answer is the range's own start or end object, hence the pointer
    // comparison.
    EXPECT_EQ(frame->positionWithinRange_farthestInDirection(all.get(), UITextStorageDirectionBackward).get(),
              all->start());
    EXPECT_EQ(frame->positionWithinRange_farthestInDirection(all.get(), UITextStorageDirectionForward).get(), all->end());
    Ref<YJEFTextRange> line = frame->rangeOfLineContainingPosition(at(3).get());
    ASSERT_TRUE(line);
    // The length 11 counts the newline, which belongs to the line it ends.
    EXPECT_EQ(line->range(), NSMakeRange(0, 11));
    EXPECT_EQ(indexOf(frame->positionWithinRange_farthestInDirection(line.get(), UITextLayoutDirectionLeft).get()), 0);
    EXPECT_EQ(frame->positionWithinRange_farthestInDirection(line.get(), UITextLayoutDirectionLeft).get(), line->start());
    // The bound is loose on purpose of layout: 9 is the last visible letter, so stopping before or
    // after the newline passes too.
    EXPECT_GE(indexOf(frame->positionWithinRange_farthestInDirection(line.get(), UITextLayoutDirectionRight).get()), 9);
    // Index 17 lies past the last character, yet it still belongs to the last line and does not
    // come back null.
    EXPECT_EQ(frame->rangeOfLineContainingPosition(at(17).get())->range(), NSMakeRange(11, 6));

    // Unsupported directions answer null and write to standard error. The capture has to be ended
    // by the matching get call before the log can be checked.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(frame->positionWithinRange_farthestInDirection(line.get(), UITextLayoutDirectionUp));
    EXPECT_FALSE(frame->positionWithinRange_farthestInDirection(line.get(), UITextLayoutDirectionDown));
    EXPECT_FALSE(frame->positionWithinRange_farthestInDirection(line.get(), 7));
    const std::string logged = testing::internal::GetCapturedStderr();
    // Each name carries its newline, so the match also proves that nothing follows the name in the
    // message. A value that is no known direction, such as 7, is printed as a number in angle
    // brackets.
    for (const char* name : {"Up\n", "Down\n", "<7>\n"})
        EXPECT_NE(logged.find(std::string("Unimplemented movement direction ") + name), std::string::npos) << logged;
}

TEST_F(YJIEditableFrameTextInput, HitTestsFollowTheTappedGlyphAndNewlineRules) {
    show(u"WWW\nsecond line", kCTTextAlignmentNatural, 24);
    const CGRect firstW = frame->caretRectForPosition(at(0).get());
    const CGFloat wRight = frame->caretRectForPosition(at(1).get()).origin.x;
    // Two points left of the caret after the first W: still on that W, but closer to gap 1 than to
    // gap 0. The same point therefore gives 1 for a caret and 0 for the tapped glyph.
    const CGPoint rightHalf = CGPointMake(wRight - 2, CGRectGetMidY(firstW));
    EXPECT_EQ(indexOf(frame->closestPositionToPoint(rightHalf).get()), 1) << "the nearer caret gap";
    // Starts as true so that the check below proves the call wrote false into it.
    bool beyond = true;
    EXPECT_EQ(indexOf(frame->_closestPositionToPoint_withinRange_lookingForTappedGlyph_wasBeyondLineBounds(
                           rightHalf, nullptr, true, &beyond)
                          .get()),
              0)
        << "the glyph tapped";
    EXPECT_FALSE(beyond);
    // Index 4 would already be the start of the second line, so the caret has to stay at 3 to
    // remain on the tapped line.
    EXPECT_EQ(indexOf(frame->closestPositionToPoint(CGPointMake(250, CGRectGetMidY(firstW))).get()), 3)
        << "past the end of a line that ends in a newline: before the newline";
    // The x of 1 is near the left edge, but below the text it does not count: the answer is 15,
    // the end of the text.
    EXPECT_EQ(indexOf(frame->closestPositionToPoint(CGPointMake(1, 390)).get()), 15) << "below the last line";
    // Above the text the x does count, and the point is treated as if it were on the first line.
    EXPECT_EQ(indexOf(frame->closestPositionToPoint(CGPointMake(wRight + 1, -30)).get()), 1) << "above the first line";
}

// Lengths are in UTF-16 units: a flag is two surrogate pairs, so 4, and the joined sequence is 2 +
// 1 + 2 = 5. The "a" and "b" around each character would show a range that reaches too far on
// either side.
TEST_F(YJIEditableFrameTextInput, CharacterRangesAtPointsAreWholeCharacters) {
    const struct {
        const char* name;
        std::u16string text;
        NSRange expected;
    } cases[] = {
        {"surrogate pair", u"a\U0001F600b", NSMakeRange(1, 2)},
        {"emoji with modifier", u"a\U0001F44D\U0001F3FDb", NSMakeRange(1, 4)},
        {"ZWJ sequence", u"a\U0001F469\u200D\U0001F4BBb", NSMakeRange(1, 5)},
        {"flag", u"a\U0001F1EB\U0001F1F7b", NSMakeRange(1, 4)},
        {"combining marks", u"ae\u0301\u0323b", NSMakeRange(1, 3)},
        {"Hangul jamo", u"a\u1100\u1161\u11A8b", NSMakeRange(1, 3)},
    };
    for (const auto& c : cases) {
        show(c.text, kCTTextAlignmentNatural, 24);
        const CGRect before = frame->caretRectForPosition(at(1).get());
        const CGRect after = frame->caretRectForPosition(at(c.expected.location + c.expected.length).get());
        // One point left of the middle between the carets on both sides of the character, so the
        // point falls inside its glyph.
        const CGPoint inside = CGPointMake((before.origin.x + after.origin.x) / 2 - 1, CGRectGetMidY(before));
        Ref<YJEFTextRange> range = frame->characterRangeAtPoint(inside);
        ASSERT_TRUE(range) << c.name;
        EXPECT_EQ(range->range(), c.expected) << c.name;
    }
    show(u"ab");
    EXPECT_FALSE(frame->characterRangeAtPoint(CGPointMake(1, 390))) << "no character at the end of the text";
    // The answer is an empty array, not null, even for a range that covers both letters.
    EXPECT_EQ(frame->selectionRectsForRange(YJEFTextRange::initWithRange_generation(NSMakeRange(0, 2), 1).get())->count(),
              0u);
}

// With a layout width of 200, left, centre and right put the caret at 0, 100 and 200.
TEST_F(YJIEditableFrameTextInput, CaretOfAnEmptyTextStandsWhereItsParagraphBegins) {
    frame->setTextLayoutSize(CGSizeMake(200, 0));
    const struct {
        CTTextAlignment alignment;
        CGFloat x;
    } cases[] = {{kCTTextAlignmentLeft, 0}, {kCTTextAlignmentCenter, 100}, {kCTTextAlignmentRight, 200}};
    for (const auto& c : cases) {
        frame->setAttributedText(nullptr);
        // The setting holds just a pointer to the alignment, which has to stay alive until the
        // paragraph style has been created from it.
        CTParagraphStyleSetting setting{kCTParagraphStyleSpecifierAlignment, sizeof c.alignment, &c.alignment};
        // An empty text has no character to carry a paragraph style, so the typing attributes
        // supply the alignment.
        frame->setTypingAttributes(
            yji_test::attributes({{kCTParagraphStyleAttributeName, CTParagraphStyleCreate(&setting, 1).get()}}).get());
        frame->layoutIfNeeded();
        EXPECT_NEAR(frame->caretRectForPosition(at(0).get()).origin.x, c.x, 0.5) << int(c.alignment);
    }
}

TEST_F(YJIEditableFrameTextInput, TheTokenizerAnswersLinesFromTheLayout) {
    // Set before the text is shown, so that the layout made there already wraps at 60 points.
    frame->setTextLayoutSize(CGSizeMake(60, 0));
    show(u"one two three four");
    auto* tokenizer = cast<YJITextInputStringTokenizer>(frame->tokenizer());
    ASSERT_TRUE(tokenizer);
    Ref<YJEFTextRange> line = frame->rangeOfLineContainingPosition(at(9).get());
    ASSERT_TRUE(line);
    // On an unwrapped line the start would be 0, and the checks below could not tell a line of the
    // layout from the whole paragraph.
    ASSERT_GT(line->start()->index(), 0u) << "the text wraps";
    // Start and end are read from the layout and not written as numbers, because where the text
    // wraps depends on the font.
    const NSInteger start = line->start()->index(), end = line->end()->index();
    // For the line unit, up leads to the start of the line that holds the position and down to its
    // end.
    EXPECT_EQ(indexOf(tokenizer->positionFromPosition_toBoundary_inDirection(at(9).get(), UITextGranularityLine,
                                                                               UITextLayoutDirectionUp)
                          .get()),
              start);
    EXPECT_EQ(indexOf(tokenizer->positionFromPosition_toBoundary_inDirection(at(9).get(), UITextGranularityLine,
                                                                               UITextLayoutDirectionDown)
                          .get()),
              end);
    EXPECT_TRUE(tokenizer->isPosition_atBoundary_inDirection(at(NSUInteger(start)).get(), UITextGranularityLine,
                                                             UITextStorageDirectionBackward));
    EXPECT_FALSE(tokenizer->isPosition_atBoundary_inDirection(at(9).get(), UITextGranularityLine,
                                                              UITextStorageDirectionBackward));
    // Other units are the platform's: words by ICU.
    Ref<UITextRange> word = tokenizer->rangeEnclosingPosition_withGranularity_inDirection(
        at(5).get(), UITextGranularityWord, UITextStorageDirectionForward);
    ASSERT_TRUE(word);
    // Index 5 is the "w" of "two", which covers 4 to 6; the end, 7, is exclusive.
    EXPECT_EQ(word->start()->offset(), 4);
    EXPECT_EQ(word->end()->offset(), 7);
}

}  // namespace
