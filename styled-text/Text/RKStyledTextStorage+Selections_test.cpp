/*
 * Checks how a storage's runs are seen and changed through selection styles, and how the storage
 * is copied. The tests follow one pattern: make a text, change ranges of it inside fixture.step so
 * that undoLast can take the change back, then read values at single character positions on either
 * side of a run boundary. Where the number of edits matters, an observer records one entry for
 * each processed batch. The base style's font size is 12, so 20 marks the runs that were changed.
 */
#include <gtest/gtest.h>

#include "platform/Foundation/NSCharacterSet.h"
#include "styled-text/Text/TestSupport/StyledStorageFixture.h"
#include "styled-text/Text/WJTextAttributeNames.h"

using namespace style_test;

namespace storage_selections_test {

// Reads the first range alone, which is enough because stylesForRange gives each style exactly
// one.
std::vector<NSRange> rangesOf(NSArray* styles) {
    std::vector<NSRange> ranges;
    for (const id& style : *styles)
        ranges.push_back(cast<RKTextSelectionStyle>(style.get())->selectedRangeAtIndex(0));
    return ranges;
}

}  // namespace storage_selections_test
using namespace storage_selections_test;

TEST(RKStyledTextStorageSelections, SelectionStylesStandForTheRunsARangeTouches) {
    StyledStorageFixture fixture;
    Ref<RKStyledTextStorage> storage = fixture.storage("aaaabbbbcccc");
    fixture.step([&] { storage->setValue_forAttribute_range(number(20), RKFontSizeStyleAttribute, NSMakeRange(4, 4)); });
    // The range starts inside "aaaa" and ends inside "bbbb", so both runs are cut: 2 characters
    // from each.
    Ref<NSArray> styles = storage->stylesForRange(NSMakeRange(2, 4));
    EXPECT_EQ(rangesOf(styles), (std::vector<NSRange>{NSMakeRange(2, 2), NSMakeRange(4, 2)}));
    auto* second = cast<RKTextSelectionStyle>(styles->objectAtIndex(1));
    EXPECT_TRUE(second->selectionRelativeName()->isEqualToString(NS("Selected text")));
    // Over the base style, each holds only what its run adds.
    EXPECT_EQ(second->cascadeStyles().front().get(), fixture.base.get());
    EXPECT_EQ(numberValue(second->localValueForAttributeKey(NS("font-size"))), 20);
    // The first run has just the base style's values, so its selection style has none of its own.
    EXPECT_FALSE(cast<RKTextSelectionStyle>(styles->objectAtIndex(0))->hasLocallyDefinedAttributeKeys());
    EXPECT_EQ(storage->stylesForRange(NSMakeRange(3, 0))->count(), 0u);
    // The size change in the middle splits the text into "aaaa", "bbbb" and "cccc".
    EXPECT_EQ(storage->styles()->count(), 3u);
    EXPECT_EQ(fixture.storage("")->styles()->count(), 0u);

    // Changing one rewrites its part of the run alone, with undo.
    fixture.step([&] { second->setValue_forAttributeKey(number(1), NS("font-italic")); });
    EXPECT_EQ(fixture.numberAt(storage, 4, "font-italic"), 1);
    EXPECT_EQ(fixture.numberAt(storage, 6, "font-italic"), 0);
    fixture.undoLast();
    EXPECT_EQ(fixture.numberAt(storage, 4, "font-italic"), 0);
}

TEST(RKStyledTextStorageSelections, SettingAValueOverARangeBatchesEachStyle) {
    StyledStorageFixture fixture;
    Ref<RKStyledTextStorage> storage = fixture.storage("aaaabbbb");
    fixture.step([&] { storage->setValue_forAttribute_range(number(20), RKFontSizeStyleAttribute, NSMakeRange(4, 4)); });
    RecordingStorageObserver observer;
    storage->addProcessEditingObserver(&observer);
    bool changed = false;
    fixture.step([&] { changed = storage->setValue_forAttribute_range(HVColor::redColor(), RKFontFillStyleAttribute, NSMakeRange(0, 8)); });
    EXPECT_TRUE(changed);
    // The two runs differ in size, so the call works through two selection styles, and each writes
    // its run in one batch of its own.
    EXPECT_EQ(observer.masks.size(), 2u);
    EXPECT_TRUE(fixture.valueAt(storage, 0, "font-fill")->isEqual(HVColor::redColor()));
    EXPECT_TRUE(fixture.valueAt(storage, 7, "font-fill")->isEqual(HVColor::redColor()));
    // Setting the fill leaves the sizes of both runs as they were.
    EXPECT_EQ(fixture.sizesAt(storage, {0, 7}), (std::vector<double>{12, 20}));
    observer.masks.clear();
    // Setting the same colour again must return false and open no batch, since no run's attributes
    // would differ.
    fixture.step([&] { changed = storage->setValue_forAttribute_range(HVColor::redColor(), RKFontFillStyleAttribute, NSMakeRange(0, 8)); });
    EXPECT_FALSE(changed);
    EXPECT_TRUE(observer.masks.empty());
    EXPECT_FALSE(storage->setValue_forAttribute_range(HVColor::blueColor(), RKFontFillStyleAttribute, NSMakeRange(3, 0)));
    // The repeated red and the empty range left nothing to undo, so this takes back the first red
    // fill. The size 20 belongs to an earlier step and stays.
    fixture.undoLast();
    EXPECT_TRUE(fixture.valueAt(storage, 7, "font-fill")->isEqual(HVColor::blackColor()));
    EXPECT_EQ(fixture.sizesAt(storage, {7}), std::vector<double>{20});
    storage->removeProcessEditingObserver(&observer);

    // Deleting local styles brings every run back to the base style.
    fixture.step([&] { storage->deleteLocalStyles(NSMakeRange(6, 2)); });
    // Only (6, 2) is reset, so position 5 in the same run keeps size 20.
    EXPECT_EQ(fixture.sizesAt(storage, {5, 6}), (std::vector<double>{20, 12}));
}

TEST(RKStyledTextStorageSelections, FullRangeStyleKeepsWhatTheRunsShare) {
    StyledStorageFixture fixture;
    Ref<RKStyledTextStorage> storage = fixture.storage("aaaabbbb");
    // Italic over the whole text leaves it one run, so newFullRangeStyle takes its direct path.
    // The size change below splits the text and sends it through the comparison of runs.
    fixture.step([&] { storage->setValue_forAttribute(number(1), RKFontItalicStyleAttribute); });
    Ref<RKStyle> whole = storage->newFullRangeStyle();
    EXPECT_EQ(numberValue(whole->localValueForAttributeKey(NS("font-italic"))), 1);
    EXPECT_EQ(whole->cascadeStyles().front().get(), fixture.base.get());

    fixture.step([&] { storage->setValue_forAttribute_range(number(20), RKFontSizeStyleAttribute, NSMakeRange(4, 4)); });
    Ref<RKStyle> shared = storage->newFullRangeStyle();
    // Sizes 12 and 20 differ, so no size may remain, while the italic both runs have is kept.
    EXPECT_FALSE(shared->localValueForAttributeKey(NS("font-size")));
    EXPECT_EQ(numberValue(shared->localValueForAttributeKey(NS("font-italic"))), 1);
    ASSERT_EQ(shared->cascadeStyles().size(), 1u);
    EXPECT_EQ(shared->cascadeStyles().front().get(), fixture.base.get());
    // With no runs to read, the result has no values.
    Ref<RKStyle> empty = fixture.storage("")->newFullRangeStyle();
    EXPECT_TRUE(empty->isEmpty());
}

TEST(RKStyledTextStorageSelections, TypingStyleHandsItsAttributesBackForTheCurrentSelection) {
    StyledStorageFixture fixture;
    Ref<RKStyledTextStorage> storage = fixture.storage("abcdef");
    // The typing attributes are made from the base style itself, so the inspected style must start
    // without local values; the size set next is then its one difference.
    Ref<NSDictionary> typing = NSAttributedString_RKExtensions::copyTextAttributesFromStyle(fixture.base);
    Ref<RKTextSelectionStyle> style = storage->styleForInspectingTypingAttributes_range(typing, NSMakeRange(3, 0));
    EXPECT_TRUE(style->selectionRelativeName()->isEqualToString(NS("Text insertion")));
    EXPECT_FALSE(style->hasLocallyDefinedAttributeKeys());
    style->setFontSize(30);
    int calls = 0;
    Ref<NSDictionary> installed;
    // Keeps the last attributes handed over and counts the calls, so that a call which must not
    // happen can be told from one that hands over the same attributes.
    auto install = [&](NSDictionary* attributes) {
        ++calls;
        installed = attributes;
    };
    storage->styleForInspectingTextAttributesChanged_currentSelectionRange_setTypingAttributes(style, NSMakeRange(3, 0), install);
    ASSERT_EQ(calls, 1);
    // Reads the installed dictionary back as a style, to show that the edited size has reached the
    // text attributes.
    EXPECT_EQ(NSAttributedString_RKExtensions::newStyleFromTextAttributes_context(installed, fixture.context)->fontSize(), 30);
    // The selection moved on: nothing is installed.
    storage->styleForInspectingTextAttributesChanged_currentSelectionRange_setTypingAttributes(style, NSMakeRange(4, 0), install);
    EXPECT_EQ(calls, 1);
    // The typing style's runs did not change.
    EXPECT_EQ(fixture.sizesAt(storage, {2, 3}), (std::vector<double>{12, 12}));
}

TEST(RKStyledTextStorageSelections, CopiesAndReplacements) {
    StyledStorageFixture fixture;
    Ref<RKStyledTextStorage> storage = fixture.storage("a\tb\tc\t");
    fixture.step([&] { storage->setValue_forAttribute_range(number(20), RKFontSizeStyleAttribute, NSMakeRange(0, 2)); });
    // The full range must give the same object back, whereas a part must be another storage over
    // the same base style.
    EXPECT_EQ(storage->styledTextStorageFromSubrange(NSMakeRange(0, storage->length())).get(), storage.get());
    Ref<RKStyledTextStorage> part = storage->styledTextStorageFromSubrange(NSMakeRange(1, 3));
    EXPECT_NE(part.get(), storage.get());
    EXPECT_EQ(part->baseStyle(), fixture.base.get());
    EXPECT_EQ(part->length(), 3u);
    EXPECT_FALSE(part->attributesAtIndex_effectiveRange(0, nullptr)->objectForKey(WJFontDescriptorAttributeName));
    EXPECT_TRUE(storage->attributesAtIndex_effectiveRange(0, nullptr)->objectForKey(WJFontDescriptorAttributeName));
    Ref<NSMutableAttributedString> normal = storage->copyNormalMutableAttributedString();
    // The plain copy loses the descriptor attribute but keeps the font, so it can still be drawn
    // outside a styled storage.
    EXPECT_FALSE(normal->attributesAtIndex_effectiveRange(0, nullptr)->objectForKey(WJFontDescriptorAttributeName));
    EXPECT_TRUE(normal->attributesAtIndex_effectiveRange(0, nullptr)->objectForKey(kCTFontAttributeName));

    // The mutable copy has a base style of its own with the same values.
    Ref<RKStyledTextStorage> copy = cast<RKStyledTextStorage>(storage->mutableCopy().get());
    // Another object with equal values: a later change of one base style is not a change of the
    // other.
    EXPECT_NE(copy->baseStyle(), fixture.base.get());
    EXPECT_TRUE(copy->baseStyle()->hasLocalAttributesValuesEqualToStyle(fixture.base));
    EXPECT_TRUE(copy->string()->isEqualToString(storage->string()));

    RecordingStorageObserver observer;
    storage->addProcessEditingObserver(&observer);
    storage->replaceAllOccurrencesOfCharactersInSet_withString(NSCharacterSet::characterSetWithCharactersInString(NS("\t")),
                                                               NS("  "));
    EXPECT_TRUE(storage->string()->isEqualToString(NS("a  b  c  ")));
    // Each tab becomes two spaces in an edit of its own, so the observer sees a growth of 1 three
    // times, not 3 once.
    EXPECT_EQ(observer.changesInLength, (std::vector<NSInteger>{1, 1, 1}));
    EXPECT_EQ(observer.masks, (std::vector<NSUInteger>{2, 2, 2}));
    storage->removeProcessEditingObserver(&observer);
}

TEST(RKStyledTextStorageSelections, RunOverridingItsNamedStyleWithTheBaseValueKeepsIt) {
    StyledStorageFixture fixture;
    Ref<RKNamedStyle> heading = fixture.named("Heading");
    heading->enableUndo();
    // Size 20 is there to clash with the base style's 12, and the alignment gives the test a
    // second value to change later without touching the size.
    heading->setFontSize(20);
    heading->setValue_forAttributeKey(NS("center"), NS("paragraph-alignment"));
    Ref<RKStyledTextStorage> storage = fixture.storage("abcd");
    fixture.step([&] {
        // The text is still one run, so the style at index 0 covers all four characters.
        Ref<NSArray> selections = storage->stylesForRange(NSMakeRange(0, 4));
        cast<RKStyle>(selections->objectAtIndex(0))->setInheritedStyles(NSArray::arrayWithObject(heading));
    });
    // The second half goes back to the base style's size, which the named style does not have.
    fixture.step([&] { storage->setValue_forAttribute_range(number(12), RKFontSizeStyleAttribute, NSMakeRange(2, 2)); });
    EXPECT_EQ(fixture.sizesAt(storage, {0, 2}), (std::vector<double>{20, 12}));
    Ref<NSArray> selections = storage->stylesForRange(NSMakeRange(2, 2));
    EXPECT_EQ(cast<RKStyle>(selections->objectAtIndex(0))->fontSize(), 12);
    // A change of another value of the named style leaves that size alone.
    fixture.step([&] { heading->setValue_forAttributeKey(NS("right"), NS("paragraph-alignment")); });
    EXPECT_EQ(fixture.sizesAt(storage, {0, 2}), (std::vector<double>{20, 12}));
    // Position 3 lies in the half with its own size, yet it follows the new alignment, because
    // there it still had the heading's value.
    EXPECT_TRUE(fixture.valueAt(storage, 3, "paragraph-alignment")->isEqual(NS("right")));
}
