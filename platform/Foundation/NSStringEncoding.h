#pragma once
// String encodings: the platform's encoding numbers, the CoreFoundation numbers that
// encoding-aware string operations take, their IANA character-set names, and conversion of text
// into the bytes of an encoding (ICU converters underneath).
#include <cstdint>

#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSString.h"

using NSStringEncoding = NSUInteger;
using CFStringEncoding = uint32_t;

inline constexpr NSStringEncoding NSASCIIStringEncoding = 1;
inline constexpr NSStringEncoding NSJapaneseEUCStringEncoding = 3;
inline constexpr NSStringEncoding NSUTF8StringEncoding = 4;
inline constexpr NSStringEncoding NSISOLatin1StringEncoding = 5;
inline constexpr NSStringEncoding NSNonLossyASCIIStringEncoding = 7;
inline constexpr NSStringEncoding NSShiftJISStringEncoding = 8;
inline constexpr NSStringEncoding NSISOLatin2StringEncoding = 9;
inline constexpr NSStringEncoding NSUnicodeStringEncoding = 10;
inline constexpr NSStringEncoding NSUTF16StringEncoding = NSUnicodeStringEncoding;
inline constexpr NSStringEncoding NSWindowsCP1251StringEncoding = 11;
inline constexpr NSStringEncoding NSWindowsCP1252StringEncoding = 12;
inline constexpr NSStringEncoding NSWindowsCP1253StringEncoding = 13;
inline constexpr NSStringEncoding NSWindowsCP1254StringEncoding = 14;
inline constexpr NSStringEncoding NSWindowsCP1250StringEncoding = 15;
inline constexpr NSStringEncoding NSISO2022JPStringEncoding = 21;
inline constexpr NSStringEncoding NSMacOSRomanStringEncoding = 30;
inline constexpr NSStringEncoding NSUTF16BigEndianStringEncoding = 0x90000100;
inline constexpr NSStringEncoding NSUTF16LittleEndianStringEncoding = 0x94000100;
inline constexpr NSStringEncoding NSUTF32StringEncoding = 0x8c000100;
inline constexpr NSStringEncoding NSUTF32BigEndianStringEncoding = 0x98000100;
inline constexpr NSStringEncoding NSUTF32LittleEndianStringEncoding = 0x9c000100;

inline constexpr CFStringEncoding kCFStringEncodingInvalidId = 0xffffffffu;
inline constexpr CFStringEncoding kCFStringEncodingMacRoman = 0;
inline constexpr CFStringEncoding kCFStringEncodingASCII = 0x0600;
inline constexpr CFStringEncoding kCFStringEncodingISOLatin1 = 0x0201;
inline constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;
inline constexpr CFStringEncoding kCFStringEncodingUTF16 = 0x0100;
inline constexpr CFStringEncoding kCFStringEncodingNonLossyASCII = 0x0bff;

// kCFStringEncodingInvalidId for numbers that name no encoding.
CFStringEncoding CFStringConvertNSStringEncodingToEncoding(NSStringEncoding encoding);
// 0 for numbers that name no encoding.
NSStringEncoding CFStringConvertEncodingToNSStringEncoding(CFStringEncoding encoding);
// The encoding's IANA name, or null for an encoding that has none.
NSString* CFStringConvertEncodingToIANACharSetName(CFStringEncoding encoding);
// Names compare without regard to case; kCFStringEncodingInvalidId for a name the platform lacks.
CFStringEncoding CFStringConvertIANACharSetNameToEncoding(NSString* name);

// Converts the characters of range into the encoding. Without a loss byte the conversion stops
// before the first character the encoding cannot represent; with one, such characters become
// that byte. The bytes go to buffer (up to maxBufferLength of them) unless buffer is null; the
// answer is the number of UTF-16 units converted.
NSUInteger CFStringGetBytes(NSString* string, NSRange range, CFStringEncoding encoding, uint8_t lossByte,
                            uint8_t* buffer, NSUInteger maxBufferLength, NSUInteger* usedBufferLength);
// The whole text as bytes of the encoding, as a file would hold it: UTF-16 and UTF-32 begin with
// a byte-order mark. Null when a character cannot be represented and there is no loss byte.
Ref<NSData> CFStringCreateExternalRepresentation(NSString* string, CFStringEncoding encoding, uint8_t lossByte);
