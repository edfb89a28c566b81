/*
 * Runs one five-character string through a table of encodings, loss bytes and ranges, comparing
 * both the converted count and the exact bytes, then checks that a range past the end raises.
 */
#include "foundation/CoreFoundationExtensions/TQDataAppendStringBytes.h"

#include <gtest/gtest.h>

#include "platform/Foundation/Foundation.h"

namespace {

std::string hexOf(NSData* data) {
    std::string hex;
    // Two hex digits and the terminating NUL.
    char digits[3];
    for (uint8_t byte : data->byteVector()) {
        snprintf(digits, sizeof digits, "%02x", byte);
        hex += digits;
    }
    return hex;
}

}  // namespace

TEST(TQDataAppendStringBytes, ConvertsUpToTheFirstCharacterWithoutAForm) {
    // The literal is split because c and d are hex digits and would otherwise be read as part of
    // the \xA9 escape.
    auto string = NSString::stringWithUTF8String("ab\xC3\xA9" "cd");  // a b é c d
    struct Case {
        CFStringEncoding encoding;
        uint8_t lossByte;
        bool external;
        NSRange range;
        NSUInteger converted;
        const char* hex;
    };
    // In ASCII the é stops the first case after 2 characters, while '?' as loss byte lets the
    // second convert all 5. The range {5, 0} is empty but lies at the end of the string, so it is
    // accepted.
    for (const Case& c : std::vector<Case>{
             {kCFStringEncodingASCII, 0, false, {0, 5}, 2, "6162"},
             {kCFStringEncodingASCII, '?', false, {0, 5}, 5, "61623f6364"},
             {kCFStringEncodingISOLatin1, 0, false, {1, 3}, 3, "62e963"},
             {kCFStringEncodingUTF8, 0, true, {2, 1}, 1, "c3a9"},
             {kCFStringEncodingUTF16BE, 0, true, {0, 1}, 1, "0061"},
             {kCFStringEncodingUTF16, 0, false, {0, 1}, 1, "6100"},
             {kCFStringEncodingUTF16, 0, true, {0, 1}, 1, "fffe6100"},
             {kCFStringEncodingUTF32, 0, false, {0, 1}, 1, "61000000"},
             {kCFStringEncodingASCII, 0, false, {5, 0}, 0, ""},
             {kCFStringEncodingInvalidId, 0, false, {0, 5}, 0, ""},
         }) {
        auto data = NSMutableData::data();
        // The byte already present, 3d in hex, shows that the function appends and does not
        // overwrite.
        data->appendBytes_length("=", 1);
        EXPECT_EQ(TQDataAppendStringBytes(data, string, c.range, c.encoding, c.lossByte, c.external), c.converted)
            << c.hex;
        EXPECT_EQ(hexOf(data), std::string("3d") + c.hex);
    }
    // Location 4 and length 2 end at 6, past the string's 5 characters.
    EXPECT_THROW(TQDataAppendStringBytes(NSMutableData::data(), string, NSMakeRange(4, 2), kCFStringEncodingUTF8, 0,
                                         false),
                 NSException);
}
