#pragma once
// Raw bytes carried through strings. A byte whose meaning is not known yet is held as a byte
// character, U+FA00 plus the byte's value; conversions to data write it back as that byte, and
// the decoders turn runs of them into text once the encoding is known.
#include <cstdint>

#include "platform/Foundation/NSCharacterSet.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSStringEncoding.h"

inline constexpr unichar TQByteCharacterFromByte(uint8_t byte) { return unichar(0xFA00 + byte); }
inline constexpr uint8_t TQByteFromByteCharacter(unichar character) { return uint8_t(character - 0xFA00); }
inline constexpr bool TQIsByteCharacter(unichar character) { return character >= 0xFA00 && character <= 0xFAFF; }

// The 256 byte characters; shared and never changed.
NSCharacterSet* TQByteCharacterSet();
bool TQStringHasByteCharacters(NSString* string);
// The range's bytes in the encoding, each byte character written as its byte. Characters the
// encoding cannot write become lossByte; with lossByte 0 such a character makes the answer null.
// A byte-order mark can lead only a conversion that starts at the string's first unit. In the
// deferred encoding, ordinary characters are written as ASCII.
Ref<NSData> TQCreateDataKeepingByteCharacters(NSString* string, NSRange range, CFStringEncoding encoding,
                                              uint8_t lossByte);
// The string with its byte characters decoded in the encoding by the fast decoder; bytes it
// cannot decode stay byte characters. The string itself when it cannot be turned into bytes.
Ref<NSString> TQStringByFastDecodingByteCharacters(NSString* string, CFStringEncoding encoding);
// The string rebuilt by the platform's decoder from its bytes; null when they are not valid in
// the encoding.
Ref<NSString> TQStringByPlatformDecodingByteCharacters(NSString* string, CFStringEncoding encoding);
