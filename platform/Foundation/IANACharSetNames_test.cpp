/*
 * Checks the lookup between character-set names and encodings in both directions. A table of
 * spellings, including aliases, mixed case and names without an encoding, is turned into
 * encodings, then a few encodings are turned back into names.
 */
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
        {"ISO-8859-5", 0x0205},
        {"iso-8859-15", 0x020F},
        {"KOI8-R", kCFStringEncodingKOI8_R},
        {"HZ-GB-2312", kCFStringEncodingHZ_GB_2312},
        {"ISO-2022-JP-1", kCFStringEncodingISO_2022_JP_1},
        {"ISO-2022-JP", 0x0820},
        {"x-nextstep", kCFStringEncodingNextStepLatin},
        {"KOI8-U", kCFStringEncodingInvalidId},
        {"no-such-charset", kCFStringEncodingInvalidId},
    };
    // The rows share one assertion, so the name is streamed out to tell which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(CFStringConvertIANACharSetNameToEncoding(NSString::stringWithUTF8String(c.name)), c.encoding)
            << c.name;
    // The way back gives one lower-case spelling, so a name such as "UTF-8" or "utf8" does not
    // survive a round trip unchanged.
    EXPECT_EQ(CFStringConvertEncodingToIANACharSetName(kCFStringEncodingUTF8)->UTF8String(), "utf-8");
    EXPECT_EQ(CFStringConvertEncodingToIANACharSetName(kCFStringEncodingWindowsLatin1)->UTF8String(), "windows-1252");
    EXPECT_FALSE(CFStringConvertEncodingToIANACharSetName(kCFStringEncodingInvalidId));
}
