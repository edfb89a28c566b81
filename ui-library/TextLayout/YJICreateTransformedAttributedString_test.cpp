/*
 * Builds small attributed strings, transforms them and reads the result back through its
 * attributes: underlines and colours for links, run delegates for attachments, and a delegate, a
 * line and an offset for superscripts. Expected superscript sizes and offsets are computed from
 * the metrics of the font in use, so they hold for whatever that font's tables say. The metrics
 * themselves are checked apart from this, on font tables put together byte by byte.
 */
#include "ui-library/TextLayout/YJICreateTransformedAttributedString.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>

#include "platform/CoreText/CoreText.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSValue.h"
#include "styled-text/Text/Attachments/WJTextAttachment.h"
#include "styled-text/Text/WJTextAttributeNames.h"
#include "ui-library/TextLayout/YJISuperscriptMetrics.h"
#include "ui-library/TextLayout/YJITextLayout.h"
#include "ui-library/TextLayout/YJITextLayoutTestSupport.h"

namespace {

using namespace yji_test;

// Each case stops at a different condition: an empty string, no link in the text, link attributes
// that are null or empty, an underline with no space to skip, and a level of 0. A null result
// tells the caller to lay out the string it already has.
TEST(YJICreateTransformedAttributedString, TextThatNeedsNoChangeIsNotCopied) {
    Ref<NSDictionary> link = YJITextLayout::defaultLinkTextAttributes();
    // A line style is combined with the by-word flag, as the flag alone names no line to draw.
    Ref<NSNumber> byWord = NSNumber::numberWithInt(kCTUnderlineByWord | kCTUnderlineStyleSingle);
    Ref<NSNumber> zero = NSNumber::numberWithInt(0);
    Ref<NSDictionary> noLinkAttributes = NSDictionary::dictionary();
    const struct {
        const char* name;
        Ref<NSAttributedString> string;
        NSDictionary* linkAttributes;
    } cases[] = {
        {"empty", make<NSAttributedString>(), link.get()},
        {"plain text with link attributes", text({{u"plain", attributes({{kCTFontAttributeName, helvetica().get()}})}}),
         link.get()},
        {"links without link attributes", text({{u"a link", attributes({{WJLinkAttributeName, NS("http://x.test")}})}}),
         nullptr},
        {"links with empty link attributes",
         text({{u"a link", attributes({{WJLinkAttributeName, NS("http://x.test")}})}}),
         noLinkAttributes.get()},
        {"by-word underline without white space", text({{u"word", attributes({{kCTUnderlineStyleAttributeName, byWord.get()}})}}),
         nullptr},
        {"superscript level 0", text({{u"x2", attributes({{kCTSuperscriptAttributeName, zero.get()}})}}), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(YJICreateTransformedAttributedString(c.string.get(), c.linkAttributes));
    }
}

// The link covers only the second run, so index 0 shows that plain text is left out and index 4,
// the h of "here", shows what the link gained.
TEST(YJICreateTransformedAttributedString, LinksTakeTheLinkAttributesAndOnlyThem) {
    Ref<NSMutableAttributedString> string =
        text({{u"see ", attributes({})}, {u"here", attributes({{WJLinkAttributeName, NS("http://x.test")}})}});
    Ref<NSAttributedString> display =
        YJICreateTransformedAttributedString(string.get(), YJITextLayout::defaultLinkTextAttributes());
    ASSERT_TRUE(display);
    EXPECT_FALSE(attributeAt(display.get(), 0, kCTUnderlineStyleAttributeName));
    EXPECT_EQ(cast<NSNumber>(attributeAt(display.get(), 4, kCTUnderlineStyleAttributeName))->intValue(), 1);
    EXPECT_TRUE(attributeAt(display.get(), 4, kCTForegroundColorAttributeName));
    EXPECT_TRUE(attributeAt(display.get(), 4, WJLinkAttributeName)) << "the link itself stays";
    EXPECT_FALSE(display->isKindOfClass(NSMutableAttributedString::classObject())) << "an immutable copy";
    // The passes work on a copy, so the string given in must come out with its characters and
    // attributes unchanged.
    EXPECT_EQ(string->string()->UTF8String(), std::string("see here")) << "the stored text is left alone";
    EXPECT_FALSE(attributeAt(string.get(), 4, kCTUnderlineStyleAttributeName));
}

// Takes a single space and a pair of tabs, so both a stretch of one character and a longer one
// lose the underline while the letters between them keep it.
TEST(YJICreateTransformedAttributedString, ByWordUnderlinesLeaveOutTheWhiteSpaceBetweenWords) {
    Ref<NSNumber> byWord = NSNumber::numberWithInt(kCTUnderlineByWord | kCTUnderlineStyleDouble);
    Ref<NSAttributedString> display = YJICreateTransformedAttributedString(
        text({{u"a b\t\tc", attributes({{kCTUnderlineStyleAttributeName, byWord.get()}})}}).get(), nullptr);
    ASSERT_TRUE(display);
    for (NSUInteger i = 0; i < display->length(); ++i) {
        // Space and tab have codes below the letter a, so the comparison tells letters from white
        // space.
        const bool letter = display->characters()[i] >= u'a';
        EXPECT_EQ(attributeAt(display.get(), i, kCTUnderlineStyleAttributeName) != nullptr, letter) << i;
    }
}

// A cell of a fixed size standing above the baseline by its offset.
class SizedCell : public WJTextAttachmentCell {
public:
    SizedCell(CGSize size, CGPoint offset) : _size(size), _offset(offset) {}
    CGSize cellSize() override { return _size; }
    CGPoint cellBaselineOffset() override { return _offset; }
    void drawWithFrame_inView(CGRect frame, UIView*) override { drawnFrames.push_back(frame); }
    std::vector<CGRect> drawnFrames;

private:
    CGSize _size;
    CGPoint _offset;
};

// The cell is 20 high, so an offset of -5 leaves 15 above the baseline and 5 below, while -30 puts
// it wholly below: the ascent stops at 0 and the descent is 30.
TEST(YJICreateTransformedAttributedString, AttachmentsReserveTheirCellsRoomAndAreReleasedWithTheCopy) {
    const struct {
        const char* name;
        bool withCell;
        CGPoint offset;
        CGFloat ascent, descent;
    } cases[] = {
        {"on the baseline", true, {0, 0}, 20, 0},
        {"lowered by 5", true, {0, -5}, 15, 5},
        {"lowered past its height", true, {0, -30}, 0, 30},
        {"without a cell", false, {0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto attachment = make<WJTextAttachment>();
        if (c.withCell)
            attachment->setAttachmentCell(make<SizedCell>(CGSizeMake(30, 20), c.offset).get());
        // Taken after the cell is set and before the transformation, so a difference at the end
        // can only come from the strings and the delegate.
        const int32_t countBefore = attachment->retainCount();
        {
            // The inner block ends the life of the copy, and with it that of the delegate, before
            // the count is read again.
            Ref<NSAttributedString> display = YJICreateTransformedAttributedString(
                text({{u"\uFFFC", attributes({{WJAttachmentAttributeName, attachment.get()}})}}).get(), nullptr);
            ASSERT_TRUE(display);
            auto* delegate = cast<CTRunDelegate>(attributeAt(display.get(), 0, kCTRunDelegateAttributeName));
            ASSERT_TRUE(delegate);
            EXPECT_EQ(delegate->ascent(), c.ascent);
            EXPECT_EQ(delegate->descent(), c.descent);
            // The width comes straight from the cell; the offset has no part in it.
            EXPECT_EQ(delegate->width(), c.withCell ? 30 : 0);
        }
        EXPECT_EQ(attachment->retainCount(), countBefore) << "the delegate let go of its attachment";
    }
}

// The parts of one transformed superscript. The plain pointers lead to objects that display keeps
// alive, so they are valid only as long as it is held.
struct Superscript {
    Ref<NSAttributedString> display;
    CTRunDelegate* delegate;
    CTLine* line;
    CGPoint offset;
    // The font of the smaller line's first glyph run, not that of the text around it.
    CTFont* font;
};

// Puts the run between an x and a y, so that its placeholder is at index 1 however many characters
// it had. If nothing was transformed, display and the pointers stay null.
Superscript superscript(const std::u16string& characters, int32_t level, CTFont* font) {
    Superscript result{};
    result.display = YJICreateTransformedAttributedString(
        text({{u"x", attributes({{kCTFontAttributeName, font}})},
              {characters, attributes({{kCTFontAttributeName, font},
                                       {kCTSuperscriptAttributeName, NSNumber::numberWithInt(level).get()}})},
              {u"y", attributes({{kCTFontAttributeName, font}})}})
            .get(),
        nullptr);
    if (!result.display)
        return result;
    result.delegate = cast<CTRunDelegate>(attributeAt(result.display.get(), 1, kCTRunDelegateAttributeName));
    result.line = cast<CTLine>(attributeAt(result.display.get(), 1, YJICTLineAttachmentAttributeName));
    auto* offset = cast<NSValue>(attributeAt(result.display.get(), 1, YJICTLineAttachmentOffsetAttributeName));
    // A missing offset becomes NAN, which fails any comparison, where a zero could pass for a real
    // offset.
    result.offset = offset ? offset->CGPointValue() : CGPointMake(NAN, NAN);
    auto* runs = CTLineGetGlyphRuns(result.line);
    result.font = runs && runs->count() ? cast<CTFont>(CTRunGetAttributes(static_cast<CTRun*>(runs->objectAtIndex(0)))
                                                           ->objectForKey(kCTFontAttributeName))
                                        : nullptr;
    return result;
}

// Three characters shrink to one U+FFFC, so the y after them moves from index 4 to index 2.
TEST(YJICreateTransformedAttributedString, ASuperscriptRunBecomesOnePlaceholderForASmallerRaisedLine) {
    Ref<CTFont> font = helvetica(20);
    YJISuperscriptMetrics metrics;
    YJIGetSuperscriptMetrics(font.get(), &metrics);
    Superscript s = superscript(u"abc", 1, font.get());
    ASSERT_TRUE(s.display && s.delegate && s.line && s.font);
    EXPECT_EQ(s.display->characters(), u"x\uFFFCy");
    // The delegate, the line and the offset; the font and the level are not carried over to the
    // placeholder.
    EXPECT_EQ(s.display->attributesAtIndex_effectiveRange(1, nullptr)->count(), 3u);
    EXPECT_NEAR(CTFontGetSize(s.font), 20 * metrics.superscriptYSize, 1e-4);
    EXPECT_NEAR(s.offset.y, 20 * metrics.superscriptYOffset, 1e-4);
    EXPECT_GT(s.offset.y, 0);
    CGFloat ascent = 0, descent = 0;
    const CGFloat width = CTLineGetTypographicBounds(s.line, &ascent, &descent, nullptr);
    EXPECT_EQ(s.delegate->width(), width);
    // The line is raised by the offset, so the room above the baseline grows by it and the room
    // below shrinks, down to 0 at the least.
    EXPECT_NEAR(s.delegate->ascent(), ascent + s.offset.y, 1e-9);
    EXPECT_EQ(s.delegate->descent(), std::max<CGFloat>(descent - s.offset.y, 0));
    // The three characters are gone from the display string but must all be in the line drawn for
    // it.
    EXPECT_EQ(CTLineGetStringRange(s.line).length, 3) << "the line holds the run's three characters";
    EXPECT_FALSE(CTRunGetAttributes(static_cast<CTRun*>(CTLineGetGlyphRuns(s.line)->objectAtIndex(0)))
                     ->objectForKey(kCTSuperscriptAttributeName));
}

// The second level applies the metrics to the size left by the first. With a y size of 0.6 and an
// offset of 0.35, level 2 at 24 points would give a size of 8.64 and a rise of 24 * (0.35 + 0.21)
// = 13.44.
TEST(YJICreateTransformedAttributedString, LevelsCompoundAndSubscriptsGoDown) {
    Ref<CTFont> font = helvetica(24);
    YJISuperscriptMetrics m;
    YJIGetSuperscriptMetrics(font.get(), &m);
    Superscript two = superscript(u"2", 2, font.get());
    ASSERT_TRUE(two.font);
    EXPECT_NEAR(CTFontGetSize(two.font), 24 * m.superscriptYSize * m.superscriptYSize, 1e-4);
    EXPECT_NEAR(two.offset.y, 24 * (m.superscriptYOffset + m.superscriptYOffset * m.superscriptYSize), 1e-4);
    Superscript sub = superscript(u"2", -1, font.get());
    ASSERT_TRUE(sub.font);
    // A negative level uses the subscript metrics, whose y offset is below zero, so the line goes
    // down without any change of sign in the transformation.
    EXPECT_NEAR(sub.offset.y, 24 * m.subscriptYOffset, 1e-4);
    EXPECT_LT(sub.offset.y, 0);
    EXPECT_NEAR(CTFontGetSize(sub.font), 24 * m.subscriptYSize, 1e-4);
}

TEST(YJICreateTransformedAttributedString, AHostileLevelCostsLittleAndNeverGivesAFontBelowOnePoint) {
    Ref<CTFont> font = helvetica(12);
    // The first three lie beyond the limit of 1000; INT32_MIN also has no positive counterpart. 40
    // lies within the limit, so there only the stop at one point keeps the font from shrinking
    // away.
    for (int32_t level : {1000000000, -1000000000, INT32_MIN, 40}) {
        SCOPED_TRACE(level);
        const auto start = std::chrono::steady_clock::now();
        Superscript s = superscript(u"n", level, font.get());
        ASSERT_TRUE(s.font);
        EXPECT_GE(CTFontGetSize(s.font), 1.0);
        // Below 12 shows that at least one step was taken, so the stop at one point does not
        // simply leave the font as it was.
        EXPECT_LT(CTFontGetSize(s.font), 12.0);
        EXPECT_TRUE(std::isfinite(s.offset.y));
        // A wide limit, there to catch a loop that counts up to the raw level rather than to
        // measure speed.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

// The scan looks only at the level and lets the string through; replaceSuperscript then finds no
// font to scale and returns null.
TEST(YJICreateTransformedAttributedString, ASuperscriptWithoutAFontIsLeftAlone) {
    Ref<NSMutableAttributedString> string =
        text({{u"x2", attributes({{kCTSuperscriptAttributeName, NSNumber::numberWithInt(1).get()}})}});
    // The run needs a change, but the pass finds nothing it can do.
    EXPECT_FALSE(YJICreateTransformedAttributedString(string.get(), nullptr));
}

// The data object takes a copy of the bytes, so the vector may end with the call.
Ref<NSData> bytes(std::vector<uint8_t> values) { return NSData::dataWithBytes_length(values.data(), values.size()); }

// A 'head' of 20 bytes with the units per em at byte 18.
Ref<NSData> head(uint16_t unitsPerEm) {
    std::vector<uint8_t> table(20, 0);
    // High byte first, as font tables store their numbers: 1000 becomes 3 and 232.
    table[18] = uint8_t(unitsPerEm >> 8);
    table[19] = uint8_t(unitsPerEm);
    return bytes(table);
}

// An 'OS/2' of 26 bytes: version, then the eight fields from byte 10 (sub x size, sub y size,
// sub x offset, sub y offset, super x size, super y size, super x offset, super y offset).
Ref<NSData> os2(uint16_t version, std::array<int16_t, 8> fields, size_t length = 26) {
    // Starts with at least 26 bytes so that all eight fields can be written, and is cut to the
    // asked length only afterwards. A length of 25 thus loses the low byte of the superscript's y
    // offset.
    std::vector<uint8_t> table(std::max<size_t>(length, 26), 0);
    table[1] = uint8_t(version);
    for (size_t i = 0; i < 8; ++i) {
        table[10 + 2 * i] = uint8_t(uint16_t(fields[i]) >> 8);
        table[11 + 2 * i] = uint8_t(uint16_t(fields[i]));
    }
    table.resize(length);
    return bytes(table);
}

TEST(YJISuperscriptMetrics, TablesGiveFractionsOfTheEmWithTheFallbacksWhereTheyAreUnusable) {
    const std::array<int16_t, 8> usual{650, 600, 10, 75, 650, 600, 20, 350};
    // The full fallback sets, expected when a table is absent, too short, of version 5, without
    // units per em, or has both y offsets 0. The two differ only in how far a superscript rises.
    const YJISuperscriptMetrics fixedShort{0, 0.28f, 0.7f, 0.65f, 0, -0.11f, 0.625f, 0.625f};
    const YJISuperscriptMetrics fixedTall{0, 0.48f, 0.7f, 0.65f, 0, -0.11f, 0.625f, 0.625f};
    const struct {
        const char* name;
        Ref<NSData> head, os2;
        bool tall;
        YJISuperscriptMetrics expected;
    } cases[] = {
        {"usual tables", head(1000), os2(3, usual), false, {0.02f, 0.35f, 0.65f, 0.6f, 0.01f, -0.075f, 0.65f, 0.6f}},
        {"low superscript, short capitals", head(1000), os2(3, {650, 600, 0, 75, 650, 600, 0, 200}), false,
         {0, 0.28f, 0.65f, 0.6f, 0, -0.075f, 0.65f, 0.6f}},
        {"low superscript, tall capitals", head(1000), os2(3, {650, 600, 0, 75, 650, 600, 0, 200}), true,
         {0, 0.48f, 0.65f, 0.6f, 0, -0.075f, 0.65f, 0.6f}},
        {"small superscript", head(2000), os2(4, {1300, 1200, 0, 150, 800, 800, 0, 700}), false,
         {0, 0.35f, 0.7f, 0.65f, 0, -0.075f, 0.65f, 0.6f}},
        {"no 'OS/2'", head(1000), nullptr, false, fixedShort},
        {"no 'head'", nullptr, os2(3, usual), true, fixedTall},
        {"units per em 0", head(0), os2(3, usual), false, fixedShort},
        {"short 'head'", bytes(std::vector<uint8_t>(19, 1)), os2(3, usual), false, fixedShort},
        {"'OS/2' version 5", head(1000), os2(5, usual), false, fixedShort},
        {"'OS/2' of 25 bytes", head(1000), os2(3, usual, 25), false, fixedShort},
        {"'OS/2' of 2 bytes", head(1000), bytes({0, 3}), false, fixedShort},
        {"both y offsets 0", head(1000), os2(3, {650, 600, 0, 0, 650, 600, 0, 0}), false, fixedShort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const YJISuperscriptMetrics m = YJISuperscriptMetricsFromTables(c.head.get(), c.os2.get(), c.tall);
        // Both arrays list the fields in the same order, so the number in a failure message points
        // to the same field in each.
        const float got[] = {m.superscriptXOffset, m.superscriptYOffset, m.superscriptXSize, m.superscriptYSize,
                             m.subscriptXOffset,   m.subscriptYOffset,   m.subscriptXSize,   m.subscriptYSize};
        const YJISuperscriptMetrics& e = c.expected;
        const float want[] = {e.superscriptXOffset, e.superscriptYOffset, e.superscriptXSize, e.superscriptYSize,
                              e.subscriptXOffset,   e.subscriptYOffset,   e.subscriptXSize,   e.subscriptYSize};
        // The metrics are floats that come from divisions, so they are compared within a small
        // tolerance.
        for (size_t i = 0; i < 8; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-6) << "field " << i;
    }
}

}  // namespace
