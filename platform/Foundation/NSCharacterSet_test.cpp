/*
 * Checks the character sets against expected members, against the byte layout of the bitmap, and
 * through a chain of edits on a mutable set. The last test runs in order on one set: each step
 * starts from what the step before it left, so moving a line changes the expected answers.
 */
#include "platform/Foundation/NSCharacterSet.h"

#include <gtest/gtest.h>

#include "platform/Foundation/Foundation.h"

TEST(NSCharacterSet, StandardSetsFollowUnicodeProperties) {
    // Both strings are walked one UTF-16 unit at a time, so a case can hold only characters of the
    // Basic Multilingual Plane; a surrogate pair would be tested as two separate halves.
    struct Case {
        NSCharacterSet* set;
        std::u16string members;
        std::u16string others;
    };
    for (const Case& c : std::vector<Case>{
             {NSCharacterSet::whitespaceCharacterSet(), u" \t\u00A0\u3000", u"\n\rx"},
             {NSCharacterSet::whitespaceAndNewlineCharacterSet(), u" \t\n\r\u000B\u000C\u0085\u2028", u"x-"},
             {NSCharacterSet::newlineCharacterSet(), u"\n\r\u2029", u" \t"},
             {NSCharacterSet::decimalDigitCharacterSet(), u"09\u0663", u"aⅣ"},
             {NSCharacterSet::letterCharacterSet(), u"aZ\u00E9\u0301\u4E2D", u"1 _"},
             {NSCharacterSet::alphanumericCharacterSet(), u"a1\u2163", u" -"},
             {NSCharacterSet::uppercaseLetterCharacterSet(), u"A\u00C9", u"a1"},
             {NSCharacterSet::lowercaseLetterCharacterSet(), u"a\u00E9", u"A1"},
             {NSCharacterSet::punctuationCharacterSet(), u".,!\u00BF", u"a+"},
         }) {
        for (unichar member : c.members)
            EXPECT_TRUE(c.set->characterIsMember(member)) << int(member);
        for (unichar other : c.others)
            EXPECT_FALSE(c.set->characterIsMember(other)) << int(other);
    }
}

TEST(NSCharacterSet, BitmapHoldsTheFirstPlaneThenEachUsedPlane) {
    Ref<NSMutableCharacterSet> set = NSMutableCharacterSet::characterSetWithCharactersInString(NS("A"));
    set->addCharactersInRange(NSMakeRange(0x1F600, 9));  // plane 1: byte 0xF600 >> 3 = 0x1EC0, bits 0-7, then bit 0
    Ref<NSData> bitmap = set->bitmapRepresentation();
    // Plane 0 takes 8192 bytes, plane 1 takes one byte for its number and 8192 more: 16385 in all.
    ASSERT_EQ(bitmap->length(), 8192u * 2 + 1);
    // "A" is 0x41, or 65: byte 65 >> 3 = 8, bit 65 & 7 = 1, hence 0x02.
    EXPECT_EQ(bitmap->bytes()[8], 0x02);
    EXPECT_EQ(bitmap->bytes()[8192], 1);
    EXPECT_EQ(bitmap->bytes()[8193 + 0x1EC0], 0xFF);
    EXPECT_EQ(bitmap->bytes()[8193 + 0x1EC1], 0x01);
    // The first plane is written even when the set is empty; later planes appear only when they
    // have members.
    EXPECT_EQ(NSCharacterSet::characterSetWithRange(NSMakeRange(0, 0))->bitmapRepresentation()->length(), 8192u);
}

TEST(NSCharacterSet, MutatesCopiesAndInverts) {
    Ref<NSMutableCharacterSet> set = cast<NSMutableCharacterSet>(NSCharacterSet::decimalDigitCharacterSet()->mutableCopy());
    ASSERT_TRUE(set);
    set->addCharactersInString(NS("x"));
    // Takes out "0" to "4", so "5" is the first digit left.
    set->removeCharactersInRange(NSMakeRange(u'0', 5));
    EXPECT_TRUE(set->characterIsMember(u'x'));
    EXPECT_FALSE(set->characterIsMember(u'4'));
    EXPECT_TRUE(set->characterIsMember(u'5'));
    // The standard set must not see edits made to its mutable copy.
    EXPECT_FALSE(NSCharacterSet::decimalDigitCharacterSet()->characterIsMember(u'x'));

    // Copied before the inversion, so it must keep the old members.
    Ref<NSCharacterSet> frozen = cast<NSCharacterSet>(set->copy());
    set->invert();
    EXPECT_FALSE(set->characterIsMember(u'x'));
    EXPECT_TRUE(set->characterIsMember(u'4'));
    EXPECT_TRUE(set->longCharacterIsMember(0x10FFFF));
    EXPECT_FALSE(set->longCharacterIsMember(0x110000));
    EXPECT_TRUE(frozen->characterIsMember(u'x'));
    EXPECT_TRUE(frozen->invertedSet()->isEqual(set));

    // The inverted set holds "4" but not "x", so only "4" is common to both.
    set->formIntersectionWithCharacterSet(NSCharacterSet::characterSetWithCharactersInString(NS("4x")));
    EXPECT_TRUE(set->isEqual(NSCharacterSet::characterSetWithCharactersInString(NS("4"))));
    // The range runs to 0x1100EF, past the last code point 0x10FFFF; the part within Unicode must
    // still be added.
    set->formUnionWithCharacterSet(NSCharacterSet::characterSetWithRange(NSMakeRange(0x10FFF0, 0x100)));
    EXPECT_TRUE(set->longCharacterIsMember(0x10FFFF));
    set->removeCharactersInString(NS("4"));
    EXPECT_FALSE(set->characterIsMember(u'4'));
}
