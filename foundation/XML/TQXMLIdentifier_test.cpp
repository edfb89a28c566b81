/*
 * Checks the shape and variety of random identifiers, the exact bit layout of the conversion, and
 * which texts pass as identifiers.
 */
#include "foundation/XML/TQXMLIdentifier.h"

#include <gtest/gtest.h>

#include <set>

namespace {
const std::u16string alphabet = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
}

TEST(TQXMLIdentifier, RandomIdentifiersHaveTheFixedShape) {
    std::set<std::u16string> seen;
    for (int i = 0; i < 500; ++i) {
        Ref<NSString> identifier = TQXMLCreateRandomIdentifier();
        std::u16string text(identifier->characters());
        ASSERT_EQ(text.size(), 11u);
        // Four bits choose the first character, so its index is at most 15, which is "p".
        EXPECT_TRUE(text[0] >= u'a' && text[0] <= u'p') << identifier->UTF8String();
        EXPECT_EQ(text.find_first_not_of(alphabet), std::u16string::npos);
        EXPECT_TRUE(TQXMLIsValidIdentifier(identifier));
        seen.insert(text);
    }
    // If the draws are uniform over 2^64 values, 500 of them hold a repeat with a chance of about
    // 7 in 10^15, so the check is stable.
    EXPECT_EQ(seen.size(), 500u);
}

TEST(TQXMLIdentifier, EveryBitOfTheDrawIsUsedOnce) {
    EXPECT_EQ(TQXMLIdentifierFromUInt64(0)->UTF8String(), "aaaaaaaaaaa");
    // All bits set give index 15, "p", for the first character and index 63, "_", for the other
    // ten.
    EXPECT_EQ(TQXMLIdentifierFromUInt64(~0ULL)->UTF8String(), "p__________");
    EXPECT_EQ(TQXMLIdentifierFromUInt64(0xF)->UTF8String(), "paaaaaaaaaa");
    // Bit 4 is the lowest bit of the second character and gives it index 1, "b".
    EXPECT_EQ(TQXMLIdentifierFromUInt64(1ULL << 4)->UTF8String(), "abaaaaaaaaa");
    // The last character takes bits 58-63, so bit 63 alone gives index 32, "G".
    EXPECT_EQ(TQXMLIdentifierFromUInt64(1ULL << 63)->UTF8String(), "aaaaaaaaaaG");  // bit 5 of the last six
}

TEST(TQXMLIdentifier, ValidityFollowsTheXMLNameCharacters) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"_1", true},
        {":a", true},
        {"a1.b-c_d:e", true},
        {"\xC3\xA9t\xC3\xA9", true},        // été
        {"\xD0\xB4\xD0\xB0", true},         // да
        {"\xE6\x97\xA5\xE6\x9C\xAC", true}, // 日本
        {"", false},
        {"1a", false},
        {"-a", false},
        {"a b", false},
        {"a/b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TQXMLIsValidIdentifier(NSString::stringWithUTF8String(c.text)), c.valid) << c.text;
    EXPECT_FALSE(TQXMLIsValidIdentifier(nullptr));
}
