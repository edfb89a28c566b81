#include "platform/Foundation/NSStringEncoding.h"

#include <gtest/gtest.h>

TEST(NSStringEncoding, ConvertsBetweenTextAndBytes) {
    EXPECT_EQ(CFStringConvertNSStringEncodingToEncoding(NSUTF8StringEncoding), kCFStringEncodingUTF8);
    EXPECT_EQ(CFStringConvertEncodingToNSStringEncoding(kCFStringEncodingISOLatin1), NSISOLatin1StringEncoding);
    EXPECT_EQ(CFStringConvertNSStringEncodingToEncoding(9999), kCFStringEncodingInvalidId);

    EXPECT_EQ(decodeTextBytes("caf\xE9", kCFStringEncodingISOLatin1), std::u16string(u"caf\u00E9"));
    EXPECT_EQ(decodeTextBytes("\x80", kCFStringEncodingWindowsLatin1), std::u16string(u"\u20AC"));
    EXPECT_EQ(decodeTextBytes("\x8E", kCFStringEncodingMacRoman), std::u16string(u"\u00E9"));
    EXPECT_FALSE(decodeTextBytes("caf\xE9", kCFStringEncodingUTF8));
    EXPECT_FALSE(decodeTextBytes("\xE9", kCFStringEncodingASCII));
    EXPECT_FALSE(decodeTextBytes("x", 0x7777));

    EXPECT_EQ(encodeTextBytes(u"caf\u00E9", kCFStringEncodingUTF8), std::string("caf\xC3\xA9"));
    EXPECT_FALSE(encodeTextBytes(u"caf\u00E9", kCFStringEncodingASCII));
    EXPECT_EQ(encodeTextBytes(u"caf\u00E9\U0001F600", kCFStringEncodingASCII, '?'), std::string("caf??"));

    EXPECT_EQ(convertibleUnitCount(u"ab\u00E9\u20AC", kCFStringEncodingISOLatin1), 3u);
    EXPECT_EQ(convertibleUnitCount(u"ab\u00E9\u20AC", kCFStringEncodingWindowsLatin1), 4u);
    EXPECT_EQ(convertibleUnitCount(u"a\U0001F600", kCFStringEncodingUTF8), 3u);
    EXPECT_EQ(convertibleUnitCount(u"a\xD800z", kCFStringEncodingUTF8), 1u);  // a lone surrogate
    EXPECT_EQ(convertibleUnitCount(u"a\xD800z", kCFStringEncodingUTF16BE), 3u);
}
