/*
 * Checks how long a selection style keeps its ranges and its storage. The first test runs the same
 * edits over a styled and a plain storage, so both ways of observing are covered, and then probes
 * the index check at its boundary. The second drops the caller's reference to each kind of storage
 * and looks at what the style still has.
 */
#include "styled-text/Text/RKTextSelectionStyle.h"

#include <gtest/gtest.h>

#include "styled-text/Text/TestSupport/StyledStorageFixture.h"
#include "styled-text/Text/WJConcreteTextStorage.h"

using namespace style_test;

namespace selection_style_test {

// The style copies the ranges while this call runs, so the by-value vector may end with it.
Ref<RKTextSelectionStyle> selectionOf(StyleFixture& fixture, WJTextStorage_* storage, std::vector<NSRange> ranges) {
    auto style = make<RKTextSelectionStyle>();
    style->initWithContext_cascadeStyles(fixture.context, nullptr);
    style->setTextStorage_selectedRanges_selectedRangeCount(storage, ranges.data(), NSUIntegerFromSize(ranges.size()));
    return style;
}

}  // namespace selection_style_test
using namespace selection_style_test;

TEST(RKTextSelectionStyle, RangesLastUntilTheLengthChanges) {
    StyledStorageFixture fixture;
    Ref<RKStyledTextStorage> styled = fixture.storage("hello world");
    auto plain = make<WJConcreteTextStorage>(NS("hello world"));
    // The styled storage reports edits by direct observer calls and the plain one by notification;
    // the expectations are the same for both.
    for (WJTextStorage_* storage : {static_cast<WJTextStorage_*>(styled.get()), static_cast<WJTextStorage_*>(plain.get())}) {
        Ref<RKTextSelectionStyle> style = selectionOf(fixture, storage, {NSMakeRange(0, 5), NSMakeRange(6, 5)});
        // An edit of attributes alone, such as making the selection bold, keeps the ranges.
        storage->setAttributes_range(storage->attributesAtIndex_effectiveRange(0, nullptr), NSMakeRange(0, 5));
        EXPECT_EQ(style->selectedRangeCount(), 2u);
        EXPECT_EQ(style->selectedRangeAtIndex(1), NSMakeRange(6, 5));
        Ref<NSArray> texts = cast<NSArray>(style->debugDictionary()->objectForKey(NS("selectedRanges")));
        ASSERT_TRUE(texts);
        EXPECT_TRUE(cast<NSString>(texts->objectAtIndex(1))->isEqualToString(NS("{6, 5}")));
        // Typing one character drops them all.
        storage->replaceCharactersInRange_withString(NSMakeRange(5, 0), NS("!"));
        // Inserting at the empty range {5, 0} takes the text from 11 to 12 characters, a change of
        // 1. The range {0, 5} lies wholly before that point and is dropped too.
        EXPECT_EQ(style->selectedRangeCount(), 0u);
        EXPECT_FALSE(style->debugDictionary()->objectForKey(NS("selectedRanges")));
        EXPECT_EQ(reasonOf([&] { style->selectedRangeAtIndex(0); }), "Requested range index 0 is >= count of 0");
    }
    // With two ranges the valid indexes are 0 and 1, so index 2 is the first that must raise.
    Ref<RKTextSelectionStyle> two = selectionOf(fixture, styled, {NSMakeRange(0, 1), NSMakeRange(2, 1)});
    EXPECT_EQ(reasonOf([&] { two->selectedRangeAtIndex(2); }), "Requested range index 2 is >= count of 2");
}

TEST(RKTextSelectionStyle, OutlivesItsStyledStorage) {
    StyledStorageFixture fixture;
    Ref<RKStyledTextStorage> storage = fixture.storage("hello");
    Ref<RKTextSelectionStyle> style = selectionOf(fixture, storage, {NSMakeRange(1, 3)});
    // This was the last reference, as the style holds none to a styled storage. The destruction
    // callback clears the pointer but leaves the ranges.
    storage = nullptr;
    EXPECT_FALSE(style->textStorage());
    EXPECT_EQ(style->selectedRangeCount(), 1u);
    EXPECT_EQ(style->selectedRangeAtIndex(0), NSMakeRange(1, 3));
    // A plain storage is held by the style.
    auto plain = make<WJConcreteTextStorage>(NS("abc"));
    WJTextStorage_* held = plain.get();
    Ref<RKTextSelectionStyle> holding = selectionOf(fixture, plain, {NSMakeRange(0, 1)});
    plain = nullptr;
    EXPECT_EQ(holding->textStorage(), held);
    // Reading through the raw pointer is valid only because the style still owns the storage.
    EXPECT_EQ(held->length(), 3u);
}
