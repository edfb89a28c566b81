/*
 * Writes items with NSArchiver and reads them back, then feeds the unarchiver a truncated archive
 * and hand-made bytes to check that it refuses them.
 */
#include "platform/Foundation/NSUnarchiver.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/Foundation/NSArchiver.h"
#include "platform/Foundation/NSException.h"

TEST(NSUnarchiver, ReadsItemsBackInOrderAndFailsFromTheFirstMismatch) {
    Ref<NSArchiver> archiver = make<NSArchiver>();
    archiver->encodeChar(-3);
    archiver->encodeInt32(-70000);
    archiver->encodeUInt32(0xFFFFFFFF);
    archiver->encodeFloat(-0.0f);
    archiver->encodeFloat(std::nanf(""));
    archiver->encodeString(NS("Zeit \u00fc"));
    archiver->encodeString(nullptr);
    archiver->encodeFloat(2.5f);

    Ref<NSUnarchiver> unarchiver = make<NSUnarchiver>(archiver->archiverData());
    int8_t c;
    int32_t i;
    uint32_t u;
    float f;
    Ref<NSString> s;
    ASSERT_TRUE(unarchiver->decodeChar(&c) && unarchiver->decodeInt32(&i) && unarchiver->decodeUInt32(&u));
    EXPECT_EQ(c, -3);
    EXPECT_EQ(i, -70000);
    EXPECT_EQ(u, 0xFFFFFFFFu);
    ASSERT_TRUE(unarchiver->decodeFloat(&f));
    // Negative zero compares equal to zero, so the sign bit is checked as well.
    EXPECT_TRUE(f == 0 && std::signbit(f));
    ASSERT_TRUE(unarchiver->decodeFloat(&f));
    EXPECT_TRUE(std::isnan(f));
    ASSERT_TRUE(unarchiver->decodeString(&s));
    EXPECT_EQ(s->UTF8String(), "Zeit \u00fc");
    ASSERT_TRUE(unarchiver->decodeString(&s));
    EXPECT_FALSE(s);
    // A float where an integer is asked for: this and every later decode fail.
    EXPECT_FALSE(unarchiver->decodeUInt32(&u));
    // The next item really is a float, 2.5, yet it is refused because the failure before it
    // sticks.
    EXPECT_FALSE(unarchiver->decodeFloat(&f));
    // The refused float was not consumed, so the offset stays short of the end.
    EXPECT_FALSE(unarchiver->isAtEnd());

    Ref<NSData> whole = archiver->archiverData();
    // The char item takes five bytes, so seven leave the int32's tag and one of its four value
    // bytes.
    Ref<NSUnarchiver> cut = make<NSUnarchiver>(whole->subdataWithRange(NSMakeRange(0, 7)));
    EXPECT_TRUE(cut->decodeChar(&c));
    EXPECT_FALSE(cut->decodeInt32(&i));
    EXPECT_THROW(cut->encodeChar(1), NSException);
}

TEST(NSUnarchiver, RefusesStringsThatRunPastTheEndOrAreNotUTF8) {
    // Claims nine bytes of text where two follow.
    const uint8_t longer[] = {'@', 9, 0, 0, 0, 'a', 'b'};
    // The length fits, but 0xC3 opens a two-byte sequence and 0x28 cannot continue one.
    const uint8_t invalid[] = {'@', 2, 0, 0, 0, 0xC3, 0x28};
    for (auto* bytes : {&longer, &invalid}) {
        Ref<NSUnarchiver> unarchiver = make<NSUnarchiver>(NSData::dataWithBytes_length(*bytes, sizeof *bytes));
        Ref<NSString> s;
        EXPECT_FALSE(unarchiver->decodeString(&s));
    }
}
