#pragma once
// Text encodings: the platform's string encoding numbers, the CoreFoundation encoding numbers
// that the stored data and the string extensions use, and conversion of UTF-16 text to and from
// bytes in them. Backed by ICU converters; an encoding ICU lacks comes from a table of our own
// (SingleByteEncodingTables.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Foundation/NSTypes.h"

using NSStringEncoding = NSUInteger;
inline constexpr NSStringEncoding NSASCIIStringEncoding = 1;
inline constexpr NSStringEncoding NSNEXTSTEPStringEncoding = 2;
inline constexpr NSStringEncoding NSJapaneseEUCStringEncoding = 3;
inline constexpr NSStringEncoding NSUTF8StringEncoding = 4;
inline constexpr NSStringEncoding NSISOLatin1StringEncoding = 5;
inline constexpr NSStringEncoding NSShiftJISStringEncoding = 8;
inline constexpr NSStringEncoding NSISOLatin2StringEncoding = 9;
inline constexpr NSStringEncoding NSUnicodeStringEncoding = 10;
inline constexpr NSStringEncoding NSWindowsCP1251StringEncoding = 11;
inline constexpr NSStringEncoding NSWindowsCP1252StringEncoding = 12;
inline constexpr NSStringEncoding NSWindowsCP1253StringEncoding = 13;
inline constexpr NSStringEncoding NSWindowsCP1254StringEncoding = 14;
inline constexpr NSStringEncoding NSWindowsCP1250StringEncoding = 15;
inline constexpr NSStringEncoding NSISO2022JPStringEncoding = 21;
inline constexpr NSStringEncoding NSMacOSRomanStringEncoding = 30;
inline constexpr NSStringEncoding NSUTF16StringEncoding = NSUnicodeStringEncoding;
inline constexpr NSStringEncoding NSUTF16BigEndianStringEncoding = 0x90000100;
inline constexpr NSStringEncoding NSUTF16LittleEndianStringEncoding = 0x94000100;
inline constexpr NSStringEncoding NSUTF32StringEncoding = 0x8c000100;
inline constexpr NSStringEncoding NSUTF32BigEndianStringEncoding = 0x98000100;
inline constexpr NSStringEncoding NSUTF32LittleEndianStringEncoding = 0x9c000100;

using CFStringEncoding = uint32_t;
inline constexpr CFStringEncoding kCFStringEncodingMacRoman = 0;
inline constexpr CFStringEncoding kCFStringEncodingWindowsLatin1 = 0x0500;
inline constexpr CFStringEncoding kCFStringEncodingISOLatin1 = 0x0201;
inline constexpr CFStringEncoding kCFStringEncodingASCII = 0x0600;
inline constexpr CFStringEncoding kCFStringEncodingUnicode = 0x0100;
inline constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;
inline constexpr CFStringEncoding kCFStringEncodingUTF16 = 0x0100;
inline constexpr CFStringEncoding kCFStringEncodingUTF16BE = 0x10000100;
inline constexpr CFStringEncoding kCFStringEncodingUTF16LE = 0x14000100;
inline constexpr CFStringEncoding kCFStringEncodingUTF32 = 0x0c000100;
inline constexpr CFStringEncoding kCFStringEncodingUTF32BE = 0x18000100;
inline constexpr CFStringEncoding kCFStringEncodingUTF32LE = 0x1c000100;
inline constexpr CFStringEncoding kCFStringEncodingDOSLatinUS = 0x0400;
inline constexpr CFStringEncoding kCFStringEncodingKOI8_R = 0x0A02;
inline constexpr CFStringEncoding kCFStringEncodingMacRomanLatin1 = 0x0A04;
inline constexpr CFStringEncoding kCFStringEncodingHZ_GB_2312 = 0x0A05;
inline constexpr CFStringEncoding kCFStringEncodingNextStepLatin = 0x0B01;
inline constexpr CFStringEncoding kCFStringEncodingISO_2022_JP_1 = 0x0822;
inline constexpr CFStringEncoding kCFStringEncodingShiftJIS = 0x0A01;
inline constexpr CFStringEncoding kCFStringEncodingDOSJapanese = 0x0420;
inline constexpr CFStringEncoding kCFStringEncodingDOSThai = 0x041D;
inline constexpr CFStringEncoding kCFStringEncodingDOSChineseSimplif = 0x0421;
inline constexpr CFStringEncoding kCFStringEncodingDOSKorean = 0x0422;
inline constexpr CFStringEncoding kCFStringEncodingDOSChineseTrad = 0x0423;
inline constexpr CFStringEncoding kCFStringEncodingWindowsLatin2 = 0x0501;
inline constexpr CFStringEncoding kCFStringEncodingWindowsCyrillic = 0x0502;
inline constexpr CFStringEncoding kCFStringEncodingWindowsGreek = 0x0503;
inline constexpr CFStringEncoding kCFStringEncodingWindowsLatin5 = 0x0504;
inline constexpr CFStringEncoding kCFStringEncodingWindowsHebrew = 0x0505;
inline constexpr CFStringEncoding kCFStringEncodingWindowsArabic = 0x0506;
inline constexpr CFStringEncoding kCFStringEncodingWindowsBalticRim = 0x0507;
inline constexpr CFStringEncoding kCFStringEncodingWindowsVietnamese = 0x0508;
inline constexpr CFStringEncoding kCFStringEncodingWindowsKoreanJohab = 0x0510;
inline constexpr CFStringEncoding kCFStringEncodingMacSymbol = 33;
inline constexpr CFStringEncoding kCFStringEncodingInvalidId = 0xffffffffU;

CFStringEncoding CFStringConvertNSStringEncodingToEncoding(NSStringEncoding encoding);
NSStringEncoding CFStringConvertEncodingToNSStringEncoding(CFStringEncoding encoding);
bool CFStringIsEncodingAvailable(CFStringEncoding encoding);

// The text the bytes spell in the encoding; null when they are not valid in it or the encoding
// is unknown. UTF-16 and UTF-32 without an order take it from a byte-order mark, else big-endian.
std::optional<std::u16string> decodeTextBytes(std::string_view bytes, CFStringEncoding encoding);
// The same, but every byte sequence the encoding cannot convert gives U+FFFD in place, so that
// nothing vanishes without a mark; null only when the encoding has no converter. Johab, which
// has no ICU converter, is decoded here too.
std::optional<std::u16string> decodeTextBytesReplacingInvalid(std::string_view bytes, CFStringEncoding encoding);
// The bytes of the text in the encoding. Without loss, null at the first character that the
// encoding cannot represent; with loss, such characters become lossByte.
std::optional<std::string> encodeTextBytes(std::u16string_view text, CFStringEncoding encoding,
                                           std::optional<char> lossByte = std::nullopt);
// How many leading units of the text convert before the first character that the encoding
// cannot represent (a lone surrogate is representable only in UTF-16 and UTF-32).
NSUInteger convertibleUnitCount(std::u16string_view text, CFStringEncoding encoding);
