#include "platform/Foundation/NSString.h"

#include <gtest/gtest.h>

#include "platform/Foundation/Foundation.h"

TEST(NSString, CountsUTF16UnitsAndKeepsSurrogatePairsApart) {
    Ref<NSString> text = NSString::stringWithUTF8String("a\xF0\x9F\x98\x80z");  // a, U+1F600, z
    ASSERT_TRUE(text);
    EXPECT_EQ(text->length(), 4u);
    EXPECT_EQ(text->characterAtIndex(1), 0xD83D);
    EXPECT_EQ(text->characterAtIndex(2), 0xDE00);
    EXPECT_EQ(text->characterAtIndex(3), u'z');
    EXPECT_EQ(text->UTF8String(), "a\xF0\x9F\x98\x80z");
    EXPECT_THROW(text->characterAtIndex(4), NSException);
}
