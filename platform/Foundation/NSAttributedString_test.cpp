/*
 * Checks that an attributed string keeps its runs right while it is edited. The first two tests
 * make small strings by hand and compare them with known answers, either as text printed with its
 * styles in brackets or as the run reported for each index. The third applies pseudo-random edits
 * both to a string and to a plain model, one std::string of characters and one of style letters,
 * and compares the two after each step.
 */
#include "platform/Foundation/NSAttributedString.h"

#include <gtest/gtest.h>

#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/TestSupport/StyledRuns.h"

namespace {

using vorn_test::style;

// A run prints as its units and then its style in brackets, so "hello" in style b gives
// "hello[b]"; text without attributes ends in empty brackets.
std::string runs(NSAttributedString* string) { return vorn_test::styledRuns(string); }

}  // namespace

// The steps edit one string in turn, so each range counts units in the text that the step before
// left behind.
TEST(NSAttributedString, KeepsRunsMergedAndInheritsAttributesOnReplace) {
    auto text = make<NSMutableAttributedString>(NS("hello"), style("b"));
    text->appendAttributedString(make<NSAttributedString>(NS(" world"), style("i")));
    EXPECT_EQ(runs(text), "hello[b] world[i]");
    // Units 3 and 4 take the style of the run after them, so they must join that run instead of
    // standing as a third one.
    text->setAttributes_range(style("i"), NSMakeRange(3, 2));
    EXPECT_EQ(runs(text), "hel[b]lo world[i]");
    // The range covers "ell", where "el" is b and the last "l" is i.
    text->replaceCharactersInRange_withString(NSMakeRange(1, 3), NS("EL"));  // takes the first replaced unit's
    EXPECT_EQ(runs(text), "hEL[b]o world[i]");
    // Unit 2 is b and unit 3 is i, so the result tells which neighbour the inserted text follows.
    text->replaceCharactersInRange_withString(NSMakeRange(3, 0), NS("-"));  // takes the unit before
    EXPECT_EQ(runs(text), "hEL-[b]o world[i]");
    text->replaceCharactersInRange_withString(NSMakeRange(0, 0), NS(">"));  // at the start, the unit after
    EXPECT_EQ(runs(text), ">hEL-[b]o world[i]");
    text->deleteCharactersInRange(NSMakeRange(1, 4));
    EXPECT_EQ(runs(text), ">[b]o world[i]");
    // The string replaces part of itself, so its contents must be read before they change: 8 units
    // take the place of the first 3, giving 8 - 3 + 8 = 13, with the i run over units 1 to 12.
    text->replaceCharactersInRange_withAttributedString(NSMakeRange(0, 3), text);
    EXPECT_EQ(runs(text), ">[b]o worldworld[i]");

    NSRange run;
    text->attributesAtIndex_longestEffectiveRange_inRange(3, &run, NSMakeRange(2, 4));
    EXPECT_EQ(run, NSMakeRange(2, 4));  // the run 1-12 cut to the limit
    EXPECT_EQ(runs(text->attributedSubstringFromRange(NSMakeRange(0, 3))), ">[b]o [i]");
    EXPECT_THROW(text->attributesAtIndex_effectiveRange(text->length(), nullptr), NSException);
    EXPECT_THROW(text->replaceCharactersInRange_withString(NSMakeRange(20, 1), NS("x")), NSException);

    auto empty = make<NSMutableAttributedString>();
    // There is no unit before or after to take attributes from, so the text gets none.
    empty->replaceCharactersInRange_withString(NSMakeRange(0, 0), NS("plain"));
    EXPECT_EQ(runs(empty), "plain[]");
    EXPECT_TRUE(cast<NSAttributedString>(text->copy())->isEqual(text));
    EXPECT_FALSE(empty->isEqual(text));
}

// Runs are found by their ends, which every edit must keep right: an append that merges with
// the last run, one that adds runs, and an edit in the middle that merges and splits runs.
TEST(NSAttributedString, FindsTheRunOfEveryIndexAfterEachKindOfEdit) {
    auto text = make<NSMutableAttributedString>(NS("ab"), style("b"));
    // Expected runs must be listed from the start and without gaps, since the index carries on
    // from one range to the next and has to end at the length, where a look-up raises.
    auto expectRuns = [&](std::initializer_list<NSRange> expected) {
        NSUInteger index = 0;
        for (NSRange run : expected) {
            for (NSUInteger end = NSMaxRange(run); index < end; ++index) {
                NSRange found;
                text->attributesAtIndex_effectiveRange(index, &found);
                EXPECT_EQ(found, run) << "index " << index << " of " << runs(text);
            }
        }
        EXPECT_EQ(index, text->length());
        EXPECT_THROW(text->attributesAtIndex_effectiveRange(index, nullptr), NSException);
    };
    expectRuns({NSMakeRange(0, 2)});
    text->appendAttributedString(make<NSAttributedString>(NS("cd"), style("b")));
    expectRuns({NSMakeRange(0, 4)});
    text->appendAttributedString(make<NSAttributedString>(NS("e"), style("i")));
    text->appendAttributedString(make<NSAttributedString>(NS("fg"), style("b")));
    expectRuns({NSMakeRange(0, 4), NSMakeRange(4, 1), NSMakeRange(5, 2)});
    // Restyling the single unit between two b runs joins runs of 4, 1 and 2 units into one of 7.
    text->setAttributes_range(style("b"), NSMakeRange(4, 1));
    expectRuns({NSMakeRange(0, 7)});
    // This splits the 7 units into runs of 1, 2 and 4; deleting unit 5 then shortens the last to
    // 3.
    text->setAttributes_range(style("i"), NSMakeRange(1, 2));
    text->deleteCharactersInRange(NSMakeRange(5, 1));
    expectRuns({NSMakeRange(0, 1), NSMakeRange(1, 2), NSMakeRange(3, 3)});
    text->deleteCharactersInRange(NSMakeRange(0, text->length()));
    expectRuns({});
}

// Edits rebuild only the runs near them: random replacements, restylings and deletions, checked
// after each against a model that keeps one style per unit, show whether a run outside the
// rebuilt ones was lost, split or left unmerged.
TEST(NSAttributedString, RunsAgreeWithAUnitByUnitModelAfterRandomEdits) {
    const char* styles[] = {"a", "b", "c"};
    std::string modelText;
    std::string modelStyles;  // one style letter per unit
    auto expected = [&] {
        std::string out;
        for (size_t i = 0; i < modelText.size(); ++i) {
            out += modelText[i];
            // A unit closes its run when the next one has another style: text "112" with styles
            // "aab" gives "11[a]2[b]".
            if (i + 1 == modelText.size() || modelStyles[i + 1] != modelStyles[i])
                out += std::string("[") + modelStyles[i] + "]";
        }
        return out;
    };
    auto text = make<NSMutableAttributedString>();
    // The fixed seed repeats the same edits every time, so a failing step can be reached again.
    unsigned seed = 12345;
    auto next = [&seed](unsigned bound) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so the upper ones are used.
        // The bound must not be zero.
        return (seed >> 16) % bound;
    };
    for (int step = 0; step < 400; ++step) {
        NSUInteger length = text->length();
        // Adding 1 allows the position at the end of the text, and keeps the bound above zero when
        // the text is empty.
        NSUInteger location = next(static_cast<unsigned>(length) + 1);
        NSUInteger span = next(static_cast<unsigned>(length - location) + 1);
        NSRange range = NSMakeRange(location, std::min<NSUInteger>(span, 6));
        switch (next(3)) {
        case 0: {  // replace with a few runs
            auto piece = make<NSMutableAttributedString>();
            std::string pieceText, pieceStyles;
            for (unsigned run = next(3) + 1; run > 0; --run) {
                // Digits cannot be confused with the style letters in the printed form.
                char letter = static_cast<char>('0' + next(10));
                unsigned count = next(3) + 1;
                char styleLetter = styles[next(3)][0];
                std::string runText(count, letter);
                piece->appendAttributedString(make<NSAttributedString>(NSString::stringWithUTF8String(runText.c_str()), style(std::string(1, styleLetter).c_str())));
                pieceText += runText;
                pieceStyles += std::string(count, styleLetter);
            }
            text->replaceCharactersInRange_withAttributedString(range, piece);
            modelText.replace(range.location, range.length, pieceText);
            modelStyles.replace(range.location, range.length, pieceStyles);
            break;
        }
        case 1: {  // restyle
            char styleLetter = styles[next(3)][0];
            text->setAttributes_range(style(std::string(1, styleLetter).c_str()), range);
            modelStyles.replace(range.location, range.length, std::string(range.length, styleLetter));
            break;
        }
        default:
            text->deleteCharactersInRange(range);
            modelText.erase(range.location, range.length);
            modelStyles.erase(range.location, range.length);
        }
        // Stops at the first difference, because later steps would build on a text that no longer
        // matches the model.
        ASSERT_EQ(runs(text), expected()) << "step " << step;
        for (NSUInteger index = 0; index < text->length(); ++index) {
            NSRange run;
            text->attributesAtIndex_effectiveRange(index, &run);
            ASSERT_TRUE(run.location <= index && index < NSMaxRange(run)) << "step " << step << " index " << index;
        }
    }
}
