/*
 * Checks number objects across their boolean, integer and floating-point kinds: equality and
 * ordering go by value, while the boolean and floating-point kinds can still be told apart.
 * Booleans come from shared instances, so the tests compare pointers and reference counts as well
 * as values. The rest covers narrowing conversions, comparison across signedness and the text
 * form.
 */
#include "platform/Foundation/NSNumber.h"

#include <gtest/gtest.h>

#include "platform/Foundation/Foundation.h"

TEST(NSNumber, KindsStayApartButCompareByValue) {
    Ref<NSNumber> yes = NSNumber::numberWithBool(true);
    Ref<NSNumber> one = NSNumber::numberWithInt(1);
    Ref<NSNumber> oneDouble = NSNumber::numberWithDouble(1.0);
    EXPECT_TRUE(yes->isBoolean());
    EXPECT_FALSE(one->isBoolean());
    EXPECT_TRUE(oneDouble->isFloatingPoint());
    EXPECT_TRUE(yes->isEqual(one));
    EXPECT_TRUE(one->isEqual(oneDouble));
    // Equal objects must hash alike; otherwise a hashed collection could hold 1 and 1.0 as two
    // different keys.
    EXPECT_EQ(one->hash(), oneDouble->hash());
    EXPECT_EQ(NSNumber::numberWithBool(true).get(), yes.get());
    EXPECT_FALSE(NSNumber::numberWithDouble(1.5)->isEqual(one));
}

// The shared booleans are handed out without a retain, which only an immortal count makes sound.
TEST(NSNumber, SharedBooleansOutliveEveryOwner) {
    for (bool value : {false, true}) {
        Ref<NSNumber> shared = NSNumber::numberWithBool(value);
        int32_t count = shared->retainCount();
        for (int owner = 0; owner < 3; ++owner) {
            Ref<NSNumber> held = NSNumber::numberWithBool(value);
            Ref<NSNumber> copy = held;
            EXPECT_EQ(held.get(), shared.get());
        }
        EXPECT_EQ(shared->retainCount(), count);
        EXPECT_EQ(shared->boolValue(), value);
    }
}

TEST(NSNumber, ConversionsAndOrdering) {
    EXPECT_EQ(NSNumber::numberWithInt(-1)->unsignedIntValue(), 4294967295u);
    EXPECT_EQ(NSNumber::numberWithDouble(2.9)->intValue(), 2);
    EXPECT_EQ(NSNumber::numberWithLongLong(1LL << 40)->longLongValue(), 1LL << 40);
    // Read as a signed 64-bit value, UINT64_MAX would be -1 and compare equal here, so the order
    // is checked from both sides.
    EXPECT_EQ(NSNumber::numberWithUnsignedLongLong(UINT64_MAX)->compare(NSNumber::numberWithInt(-1)),
              NSOrderedDescending);
    EXPECT_EQ(NSNumber::numberWithInt(-1)->compare(NSNumber::numberWithUnsignedLongLong(UINT64_MAX)), NSOrderedAscending);
    EXPECT_EQ(NSNumber::numberWithBool(false)->description()->UTF8String(), "0");
    EXPECT_EQ(NSNumber::numberWithDouble(0.1)->description()->UTF8String(), "0.1");
    // Widened to double, 0.1f is about 0.100000001490116, so the text has to be made at float
    // precision.
    EXPECT_EQ(NSNumber::numberWithFloat(0.1f)->description()->UTF8String(), "0.1");
}
