/*
 * Checks formatting through stringWithFormat, comparing the results as UTF-8: integer sizes,
 * padding, positions, null values and missing arguments.
 */
#include "platform/Foundation/StringFormat.h"

#include <gtest/gtest.h>

#include "platform/Foundation/Foundation.h"

namespace {
std::string format(NSString* fmt, auto... arguments) { return NSString::stringWithFormat(fmt, arguments...)->UTF8String(); }
}  // namespace

TEST(StringFormat, ConversionsFollowThe32BitPlatform) {
    // 1LL << 40 does not fit in 32 bits, so the last field shows that %lld keeps all 64.
    EXPECT_EQ(format(NS("%d|%ld|%lld"), 5, -6, 1LL << 40), "5|-6|1099511627776");
    EXPECT_EQ(format(NS("%u"), -1), "4294967295");
    EXPECT_EQ(format(NS("%lu"), -1), "4294967295");
    EXPECT_EQ(format(NS("%llu"), -1LL), "18446744073709551615");
    EXPECT_EQ(format(NS("%x %X %04x"), 255, 255, 10), "ff FF 000a");
    EXPECT_EQ(format(NS("%5.2f|%-4d|%e"), 3.14159, 7, 1000.0), " 3.14|7   |1.000000e+03");
    EXPECT_EQ(format(NS("%c%s at %s:%d"), '-', "save:", "file.m", 42), "-save: at file.m:42");
    EXPECT_EQ(format(NS("100%%")), "100%");
}

TEST(StringFormat, ObjectsStringsAndCharacters) {
    Ref<NSNumber> number = NSNumber::numberWithInt(3);
    EXPECT_EQ(format(NS("<%@> <%@>"), number, nullptr), "<3> <(null)>");
    EXPECT_EQ(format(NS("%C"), char16_t(0x00E9)), "\xC3\xA9");
    EXPECT_EQ(format(NS("%s"), static_cast<const char*>(nullptr)), "(null)");
    // Explicit positions pick the second argument first, so the words come out swapped.
    EXPECT_EQ(format(NS("%2$@ %1$@"), NS("world"), NS("hello")), "hello world");
    EXPECT_EQ(format(NS("%.3s|%5s"), "abcdef", "ab"), "abc|   ab");
    EXPECT_EQ(format(NS("%p"), reinterpret_cast<const void*>(0x1f)), "0x1f");
}

TEST(StringFormat, MissingArgumentsPrintNothing) {
    // The sequences end at d and @, so b and c are plain text and remain when both arguments are
    // missing.
    EXPECT_EQ(format(NS("a%db%@c")), "abc");
    EXPECT_EQ(format(NS("trailing %")), "trailing %");
}
