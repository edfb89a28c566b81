#pragma once
// Typed values read from strings. boolValue and longLongValue are the rules the whole system
// reads strings by (they stand in for the platform string's own readings).
#include <cstdint>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDecimalNumber.h"
#include "platform/Foundation/NSStringEncoding.h"

// True for "YES", "Y" and "true" in any case, and for exactly "1".
bool boolValue(NSString* self);
// The integer readings follow the C library: leading white space, one sign, decimal digits up
// to the first other character, the type's limit when out of range; the unsigned forms negate
// a leading minus modulo their width ("-1" gives 4294967295).
long long longLongValue(NSString* self);
unsigned long long unsignedLongLongValue(NSString* self);
// 32 bits, as on the platform the system was written for.
uint32_t unsignedLongValue(NSString* self);
uint32_t unsignedIntValue(NSString* self);
intmax_t maxIntegerValue(NSString* self);
uintmax_t maxUnsignedIntegerValue(NSString* self);
// At most the first 40 units: white space anywhere, an optional "0x" (lower-case x only), then
// hexadecimal digits of which the last eight count; any other character gives 0.
uint32_t hexValue(NSString* self);
// Base 16 with an optional "0x" or "0X", by the C library.
uintmax_t maxHexValue(NSString* self);
// The all-zero decimal when the text gives no decimal number.
NSDecimal decimalValue(NSString* self);
Ref<NSDecimalNumber> decimalNumberValue(NSString* self);
// A number holding the 32-bit intValue.
Ref<NSNumber> numberValue(NSString* self);
Ref<NSArray> arrayValue(NSString* self);
// The text read as a property list; raises NSParseErrorException when it is none.
id dictionaryValue(NSString* self);
// The text in ASCII, with "?" for what ASCII cannot hold.
Ref<NSData> dataValue(NSString* self);

struct NSString_TQConversion {
    // Null when the data are not valid in the encoding.
    [[nodiscard]] static Ref<NSString> stringWithData_encoding(NSData* data, NSStringEncoding encoding);
};

// The text's bytes in the encoding, byte characters written as their bytes; null when a
// character has no form in the encoding.
Ref<NSData> dataUsingCFEncoding(NSString* self, CFStringEncoding encoding);
// The same, with "?" for such characters when lossy.
Ref<NSData> dataUsingCFEncoding_allowLossyConversion(NSString* self, CFStringEncoding encoding, bool lossy);
