#include "platform/Foundation/IANACharSetNames.h"

#include <gtest/gtest.h>

TEST(IANACharSetNames, NamesAndEncodingsMapBothWays) {
    struct Case {
        const char* name;
        CFStringEncoding encoding;
    };
    const Case cases[] = {
        {"UTF-8", kCFStringEncodingUTF8},
        {"utf8", kCFStringEncodingUTF8},
        {"ISO-8859-1", kCFStringEncodingISOLatin1},
        {"latin1", kCFStringEncodingISOLatin1},
        {"US-ASCII", kCFStringEncodingASCII},
        {"UTF-16", kCFStringEncodingUTF16},
        {"ISO-8859-5", kCFStringEncodingInvalidId},
        {"no-such-charset", kCFStringEncodingInvalidId},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFStringConvertIANACharSetNameToEncoding(NSString::stringWithUTF8String(c.name)), c.encoding)
            << c.name;
    EXPECT_EQ(CFStringConvertEncodingToIANACharSetName(kCFStringEncodingUTF8)->UTF8String(), "utf-8");
    EXPECT_EQ(CFStringConvertEncodingToIANACharSetName(kCFStringEncodingWindowsLatin1)->UTF8String(), "windows-1252");
    EXPECT_FALSE(CFStringConvertEncodingToIANACharSetName(kCFStringEncodingInvalidId));
}
