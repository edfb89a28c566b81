/*
 * Tests the bitmap layout, the clamping of ranges, set arithmetic, copying, conversion from
 * platform sets and the debug text. Each test builds the sets it changes, so the tests do not
 * depend on their order; the shared whitespace set is only read.
 */
#include "foundation/DataStructures/TQCharacterSet.h"

#include <gtest/gtest.h>

#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/NSCharacterSet.h"

// Looks at raw bytes because bitmapRep is public and read directly, which makes the layout part of
// the contract.
TEST(TQCharacterSet, KeepsUnitCAsBitCAnd7OfByteCShiftedBy3) {
    auto set = make<TQCharacterSet>();
    set->addCharacter(u'A');  // 0x41: byte 8, bit 1
    set->addCharacter(0xFFFF);
    EXPECT_EQ(set->bitmapRep[8], 0x02);
    // 0xFFFF >> 3 is 8191 and 0xFFFF & 7 is 7, so the last unit is the top bit of the last byte.
    EXPECT_EQ(set->bitmapRep[8191], 0x80);
    set->removeCharacter(u'A');
    EXPECT_EQ(set->bitmapRep[8], 0x00);
    EXPECT_TRUE(set->characterIsMember(0xFFFF));
}

TEST(TQCharacterSet, RangesStopAtTheLastUnit) {
    auto set = make<TQCharacterSet>();
    // The range would end at 0x100FF. Cut to 16 bits, its tail would land on 0x0000 to 0x00FF,
    // hence the check of 0x00FF below.
    set->addCharactersInRange(NSMakeRange(0xFF00, 0x200));
    EXPECT_FALSE(set->characterIsMember(0xFEFF));
    EXPECT_TRUE(set->characterIsMember(0xFF00));
    EXPECT_TRUE(set->characterIsMember(0xFFFF));
    EXPECT_FALSE(set->characterIsMember(0x00FF));  // nothing wrapped round to the start
    set->removeCharactersInRange(NSMakeRange(0xFFFE, 5));
    EXPECT_FALSE(set->characterIsMember(0xFFFE));
    EXPECT_TRUE(set->characterIsMember(0xFFFD));
    set->addCharactersInRange(NSMakeRange(0x10000, 10));
    // In 32 bits this range's end would wrap to 0x0F, so unit 0 would show a mistake.
    set->addCharactersInRange(NSMakeRange(0xFFFFFFF0, 0x20));
    EXPECT_FALSE(set->characterIsMember(0));
}

TEST(TQCharacterSet, CombinesInvertsAndCopies) {
    auto empty = make<TQCharacterSet>();
    empty->invert();
    for (unichar c : {unichar(0), unichar(0xD800), unichar(0xFFFF)})
        EXPECT_TRUE(empty->characterIsMember(c));

    auto letters = TQCharacterSet::characterSetWithString(NS("abc"));
    auto other = make<TQCharacterSet>(NS("cd"));
    letters->addCharactersFromTQCharacterSet(other);
    EXPECT_TRUE(letters->characterIsMember(u'd'));
    // The union held a, b, c and d; after this c and d remain, and the next two edits leave d and
    // z to be copied.
    letters->removeCharactersFromTQCharacterSet(make<TQCharacterSet>(NS("ab")));
    EXPECT_FALSE(letters->characterIsMember(u'a'));
    EXPECT_TRUE(letters->characterIsMember(u'c'));
    letters->removeCharactersInString(NS("c"));
    letters->addCharactersInString(NS("z"));

    Ref<TQCharacterSet> copy = cast<TQCharacterSet>(letters->copy());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), letters.get());
    // Clearing the original after the copy shows that the two do not share storage.
    letters->removeAllCharacters();
    EXPECT_TRUE(copy->characterIsMember(u'z'));
    EXPECT_TRUE(copy->characterIsMember(u'd'));
    EXPECT_FALSE(copy->characterIsMember(u'c'));
    copy->addAllCharacters();
    EXPECT_TRUE(copy->characterIsMember(0x1234));
}

TEST(TQCharacterSet, ConvertsPlatformSetsByTheirFirstPlane) {
    Ref<NSMutableCharacterSet> platform = NSMutableCharacterSet::characterSetWithCharactersInString(NS("a\u20AC"));
    // The low 16 bits of this code point are 0xF600, the unit that would appear if the plane were
    // dropped by truncation.
    platform->addCharactersInRange(NSMakeRange(0x1F600, 1));  // outside the first plane
    auto set = make<TQCharacterSet>(platform.get());
    EXPECT_TRUE(set->characterIsMember(u'a'));
    EXPECT_TRUE(set->characterIsMember(0x20AC));
    EXPECT_FALSE(set->characterIsMember(0xF600));

    set->removeCharactersFromCharacterSet(NSCharacterSet::characterSetWithCharactersInString(NS("a")));
    EXPECT_FALSE(set->characterIsMember(u'a'));
    set->addCharactersFromCharacterSet(NSCharacterSet::decimalDigitCharacterSet());
    EXPECT_TRUE(set->characterIsMember(u'7'));
    EXPECT_TRUE(set->characterIsMember(0x0663));  // ARABIC-INDIC DIGIT THREE

    auto whitespace = TQCharacterSet::whitespaceTQCharacterSet();
    for (unichar c : {u' ', u'\t', u'\r', u'\n'})
        EXPECT_TRUE(whitespace->characterIsMember(c));
    EXPECT_FALSE(whitespace->characterIsMember(0x00A0));
}

TEST(TQCharacterSet, DescribesItsMembersAsRuns) {
    // The letters are out of order to show that runs follow unit values, not the order of
    // insertion.
    auto set = TQCharacterSet::characterSetWithString(NS("xbca"));
    EXPECT_EQ(cast<NSString>(set->debugDictionary()->objectForKey(NS("ranges")))->UTF8String(), "'a' - 'c', 'x'");
    set->addCharacter(0xFFFF);
    // Puts single-unit runs at both ends of the scan. The expected text is built with a format
    // because it contains a NUL, which would end a C literal early.
    set->addCharacter(0);
    EXPECT_TRUE(cast<NSString>(set->debugDictionary()->objectForKey(NS("ranges")))
                    ->isEqualToString(NSString::stringWithFormat(NS("'%C', 'a' - 'c', 'x', '%C'"), unichar(0),
                                                                 unichar(0xFFFF))));
}
