/*
 * Pins down how strings are read as flags, integers, hexadecimal and decimal numbers, collections
 * and data. Most tests are tables of a text and its expected value, with the text printed on
 * failure. The integer table runs each text through six readings, so differences of width and sign
 * stand side by side.
 */
#include "foundation/OpenStepExtensions/NSString+TQConversion.h"

#include <gtest/gtest.h>

#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/Foundation/OpenStepPropertyList.h"

namespace {

Ref<NSString> string(const char* utf8) { return NSString::stringWithUTF8String(utf8); }

}  // namespace

TEST(NSStringTQConversion, BoolValueAcceptsOnlyWholeWords) {
    // Every reader of a flag from text answers alike: the string itself and the preferences too.
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    // Each word is read in three ways, by the free function, by the string and by the preferences,
    // and all three must agree.
    for (const char* yes : {"yes", "YES", "Y", "y", "TRUE", "true", "tRuE", "1"}) {
        EXPECT_TRUE(boolValue(string(yes))) << yes;
        EXPECT_TRUE(string(yes)->boolValue()) << yes;
        defaults->setObject_forKey(string(yes), NS("TestBoolValueWord"));
        EXPECT_TRUE(defaults->boolForKey(NS("TestBoolValueWord"))) << yes;
    }
    // Surrounding spaces are not trimmed, and a number other than exactly "1" is false, even "01"
    // and "11".
    for (const char* no : {"01", "2", " YES", "YES ", "", "on", "no", "t", "yes!", "11"}) {
        EXPECT_FALSE(boolValue(string(no))) << no;
        EXPECT_FALSE(string(no)->boolValue()) << no;
        defaults->setObject_forKey(string(no), NS("TestBoolValueWord"));
        EXPECT_FALSE(defaults->boolForKey(NS("TestBoolValueWord"))) << no;
    }
    // The standard preferences are shared by the whole process, so the key is taken out again.
    defaults->removeObjectForKey(NS("TestBoolValueWord"));
    EXPECT_FALSE(boolValue(nullptr));
}

TEST(NSStringTQConversion, IntegerReadingsFollowTheCLibraryAtTheirWidths) {
    struct Case {
        const char* text;
        long long asLongLong;
        unsigned long long asUnsignedLongLong;
        uint32_t asUnsignedLong;
    };
    // Unsigned columns show a minus wrapping at their own width: -7 is 2^64 - 7 in the third and
    // 2^32 - 7 in the fourth. Out of range stops at the limit instead of wrapping, so 4294967296,
    // one more than 32 bits hold, gives 4294967295 and not 0.
    const Case cases[] = {
        {"12abc", 12, 12, 12},
        {"  -7", -7, 18446744073709551609ULL, 4294967289U},
        {"-1", -1, UINT64_MAX, 4294967295U},
        {"99999999999", 99999999999LL, 99999999999ULL, 4294967295U},
        {"-99999999999", -99999999999LL, 18446743973709551617ULL, 4294967295U},
        {"9223372036854775808", INT64_MAX, 9223372036854775808ULL, 4294967295U},
        {"-9223372036854775809", INT64_MIN, 9223372036854775807ULL, 4294967295U},
        {"99999999999999999999", INT64_MAX, UINT64_MAX, 4294967295U},
        {"4294967296", 4294967296LL, 4294967296ULL, 4294967295U},
        {"+42", 42, 42, 42},
        {"x1", 0, 0, 0},
        {"", 0, 0, 0},
        {"12345678901234567890123456789", INT64_MAX, UINT64_MAX, 4294967295U},  // longer than the local buffer
        {"7\xC3\xA9", 7, 7, 7},                                                   // not ASCII
    };
    for (const Case& c : cases) {
        Ref<NSString> text = string(c.text);
        // The readings in pairs share a column because they must give the same value for the same
        // text.
        EXPECT_EQ(longLongValue(text), c.asLongLong) << c.text;
        EXPECT_EQ(maxIntegerValue(text), c.asLongLong) << c.text;
        EXPECT_EQ(unsignedLongLongValue(text), c.asUnsignedLongLong) << c.text;
        EXPECT_EQ(maxUnsignedIntegerValue(text), c.asUnsignedLongLong) << c.text;
        EXPECT_EQ(unsignedLongValue(text), c.asUnsignedLong) << c.text;
        EXPECT_EQ(unsignedIntValue(text), c.asUnsignedLong) << c.text;
    }
}

TEST(NSStringTQConversion, HexValueReadsItsOwnWay) {
    struct Case {
        const char* text;
        uint32_t value;
    };
    // Spaces may stand between digits ("1 0" is 0x10, or 16), a capital X or a stray letter turns
    // the whole value into 0, and of nine digits the first is shifted out.
    const Case cases[] = {
        {"ff", 255},          {"  0x1A", 26},           {"0X1A", 0},          {"1 0", 16},
        {"1F 2", 0x1F2},      {"fg", 0},                {"123456789", 0x23456789},
        {"", 0},              {"0x", 0},                {"12g", 0},           {"\xE2\x80\x83" "ab", 0xAB},  // em space
        {"0000000000000000000000000000000000000000ff", 0},  // the digits past the 40th unit are not read
    };
    for (const Case& c : cases)
        EXPECT_EQ(hexValue(string(c.text)), c.value) << c.text;
    // Unlike hexValue, this reading accepts a capital X and keeps more than 32 bits, here ten
    // digits.
    EXPECT_EQ(maxHexValue(NS("0X1A")), 26u);
    EXPECT_EQ(maxHexValue(NS("ffffffffff")), 0xffffffffffULL);
}

TEST(NSStringTQConversion, DecimalAndOtherValues) {
    Ref<NSDecimalNumber> decimal = decimalNumberValue(NS("12.50"));
    // The trailing zero survives, so the number keeps the scale it was written with.
    EXPECT_EQ(decimal->description()->UTF8String(), "12.50");
    NSDecimal value = decimalValue(NS("-0.001"));
    EXPECT_TRUE(value.isNegative);
    // -0.001 is held as mantissa 1 with exponent -3 and a separate sign.
    EXPECT_EQ(value.exponent, -3);
    EXPECT_EQ(uint64_t(value.mantissa), 1u);
    // Text that is no number gives a decimal marked as such, while a null string gives a default
    // one.
    EXPECT_TRUE(decimalValue(NS("abc")).isNotANumber);
    EXPECT_EQ(decimalValue(nullptr), NSDecimal{});

    Ref<NSNumber> number = numberValue(NS("99999999999"));
    // The value goes through the 32-bit intValue, which stops at its maximum.
    EXPECT_EQ(number->longLongValue(), INT32_MAX);
    NSString* a = NS("a");
    EXPECT_EQ(arrayValue(a)->objectAtIndex(0), a);

    id dictionary = dictionaryValue(NS("{ a = 1; b = (x, \"y z\"); }"));
    ASSERT_TRUE(cast<NSDictionary>(dictionary));
    // A dictionary may be written without its outer braces; both forms must give the same
    // description.
    EXPECT_EQ(dictionary->description()->UTF8String(), dictionaryValue(NS("a = 1; b = (x, \"y z\");"))->description()->UTF8String());
    EXPECT_THROW(dictionaryValue(NS("{ a = 1")), NSException);

    Ref<NSData> ascii = dataValue(string("caf\xC3\xA9!"));
    // The accented letter is two bytes in UTF-8 but one character, so a single question mark
    // replaces it.
    EXPECT_EQ(std::string(ascii->view()), "caf?!");
}

TEST(NSStringTQConversion, StringWithDataInAnEncoding) {
    auto data = [](const char* bytes) { return NSData::dataWithBytes_length(bytes, NSUInteger(strlen(bytes))); };
    EXPECT_EQ(NSString_TQConversion::stringWithData_encoding(data("caf\xC3\xA9"), NSUTF8StringEncoding)->UTF8String(),
              "caf\xC3\xA9");
    EXPECT_EQ(NSString_TQConversion::stringWithData_encoding(data("caf\xE9"), NSISOLatin1StringEncoding)->UTF8String(),
              "caf\xC3\xA9");
    // Byte 0x80 is the euro sign in this code page, U+20AC, which takes three bytes in UTF-8.
    EXPECT_EQ(NSString_TQConversion::stringWithData_encoding(data("\x80"), NSWindowsCP1252StringEncoding)->UTF8String(),
              "\xE2\x82\xAC");
    // 0xE9 opens a three-byte sequence in UTF-8 that never follows, and it lies above the ASCII
    // range, so both decodings give null.
    EXPECT_FALSE(NSString_TQConversion::stringWithData_encoding(data("caf\xE9"), NSUTF8StringEncoding));
    EXPECT_FALSE(NSString_TQConversion::stringWithData_encoding(data("caf\xE9"), NSASCIIStringEncoding));
}
