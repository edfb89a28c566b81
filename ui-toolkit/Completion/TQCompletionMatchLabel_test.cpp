/*
 * Checks the completion label mostly by drawing it into a bitmap and reading the pixels: which
 * characters are underlined, which colour the ink has, where a cut line ends and how it sits
 * vertically. The underline test measures the character positions separately and hands them to the
 * shared reader, which compares a drawing with underlines to one without. The last test puts the
 * label in a completion cell within a window and follows text, font, frame and highlighting from
 * the cell to the label.
 */
#include "ui-toolkit/Completion/TQCompletionMatchLabel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "platform/CoreText/CTLine.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UITableView.h"
#include "ui-toolkit/Completion/YJICompletionMatchCell.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"
#include "ui-toolkit/Completion/TestSupport/UnderlineReading.h"
#include "ui-toolkit/TestSupport/ViewBitmap.h"

namespace {

using vorn_test::drawnBitmap;
using vorn_test::isInk;

// Builds a match by hand, so a test picks the matched positions without running a filter. The word
// path is empty and the score 0 because the label's conversion reads only the string and the
// character path.
Ref<TQCompletionMatch> matchOf(const char* string, std::initializer_list<NSUInteger> characters) {
    Ref<TQIndexPath> path = TQIndexPath::emptyIndexPath();
    // Adding an index returns a path rather than changing this one, so the result has to be stored
    // each time round.
    for (NSUInteger index : characters)
        path = path->indexPathByAddingIndex(index);
    return TQCompletionMatch::initWithString_wordIndexPath_characterIndexPath_score(
        NSString::stringWithUTF8String(string), TQIndexPath::emptyIndexPath(), path.get(), 0);
}

// The middles of the characters' advances, from their caret offsets in the label's font.
std::vector<CGFloat> caretMiddles(NSString* string) {
    Ref<NSMutableAttributedString> measured = make<NSMutableAttributedString>(string);
    Ref<CTFont> font = TQCompletionMatchLabel::newCTFontWithUIFont(nullptr);
    // The label under test has no text font set and falls back to this same font; measured in
    // another, the middles would miss the drawn glyphs.
    measured->setAttributes_range(NSDictionary::dictionaryWithObject_forKey(font.get(), kCTFontAttributeName).get(),
                                  NSMakeRange(0, measured->length()));
    Ref<CTLine> line = CTLineCreateWithAttributedString(measured.get());
    std::vector<CGFloat> middles;
    // The last round asks for the offset at the string's length, which is the end of the line.
    // Carets at 10 and 18 give a middle of 14.
    for (NSUInteger i = 0; i < string->length(); ++i)
        middles.push_back((CTLineGetOffsetForStringIndex(line.get(), i, nullptr) +
                           CTLineGetOffsetForStringIndex(line.get(), i + 1, nullptr)) / 2);
    return middles;
}

TEST(CompletionMatchLabel, UnderlinesEachMatchedCharacter) {
    const struct {
        const char* string;
        std::initializer_list<NSUInteger> matched;
        // One mark per character, '_' for underlined: positions 0, 1, 5 and 9 of "Call the
        // plumber" are C, a, t and p.
        const char* underlined;
    } cases[] = {
        {"Home", {0, 2}, "_._."},
        {"Home", {}, "...."},
        {"Call the plumber", {0, 1, 5, 9}, "__..._..._......"},
    };
    for (const auto& c : cases) {
        Ref<TQCompletionMatch> match = matchOf(c.string, c.matched);
        EXPECT_EQ(vorn_test::underlinedCharacters(match.get(), 300, caretMiddles(match->string())), std::string(c.underlined))
            << c.string;
    }
    // The attributes themselves: a single underline on each matched position alone.
    Ref<NSAttributedString> home = TQCompletionMatchLabel::attributedStringForCompletionMatch(matchOf("Home", {0, 2}).get());
    for (NSUInteger i = 0; i < 4; ++i) {
        // A position without the attribute gives no number and is read as 0, while a single
        // underline has the value 1.
        auto* style = cast<NSNumber>(home->attributesAtIndex_effectiveRange(i, nullptr)->objectForKey(kCTUnderlineStyleAttributeName));
        EXPECT_EQ(style ? style->intValue() : 0, i % 2 == 0 ? 1 : 0) << i;
    }
}

TEST(CompletionMatchLabel, ColoursFallBackToBlackAndWhite) {
    Ref<UIColor> red = UIColor::redColor(), blue = UIColor::blueColor();
    const struct {
        UIColor* text;
        UIColor* highlightedText;
        bool highlighted;
        uint32_t ink;
    } cases[] = {
        {nullptr, nullptr, false, 0x000000},
        {nullptr, nullptr, true, 0xffffff},
        {red.get(), nullptr, false, 0xff0000},
        {red.get(), blue.get(), true, 0x0000ff},
    };
    // One label through all the cases: each drawing follows the colours set since the last.
    Ref<TQCompletionMatchLabel> label = make<TQCompletionMatchLabel>(CGRectMake(0, 0, 200, 30));
    // A grey background, so that white ink shows.
    label->setBackgroundColor(UIColor::grayColor().get());
    label->setAttributedString(make<NSAttributedString>(NS("IIII")).get());
    for (const auto& c : cases) {
        label->setTextColor(c.text);
        label->setHighlightedTextColor(c.highlightedText);
        // From the first case to the second only this flag changes, so the kept black text has to
        // be remade in white on the strength of the colour alone.
        label->setHighlighted(c.highlighted);
        auto bitmap = drawnBitmap(label.get());
        // The stems of the capitals are solid ink of the colour.
        std::map<uint32_t, int> counts;
        for (size_t y = 0; y < 30; ++y)
            for (size_t x = 0; x < 60; ++x) {
                const auto p = bitmap->at(x, y);
                // Packed as 0xRRGGBB to match the table, so pure red counts under 0xff0000.
                // Blended edge pixels land under other keys and don't help a case pass.
                ++counts[uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | uint32_t(p.b)];
            }
        EXPECT_GT(counts[c.ink], 20) << std::hex << c.ink;
    }
}

TEST(CompletionMatchLabel, TruncatesWithAnEllipsisAndCentresTheInk) {
    Ref<TQCompletionMatchLabel> label = make<TQCompletionMatchLabel>(CGRectMake(0, 0, 120, 40));
    label->setAttributedString(make<NSAttributedString>(NS("Review the quarterly numbers")).get());
    auto bitmap = drawnBitmap(label.get());
    // With 40 rows, top ends as the number of blank rows above the ink and 39 - bottom as the
    // number below. If nothing were drawn, right would stay 0 and fail the first check.
    size_t right = 0, top = 40, bottom = 0;
    for (size_t y = 0; y < 40; ++y)
        for (size_t x = 0; x < 120; ++x)
            if (isInk(bitmap->at(x, y))) {
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // The ellipsis ends the line close to the right edge: three dots on the baseline.
    EXPECT_GT(right, 100u);
    // The row through the dots: the one with the most ink in the last 20 columns.
    size_t dotRow = 0;
    int most = 0;
    for (size_t y = 0; y < 40; ++y) {
        int ink = 0;
        for (size_t x = 100; x < 120; ++x)
            ink += isInk(bitmap->at(x, y));
        // The strict comparison keeps the uppermost of several rows with equally much ink.
        if (ink > most) {
            most = ink;
            dotRow = y;
        }
    }
    int dots = 0;
    bool inDot = false;
    for (size_t x = 100; x < 120; ++x) {
        const bool ink = isInk(bitmap->at(x, dotRow));
        // Counts the starts of ink runs, not the pixels: ink, ink, gap, ink makes two dots. A run
        // already under way at column 100 counts as one.
        dots += ink && !inDot;
        inDot = ink;
    }
    EXPECT_EQ(dots, 3);
    // The ink sits in the middle: as much room above as below, give or take the rounding.
    EXPECT_LE(std::abs(int(top) - int(39 - bottom)), 3) << top << " " << bottom;
}

class CompletionMatchCell : public vorn_test::ToolkitFixture {};

TEST_F(CompletionMatchCell, TheLabelTakesTheTextLabelsPlaceFontAndColours) {
    Ref<TQCompletionMatch> match = matchOf("Home", {0, 2});
    Ref<YJICompletionMatchCell> cell = make<YJICompletionMatchCell>(match.get(), NS("match"));
    cell->setFrame(CGRectMake(0, 0, 320, 44));
    window->addSubview(cell.get());
    // The frames and the label's text are compared after layout, so it is forced here rather than
    // left to the run loop.
    cell->layoutIfNeeded();
    TQCompletionMatchLabel* label = cell->completionMatchLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->superview(), cell->contentView());
    EXPECT_TRUE(cell->textLabel()->isHidden());
    EXPECT_TRUE(CGRectEqualToRect(label->frame(), cell->textLabel()->frame()));
    // Two empty frames would also be equal, so the width is checked as well.
    EXPECT_GT(label->frame().size.width, 0);
    EXPECT_EQ(label->textFont()->pointSize(), 15);
    EXPECT_TRUE(label->textFont()->isEqual(UIFont::boldSystemFontOfSize(15).get()));
    EXPECT_EQ(label->attributedString()->string()->UTF8String(), "Home");

    // The same match asks for nothing; another one relays the cell out.
    cell->layoutIfNeeded();
    // An assertion, since a layout still pending here would make the next check fail whatever the
    // setter did.
    ASSERT_FALSE(cell->layer()->needsLayout());
    cell->setCompletionMatch(match.get());
    EXPECT_FALSE(cell->layer()->needsLayout());
    cell->setCompletionMatch(matchOf("Hammer", {0}).get());
    EXPECT_TRUE(cell->layer()->needsLayout());
    cell->layoutIfNeeded();
    // The label pointer was fetched before the change, so this also shows that the cell reuses its
    // label for the new match.
    EXPECT_EQ(label->attributedString()->string()->UTF8String(), "Hammer");

    cell->setHighlighted(true);
    EXPECT_TRUE(label->isHighlighted());
    // Clearing is checked too, so that a cell passing on only the switch to highlighted would
    // fail.
    cell->setHighlighted(false);
    EXPECT_FALSE(label->isHighlighted());
}

}  // namespace
