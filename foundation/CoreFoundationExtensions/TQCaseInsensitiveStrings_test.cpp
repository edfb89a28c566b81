/*
 * Checks the case-insensitive hash directly, then the key table through a dictionary. The hash
 * cases cover both of its branches, the printable ASCII one and the platform one, as well as the
 * cut after 16 characters.
 */
#include "foundation/CoreFoundationExtensions/TQCaseInsensitiveStrings.h"

#include <gtest/gtest.h>

#include "platform/Foundation/CFMutableDictionary.h"
#include "platform/Foundation/Foundation.h"

namespace {

Ref<NSString> nsText(const char* utf8) { return NSString::stringWithUTF8String(utf8); }

}  // namespace

TEST(TQCaseInsensitiveStrings, HashTheFirstSixteenCharactersWithoutCase) {
    EXPECT_EQ(TQCaseInsensitiveStringHash(nsText("Hello")), TQCaseInsensitiveStringHash(nsText("hELLO")));
    EXPECT_NE(TQCaseInsensitiveStringHash(nsText("Hello")), TQCaseInsensitiveStringHash(nsText("Hellp")));
    // Both strings begin with the same 16 letters, a to p, and differ only from the 17th on.
    EXPECT_EQ(TQCaseInsensitiveStringHash(nsText("abcdefghijklmnopQRST")),
              TQCaseInsensitiveStringHash(nsText("ABCDEFGHIJKLMNOPwxyz")));
    // A letter outside ASCII takes the platform branch, and so does the tab in the next check,
    // although the rest of that text is plain ASCII.
    EXPECT_EQ(TQCaseInsensitiveStringHash(nsText("\xC3\x84rger")), TQCaseInsensitiveStringHash(nsText("\xC3\xA4RGER")));
    EXPECT_EQ(TQCaseInsensitiveStringHash(nsText("tab\there")), TQCaseInsensitiveStringHash(nsText("TAB\tHERE")));
    EXPECT_EQ(TQCaseInsensitiveStringHash(nsText("")), 0u);
    // Two printable characters: 'a' (97) goes in above bit 16, is rotated right by 7, and 'b'
    // (98) is OR-ed in above bit 16.
    uint32_t first = 97u << 16;
    EXPECT_EQ(TQCaseInsensitiveStringHash(nsText("AB")), ((first >> 7) | (first << 25)) | (98u << 16));
}

TEST(TQCaseInsensitiveStrings, KeyADictionaryWithoutRegardToCase) {
    // With null value callbacks the dictionary stores the bare address of the int and retains
    // nothing.
    auto dictionary = CFMutableDictionary::create(&TQCaseInsensitiveStringKeyDictionaryCallbacks, nullptr);
    auto key = NSMutableString::stringWithString(NS("Content-Type"));
    int value = 1;
    dictionary->setValue(key.get(), &value);
    key->setString(NS("Other"));
    EXPECT_EQ(dictionary->getValue(nsText("content-type").get()), &value);
    EXPECT_EQ(dictionary->getValue(nsText("CONTENT-TYPE").get()), &value);
    EXPECT_EQ(dictionary->getValue(key.get()), nullptr);
    // The key matches the existing entry despite its case, so that entry's value becomes null and
    // no second entry appears.
    dictionary->setValue(nsText("CONTENT-type").get(), nullptr);
    EXPECT_EQ(dictionary->count(), 1);
    EXPECT_TRUE(TQCaseInsensitiveStringIsEqual(nsText("abc"), nsText("ABC")));
    EXPECT_FALSE(TQCaseInsensitiveStringIsEqual(nsText("abc"), nsText("abd")));
}
