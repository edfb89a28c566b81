#include "foundation/CoreFoundationExtensions/TQCaseInsensitiveStrings.h"

#include <gtest/gtest.h>

#include "platform/Foundation/CFMutableDictionary.h"
#include "platform/Foundation/Foundation.h"

namespace {

Ref<NSString> text(const char* utf8) { return NSString::stringWithUTF8String(utf8); }

}  // namespace

TEST(TQCaseInsensitiveStrings, HashTheFirstSixteenCharactersWithoutCase) {
    EXPECT_EQ(TQCaseInsensitiveStringHash(text("Hello")), TQCaseInsensitiveStringHash(text("hELLO")));
    EXPECT_NE(TQCaseInsensitiveStringHash(text("Hello")), TQCaseInsensitiveStringHash(text("Hellp")));
    EXPECT_EQ(TQCaseInsensitiveStringHash(text("abcdefghijklmnopQRST")),
              TQCaseInsensitiveStringHash(text("ABCDEFGHIJKLMNOPwxyz")));
    EXPECT_EQ(TQCaseInsensitiveStringHash(text("\xC3\x84rger")), TQCaseInsensitiveStringHash(text("\xC3\xA4RGER")));
    EXPECT_EQ(TQCaseInsensitiveStringHash(text("tab\there")), TQCaseInsensitiveStringHash(text("TAB\tHERE")));
    EXPECT_EQ(TQCaseInsensitiveStringHash(text("")), 0u);
    // Two printable characters: 'a' (97) goes in above bit 16, is rotated right by 7, and 'b'
    // (98) is OR-ed in above bit 16.
    uint32_t first = 97u << 16;
    EXPECT_EQ(TQCaseInsensitiveStringHash(text("AB")), ((first >> 7) | (first << 25)) | (98u << 16));
}

TEST(TQCaseInsensitiveStrings, KeyADictionaryWithoutRegardToCase) {
    auto dictionary = CFMutableDictionary::create(&TQCaseInsensitiveStringKeyDictionaryCallbacks, nullptr);
    auto key = NSMutableString::stringWithString(NS("Content-Type"));
    int value = 1;
    dictionary->setValue(key.get(), &value);
    key->setString(NS("Other"));
    EXPECT_EQ(dictionary->getValue(text("content-type").get()), &value);
    EXPECT_EQ(dictionary->getValue(text("CONTENT-TYPE").get()), &value);
    EXPECT_EQ(dictionary->getValue(key.get()), nullptr);
    dictionary->setValue(text("CONTENT-type").get(), nullptr);
    EXPECT_EQ(dictionary->count(), 1);
    EXPECT_TRUE(TQCaseInsensitiveStringIsEqual(text("abc"), text("ABC")));
    EXPECT_FALSE(TQCaseInsensitiveStringIsEqual(text("abc"), text("abd")));
}
