/*
 * Lays out short strings through the public functions and checks the lines, runs and run delegates
 * that come out. Expected values mostly come from the font or from a second line instead of fixed
 * numbers, so few checks depend on exact glyph widths, but several count on one glyph for each
 * character. No state is shared between tests.
 */
#include <gtest/gtest.h>

#include "platform/CoreGraphics/CGColor.h"
#include "platform/CoreText/CoreText.h"
#include "platform/Foundation/NSNumber.h"

namespace {

Ref<CTFont> lineFont(CGFloat size = 20) { return CTFontCreateWithName(NS("Helvetica"), size, nullptr); }

Ref<NSAttributedString> text(const std::u16string& characters, CTFont* font) {
    return make<NSAttributedString>(NSString::stringWithUTF16(characters).get(),
                                    NSDictionary::dictionaryWithObject_forKey(font, kCTFontAttributeName).get());
}

// The pointers are borrowed from the line's array of runs and hold only as long as the line does,
// so callers keep the line in a variable of its own.
std::vector<CTRun*> runsOf(CTLine* line) {
    std::vector<CTRun*> runs;
    NSArray* all = CTLineGetGlyphRuns(line);
    for (NSUInteger i = 0; i < all->count(); ++i)
        runs.push_back(static_cast<CTRun*>(all->objectAtIndex(i)));
    return runs;
}

TEST(CTLine, RunsFollowAttributeChangesAndCoverTheText) {
    Ref<CTFont> font = lineFont();
    Ref<NSMutableAttributedString> string = make<NSMutableAttributedString>(text(u"plain bold plain", font.get()).get());
    Ref<CTFont> bold = CTFontCreateWithName(NS("Helvetica-Bold"), 20, nullptr);
    string->setAttributes_range(NSDictionary::dictionaryWithObject_forKey(bold.get(), kCTFontAttributeName).get(),
                                NSMakeRange(6, 4));
    Ref<CTLine> line = CTLineCreateWithAttributedString(string.get());
    std::vector<CTRun*> runs = runsOf(line.get());
    ASSERT_EQ(runs.size(), 3u);
    // Bold is set on units 6 to 9 only, so the space on each side stays with its plain run, and 6,
    // 4 and 6 units make up the 16 of the line.
    EXPECT_EQ(CTRunGetStringRange(runs[0]), CFRangeMake(0, 6));
    EXPECT_EQ(CTRunGetStringRange(runs[1]), CFRangeMake(6, 4));
    EXPECT_EQ(CTRunGetStringRange(runs[2]), CFRangeMake(10, 6));
    EXPECT_EQ(CTRunGetAttributes(runs[1])->objectForKey(kCTFontAttributeName), bold.get());
    EXPECT_EQ(CTLineGetStringRange(line.get()), CFRangeMake(0, 16));
    EXPECT_EQ(CTLineGetGlyphCount(line.get()), 16);

    // Positions run on from run to run; the width is their advances together.
    CGFloat pen = 0, ascent, descent, leading;
    for (CTRun* run : runs) {
        for (CFIndex i = 0; i < CTRunGetGlyphCount(run); ++i) {
            EXPECT_NEAR(CTRunGetPositionsPtr(run)[i].x, pen, 1e-9);
            pen += CTRunGetAdvancesPtr(run)[i].width;
        }
    }
    EXPECT_NEAR(CTLineGetTypographicBounds(line.get(), &ascent, &descent, &leading), pen, 1e-9);
    // A line takes the largest ascent and descent among its runs, so comparing with the plain font
    // alone also expects the bold face to reach no higher and no lower.
    EXPECT_NEAR(ascent, CTFontGetAscent(font.get()), 1e-9);
    EXPECT_NEAR(descent, CTFontGetDescent(font.get()), 1e-9);
}

TEST(CTLine, ARunInAFallbackFaceNamesTheFontItIsDrawnWith) {
    Ref<CTFont> font = lineFont();
    Ref<CTLine> line = CTLineCreateWithAttributedString(text(u"ab \u05D0\u05D1", font.get()).get());
    std::vector<CTRun*> runs = runsOf(line.get());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(CTRunGetAttributes(runs[0])->objectForKey(kCTFontAttributeName), font.get());
    // The run's attributes name the face that supplied the glyphs, not the font asked for. The
    // family expected here is the one that fallback picks for Hebrew letters, at the size of the
    // requested font.
    auto* fallback = cast<CTFont>(CTRunGetAttributes(runs[1])->objectForKey(kCTFontAttributeName));
    ASSERT_TRUE(fallback);
    EXPECT_EQ(CTFontCopyFamilyName(fallback)->UTF8String(), std::string("DejaVu Sans"));
    EXPECT_EQ(CTFontGetSize(fallback), 20);
    CGFloat ascent;
    CTLineGetTypographicBounds(line.get(), &ascent, nullptr, nullptr);
    EXPECT_EQ(ascent, std::max(CTFontGetAscent(font.get()), CTFontGetAscent(fallback)));
}

TEST(CTLine, TrailingWhitespaceCountsInTheWidthAndIsReportedApart) {
    Ref<CTFont> font = lineFont();
    Ref<CTLine> bare = CTLineCreateWithAttributedString(text(u"word", font.get()).get());
    Ref<CTLine> spaced = CTLineCreateWithAttributedString(text(u"word   ", font.get()).get());
    double spaces = CTLineGetTrailingWhitespaceWidth(spaced.get());
    EXPECT_GT(spaces, 0);
    EXPECT_EQ(CTLineGetTrailingWhitespaceWidth(bare.get()), 0);
    EXPECT_NEAR(CTLineGetTypographicBounds(spaced.get(), nullptr, nullptr, nullptr),
                CTLineGetTypographicBounds(bare.get(), nullptr, nullptr, nullptr) + spaces, 1e-9);
}

// The literal is written in pieces because a hex escape takes in every hex digit that follows, and
// the letters b and d would be read as part of it.
TEST(CTLine, LoneSurrogateIsShapedAsOneCharacterAndKeepsTheIndexes) {
    Ref<CTFont> font = lineFont();
    // A lone high surrogate, then a pair, then a lone low surrogate.
    std::u16string characters = u"a\xD800" u"b\U0001D538c\xDC00" u"d";
    Ref<CTLine> line = CTLineCreateWithAttributedString(text(characters, font.get()).get());
    EXPECT_EQ(CTLineGetStringRange(line.get()), CFRangeMake(0, CFIndex(characters.size())));
    std::vector<CFIndex> indexes;
    for (CTRun* run : runsOf(line.get()))
        for (CFIndex i = 0; i < CTRunGetGlyphCount(run); ++i)
            indexes.push_back(CTRunGetStringIndicesPtr(run)[i]);
    // Eight units give seven glyphs: the pair at 3 and 4 is one character under index 3, so 4 is
    // missing, while each lone surrogate keeps a glyph and an index of its own, at 1 and 6.
    EXPECT_EQ(indexes, (std::vector<CFIndex>{0, 1, 2, 3, 5, 6, 7}));
    // Carets stand at every unit's index, the pair's second unit with the first.
    CGFloat previous = -1;
    // Index 4 is left out, as it falls inside the pair's cluster and no glyph starts there.
    // Starting previous at -1 lets the first caret, at 0, pass the strict comparison.
    for (CFIndex index : {0, 1, 2, 3, 5, 6, 7, 8}) {
        CGFloat offset = CTLineGetOffsetForStringIndex(line.get(), index, nullptr);
        EXPECT_GT(offset, previous) << index;
        previous = offset;
    }
}

TEST(CTLine, CaretOffsetsAndIndexesAgreeAndClampOutsideTheLine) {
    Ref<CTFont> font = lineFont();
    Ref<CTLine> line = CTLineCreateWithAttributedString(text(u"caret", font.get()).get());
    CGFloat width = CTLineGetTypographicBounds(line.get(), nullptr, nullptr, nullptr);
    for (CFIndex index = 0; index <= 5; ++index) {
        CGFloat secondary = -1;
        CGFloat primary = CTLineGetOffsetForStringIndex(line.get(), index, &secondary);
        EXPECT_EQ(primary, secondary) << "one direction: both carets agree";
        // A nudge of 0.1 stays in the first half of the character that begins at the caret, so it
        // rounds back to the same index. At index 5 it lies past the last character and gives the
        // line's end.
        EXPECT_EQ(CTLineGetStringIndexForPosition(line.get(), CGPointMake(primary + 0.1, 0)), index);
    }
    EXPECT_EQ(CTLineGetOffsetForStringIndex(line.get(), 0, nullptr), 0);
    EXPECT_NEAR(CTLineGetOffsetForStringIndex(line.get(), 5, nullptr), width, 1e-9);
    EXPECT_EQ(CTLineGetOffsetForStringIndex(line.get(), -4, nullptr), 0);
    EXPECT_NEAR(CTLineGetOffsetForStringIndex(line.get(), 99, nullptr), width, 1e-9);
    EXPECT_EQ(CTLineGetStringIndexForPosition(line.get(), CGPointMake(-50, 0)), 0);
    EXPECT_EQ(CTLineGetStringIndexForPosition(line.get(), CGPointMake(width + 50, 0)), 5);
    EXPECT_EQ(CTLineGetStringIndexForPosition(nullptr, CGPointZero), kCFNotFound);
}

TEST(CTLine, ImageBoundsAreTheInkAboveTheBaseline) {
    Ref<CTFont> font = lineFont(40);
    Ref<CTLine> line = CTLineCreateWithAttributedString(text(u"HH", font.get()).get());
    CGRect ink = CTLineGetImageBounds(line.get(), nullptr);
    // The flat foot of an H stands on the baseline and its top at cap height, so the ink is known
    // from the font, give or take half a unit at size 40. The strict bounds on x hold because the
    // letter has bare space on both sides.
    EXPECT_NEAR(ink.origin.y, 0, 0.5);
    EXPECT_NEAR(ink.size.height, CTFontGetCapHeight(font.get()), 0.5);
    EXPECT_GT(ink.origin.x, 0);
    EXPECT_LT(CGRectGetMaxX(ink), CTLineGetTypographicBounds(line.get(), nullptr, nullptr, nullptr));
}

TEST(CTLine, EmptyTextAndRangesOutsideTheTextGiveSoundLines) {
    Ref<CTFont> font = lineFont(12);
    Ref<CTLine> empty = CTLineCreateWithAttributedString(make<NSAttributedString>().get());
    CGFloat ascent;
    EXPECT_EQ(CTLineGetTypographicBounds(empty.get(), &ascent, nullptr, nullptr), 0);
    // Holds because the default font has the same ascent as Helvetica at 12, the size this test
    // asks for.
    EXPECT_EQ(ascent, CTFontGetAscent(font.get())) << "the default font's height";
    EXPECT_EQ(CTLineGetGlyphCount(empty.get()), 0);
    EXPECT_EQ(CTLineGetStringIndexForPosition(empty.get(), CGPointMake(30, 0)), 0);
    EXPECT_EQ(CTLineGetOffsetForStringIndex(empty.get(), 3, nullptr), 0);

    Ref<CTTypesetter> typesetter = CTTypesetterCreateWithAttributedString(text(u"twelve chars", font.get()).get());
    // Ranges are cut to the 12 units of the text: -5 with 1000 becomes all of it, 7 with 99 keeps
    // the 5 units left, and 40, past the end, becomes an empty range at 12.
    EXPECT_EQ(CTLineGetStringRange(CTTypesetterCreateLine(typesetter.get(), CFRangeMake(-5, 1000)).get()), CFRangeMake(0, 12));
    EXPECT_EQ(CTLineGetStringRange(CTTypesetterCreateLine(typesetter.get(), CFRangeMake(7, 99)).get()), CFRangeMake(7, 5));
    Ref<CTLine> past = CTTypesetterCreateLine(typesetter.get(), CFRangeMake(40, 2));
    EXPECT_EQ(CTLineGetStringRange(past.get()), CFRangeMake(12, 0));

    Ref<CTLine> line = CTLineCreateWithAttributedString(text(u"abc", font.get()).get());
    CTRun* run = runsOf(line.get())[0];
    CFIndex indexes[3] = {-1, -1, -1};
    CTRunGetStringIndices(run, CFRangeMake(1, 50), indexes);
    EXPECT_EQ(indexes[0], 1);
    EXPECT_EQ(indexes[1], 2);
    EXPECT_EQ(indexes[2], -1) << "nothing written past the run's glyphs";
    // A range that begins at the end of the run measures nothing, unlike the empty range {}, which
    // stands for the whole run.
    EXPECT_EQ(CTRunGetTypographicBounds(run, CFRangeMake(3, 4), nullptr, nullptr, nullptr), 0);
}

std::vector<std::pair<CGGlyph, CFIndex>> glyphsOf(CTLine* line) {
    std::vector<std::pair<CGGlyph, CFIndex>> glyphs;
    for (CTRun* run : runsOf(line))
        for (CFIndex i = 0; i < CTRunGetGlyphCount(run); ++i)
            glyphs.emplace_back(CTRunGetGlyphsPtr(run)[i], CTRunGetStringIndicesPtr(run)[i]);
    return glyphs;
}

TEST(CTLine, TruncatedLinesFitWithTheTokenWhereTextWasCut) {
    Ref<CTFont> font = lineFont();
    Ref<NSAttributedString> string = text(u"The quick brown fox jumps over the lazy dog", font.get());
    Ref<CTLine> line = CTLineCreateWithAttributedString(string.get());
    Ref<CTLine> tilde = CTLineCreateWithAttributedString(text(u"~~", font.get()).get());
    Ref<CTLine> ellipsis = CTLineCreateWithAttributedString(text(u"\u2026", font.get()).get());
    const double width = 150;
    struct Case {
        CTLineTruncationType type;
        CTLine* token;
    } cases[] = {
        {kCTLineTruncationEnd, nullptr},
        {kCTLineTruncationEnd, tilde.get()},
        {kCTLineTruncationStart, nullptr},
        {kCTLineTruncationMiddle, nullptr},
    };
    std::vector<std::pair<CGGlyph, CFIndex>> all = glyphsOf(line.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Ref<CTLine> truncated = CTLineCreateTruncatedLine(line.get(), width, c.type, c.token);
        ASSERT_TRUE(truncated);
        // Fitting is judged without trailing white space, yet the full width can be compared here:
        // every truncated line ends in the token or in the g of dog, so nothing trails.
        EXPECT_LE(CTLineGetTypographicBounds(truncated.get(), nullptr, nullptr, nullptr), width);
        EXPECT_EQ(CTLineGetStringRange(truncated.get()), CTLineGetStringRange(line.get()));
        // The original's first glyphs, the token's glyphs at the index where the cut begins, then
        // the original's last glyphs.
        std::vector<std::pair<CGGlyph, CFIndex>> shown = glyphsOf(truncated.get());
        // Counts the glyphs equal to the original's from the left. It stops at the token because
        // neither the tilde nor the ellipsis occurs in the sentence, even though the first token
        // glyph carries the same index as the character it replaces.
        size_t head = 0;
        while (head < shown.size() && shown[head] == all[head])
            ++head;
        std::vector<std::pair<CGGlyph, CFIndex>> token = glyphsOf(c.token ? c.token : ellipsis.get());
        ASSERT_GE(shown.size(), head + token.size());
        for (size_t i = 0; i < token.size(); ++i) {
            EXPECT_EQ(shown[head + i].first, token[i].first);
            EXPECT_EQ(shown[head + i].second, CFIndex(head));
        }
        size_t tail = shown.size() - head - token.size();
        // What remains has to match the original's end in glyphs and indexes alike, which would
        // fail if the tail were numbered by its place in the shortened text.
        EXPECT_TRUE(std::equal(shown.end() - ptrdiff_t(tail), shown.end(), all.end() - ptrdiff_t(tail)));
        switch (c.type) {
            case kCTLineTruncationEnd:
                EXPECT_EQ(tail, 0u);
                EXPECT_GT(head, 10u);
                break;
            case kCTLineTruncationStart:
                EXPECT_EQ(head, 0u);
                EXPECT_GT(tail, 10u);
                break;
            // The odd character goes to the head, so it may be one longer than the tail.
            case kCTLineTruncationMiddle: EXPECT_TRUE(head == tail || head == tail + 1) << head << " " << tail; break;
        }
    }
    // A line that fits is its own truncation; a width too narrow for the token has none.
    EXPECT_EQ(CTLineCreateTruncatedLine(line.get(), 2000, kCTLineTruncationEnd, nullptr).get(), line.get());
    EXPECT_FALSE(CTLineCreateTruncatedLine(line.get(), 3, kCTLineTruncationEnd, tilde.get()));
}

// Records how often each delegate's release callback ran.
struct Attachment {
    // Stands behind the delegate's refCon, so it must outlive each line that holds the delegate:
    // the release callback writes to released.
    CGFloat ascent, descent, width;
    int released = 0;
};

CTRunDelegateCallbacks attachmentCallbacks() {
    CTRunDelegateCallbacks callbacks{};
    callbacks.version = kCTRunDelegateVersion1;
    callbacks.dealloc = [](void* refCon) { ++static_cast<Attachment*>(refCon)->released; };
    callbacks.getAscent = [](void* refCon) { return static_cast<Attachment*>(refCon)->ascent; };
    callbacks.getDescent = [](void* refCon) { return static_cast<Attachment*>(refCon)->descent; };
    callbacks.getWidth = [](void* refCon) { return static_cast<Attachment*>(refCon)->width; };
    return callbacks;
}

TEST(CTRunDelegate, PlaceholderTakesTheDelegatesRoomAndIsReleasedOnceWhenTheLastLineGoes) {
    Attachment attachment{30, 8, 44};
    Ref<CTFont> font = lineFont(12);
    // Declared outside the block, while the string and the delegate's own reference end with it.
    // After the block the lines alone keep the delegate alive.
    Ref<CTLine> first, second;
    {
        CTRunDelegateCallbacks callbacks = attachmentCallbacks();
        Ref<CTRunDelegate> delegate = CTRunDelegateCreate(&callbacks, &attachment);
        ASSERT_TRUE(delegate);
        EXPECT_EQ(CTRunDelegateGetRefCon(delegate.get()), &attachment);
        Ref<NSMutableAttributedString> string = make<NSMutableAttributedString>(text(u"a\uFFFCb", font.get()).get());
        string->setAttributes_range(NSDictionary::dictionaryWithPairs({{kCTFontAttributeName, font.get()},
                                                                       {kCTRunDelegateAttributeName, delegate.get()}})
                                        .get(),
                                    NSMakeRange(1, 1));
        first = CTLineCreateWithAttributedString(string.get());
        second = CTLineCreateWithAttributedString(string.get());
    }
    std::vector<CTRun*> runs = runsOf(first.get());
    ASSERT_EQ(runs.size(), 3u);
    CGFloat ascent, descent;
    EXPECT_EQ(CTRunGetTypographicBounds(runs[1], {}, &ascent, &descent, nullptr), 44);
    EXPECT_EQ(ascent, 30);
    EXPECT_EQ(descent, 8);
    EXPECT_EQ(CTRunGetGlyphCount(runs[1]), 1);
    EXPECT_EQ(CTRunGetGlyphsPtr(runs[1])[0], kCGFontIndexInvalid);
    CGFloat lineAscent, lineDescent;
    // The placeholder's 30 and 8 exceed what the font at size 12 reaches, so they set the height
    // of the whole line.
    CTLineGetTypographicBounds(first.get(), &lineAscent, &lineDescent, nullptr);
    EXPECT_EQ(lineAscent, 30);
    EXPECT_EQ(lineDescent, 8);
    EXPECT_NEAR(CTRunGetPositionsPtr(runs[2])[0].x - CTRunGetPositionsPtr(runs[1])[0].x, 44, 1e-9);

    // The pointers in runs belong to this line and aren't used after it goes. Both lines hold one
    // delegate, so the callback runs once, with the second.
    first = nullptr;
    EXPECT_EQ(attachment.released, 0) << "the other line still holds it";
    second = nullptr;
    EXPECT_EQ(attachment.released, 1);
}

TEST(CTRunDelegate, RefusesMissingCallbacksAndUnknownVersions) {
    EXPECT_FALSE(CTRunDelegateCreate(nullptr, nullptr));
    CTRunDelegateCallbacks callbacks = attachmentCallbacks();
    // All callbacks are set, so a missing one can't be what causes the refusal.
    callbacks.version = 2;
    EXPECT_FALSE(CTRunDelegateCreate(&callbacks, nullptr));
}

}  // namespace
