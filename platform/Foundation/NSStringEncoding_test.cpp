/*
 * Checks the conversions between UTF-16 text and bytes, and between the two numberings of
 * encodings. Strict decoding and encoding answer null as soon as something cannot convert, while
 * the replacing decoder and the encoder with a loss byte put a mark there and go on. The expected
 * values are written out as bytes and units, so a wrong table or converter shows directly instead
 * of cancelling out in a round trip.
 */
#include "platform/Foundation/NSStringEncoding.h"

#include <gtest/gtest.h>

TEST(NSStringEncoding, ConvertsBetweenTextAndBytes) {
    EXPECT_EQ(CFStringConvertNSStringEncodingToEncoding(NSUTF8StringEncoding), kCFStringEncodingUTF8);
    EXPECT_EQ(CFStringConvertEncodingToNSStringEncoding(kCFStringEncodingISOLatin1), NSISOLatin1StringEncoding);
    // A number that maps to no encoding gives the invalid id, so callers must test for that value.
    EXPECT_EQ(CFStringConvertNSStringEncodingToEncoding(9999), kCFStringEncodingInvalidId);

    EXPECT_EQ(decodeTextBytes("caf\xE9", kCFStringEncodingISOLatin1), std::u16string(u"caf\u00E9"));
    EXPECT_EQ(decodeTextBytes("\x80", kCFStringEncodingWindowsLatin1), std::u16string(u"\u20AC"));
    EXPECT_EQ(decodeTextBytes("\x8E", kCFStringEncodingMacRoman), std::u16string(u"\u00E9"));
    // In UTF-8, 0xE9 opens a three-byte sequence that the end of the input cuts short, and ASCII
    // stops at 0x7F, so strict decoding refuses the whole text, its good start included.
    EXPECT_FALSE(decodeTextBytes("caf\xE9", kCFStringEncodingUTF8));
    EXPECT_FALSE(decodeTextBytes("\xE9", kCFStringEncodingASCII));
    EXPECT_FALSE(decodeTextBytes("x", 0x7777));

    EXPECT_EQ(encodeTextBytes(u"caf\u00E9", kCFStringEncodingUTF8), std::string("caf\xC3\xA9"));
    EXPECT_FALSE(encodeTextBytes(u"caf\u00E9", kCFStringEncodingASCII));
    // The loss byte stands for a character, not a unit: U+1F600 takes two units but gives one '?',
    // after the one for U+00E9.
    EXPECT_EQ(encodeTextBytes(u"caf\u00E9\U0001F600", kCFStringEncodingASCII, '?'), std::string("caf??"));

    EXPECT_EQ(convertibleUnitCount(u"ab\u00E9\u20AC", kCFStringEncodingISOLatin1), 3u);
    EXPECT_EQ(convertibleUnitCount(u"ab\u00E9\u20AC", kCFStringEncodingWindowsLatin1), 4u);
    // The count is in units, so the surrogate pair adds two: 1 + 2 = 3.
    EXPECT_EQ(convertibleUnitCount(u"a\U0001F600", kCFStringEncodingUTF8), 3u);
    EXPECT_EQ(convertibleUnitCount(u"a\xD800z", kCFStringEncodingUTF8), 1u);  // a lone surrogate
    // UTF-16 can carry the lone surrogate as it stands, so all three units convert.
    EXPECT_EQ(convertibleUnitCount(u"a\xD800z", kCFStringEncodingUTF16BE), 3u);
}

TEST(NSStringEncoding, ConvertsTheEncodingsOfMailAndPreferenceTexts) {
    EXPECT_EQ(decodeTextBytes("\xC1", kCFStringEncodingKOI8_R), std::u16string(u"\u0430"));
    // The encoding argument may be a plain number that has no named constant in the header.
    EXPECT_EQ(encodeTextBytes(u"\u03B1", 0x0207), std::string("\xE1"));
    EXPECT_EQ(encodeTextBytes(u"\u20AC", 0x020F), std::string("\xA4"));
    // HZ brackets two-byte text with ~{ and ~}, so the encoder must also write the closing shift
    // when the text ends inside such a run.
    EXPECT_EQ(encodeTextBytes(u"\u4F60", kCFStringEncodingHZ_GB_2312), std::string("~{Dc~}"));
    // An encoding with no platform number of its own keeps its CoreFoundation number with the top
    // bit set: 0x80000000 + 0x0A02.
    EXPECT_EQ(CFStringConvertEncodingToNSStringEncoding(kCFStringEncodingKOI8_R), 0x80000A02u);
}

// ICU has no NeXTSTEP converter; the encoding comes from a table of our own.
TEST(NSStringEncoding, NextStepLatinFromItsOwnTable) {
    EXPECT_TRUE(CFStringIsEncodingAvailable(kCFStringEncodingNextStepLatin));
    EXPECT_EQ(CFStringConvertNSStringEncodingToEncoding(NSNEXTSTEPStringEncoding), kCFStringEncodingNextStepLatin);
    EXPECT_EQ(decodeTextBytes("a\x80\xA9\xFD", kCFStringEncodingNextStepLatin), std::u16string(u"a\u00A0\u2019\u00FF"));
    EXPECT_FALSE(decodeTextBytes("\xFE", kCFStringEncodingNextStepLatin));
    EXPECT_EQ(encodeTextBytes(u"\u00E9x", kCFStringEncodingNextStepLatin), std::string("\xDDx"));
    EXPECT_FALSE(encodeTextBytes(u"\u20AC", kCFStringEncodingNextStepLatin));
    EXPECT_EQ(encodeTextBytes(u"\u20AC\U0001F600!", kCFStringEncodingNextStepLatin, '?'), std::string("?" "?!"));
    EXPECT_EQ(convertibleUnitCount(u"ab\u00E9\u20AC", kCFStringEncodingNextStepLatin), 3u);
}

// Text from other programs keeps a mark where its bytes made no character, rather than failing
// whole or losing the bytes without a trace.
TEST(NSStringEncoding, DecodingWithReplacementMarksWhatCannotConvert) {
    struct Case {
        std::string_view bytes;
        CFStringEncoding encoding;
        std::u16string text;
    };
    // A lead byte without its trail byte gives one mark, and decoding resumes after a bad byte, as
    // the Greek row shows. Johab packs three five-bit jamo codes below the top bit: 0xD065 holds
    // 20, 3 and 5, which compose U+D55C. In the last row the pair D8 31 gives one mark and the
    // cut-off 84 another.
    for (const Case& c : std::initializer_list<Case>{
             {"\x82\xA0", kCFStringEncodingShiftJIS, u"\u3042"},
             {"\x82\xA0", kCFStringEncodingDOSJapanese, u"\u3042"},
             {"a\x82", kCFStringEncodingShiftJIS, u"a\uFFFD"},
             {"\xC4\xE3", kCFStringEncodingDOSChineseSimplif, u"\u4F60"},
             {"\xB0\xA1", kCFStringEncodingDOSKorean, u"\uAC00"},
             {"\xA7\x41", kCFStringEncodingDOSChineseTrad, u"\u4F60"},
             {"\xD2\xE1", kCFStringEncodingWindowsGreek, u"\uFFFD\u03B1"},
             {"\xE0", kCFStringEncodingWindowsHebrew, u"\u05D0"},
             {"\xA1", kCFStringEncodingDOSThai, u"\u0E01"},
             {"caf\xC3", kCFStringEncodingUTF8, u"caf\uFFFD"},
             {"\xFE", kCFStringEncodingNextStepLatin, u"\uFFFD"},
             // Johab: Hangul composed from its jamo, a lone jamo, a symbol and a Hanja from the
             // KS X 1001 rows, and a code that stands for nothing.
             {"\xD0\x65\x8B\x69", kCFStringEncodingWindowsKoreanJohab, u"\uD55C\uAE00"},
             {"\x88\x41", kCFStringEncodingWindowsKoreanJohab, u"\u3131"},
             {"\xD9\x68\xF7\xD3", kCFStringEncodingWindowsKoreanJohab, u"\u203B\u6F22"},
             {"a\xD8\x31\x84", kCFStringEncodingWindowsKoreanJohab, u"a\uFFFD\uFFFD"},
         })
        EXPECT_EQ(decodeTextBytesReplacingInvalid(c.bytes, c.encoding), c.text) << c.bytes;
    EXPECT_FALSE(decodeTextBytesReplacingInvalid("x", 0x7777));
}
