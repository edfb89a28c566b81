#pragma once
// Bytes as text and back: hexadecimal, Base64 (RFC 4648, standard alphabet, no line breaks),
// Ascii85 (the PostScript filter's form without its delimiters), ASCII26 (base 26 in letters)
// and the table-driven byte escaper that URL encoding is built on.
//
// The older text decoders raise on malformed text: "Base64Error", "ASCII85Error",
// "ASCII26Error" and "IllegalBase26String". The coders raise NSMallocException with "Unable
// to resize buffer" when their output cannot be allocated.
#include <cstdint>

#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSError.h"

// How the escaper writes each byte value. Class 0: the byte itself. Class 1: translation 0
// (the escape character) and the byte's two upper-case hexadecimal digits. Class k from 2 to
// 9: translation k - 1 alone. Only the low byte of a translation is written.
struct TQQuotedPrintableMapping {
    uint8_t characterTypes[256];
    uint16_t translations[8];
};

// "0x" and two lower-case digits per byte.
Ref<NSString> lowercaseHexString(NSData* self);
// Two lower-case digits per byte; "" for empty data.
Ref<NSString> unadornedLowercaseHexString(NSData* self);
Ref<NSString> lowercaseHexStringWithPrefix_length(NSData* self, const unichar* prefix, NSUInteger prefixLength);
Ref<NSString> base64String(NSData* self);
Ref<NSString> ascii85String(NSData* self);
Ref<NSString> ascii26String(NSData* self);
// The length quotedPrintableStringWithMapping_lengthHint will produce.
NSUInteger lengthOfQuotedPrintableStringWithMapping(NSData* self, const TQQuotedPrintableMapping* mapping);
// The escaped bytes as an ISO Latin-1 string; a hint of 0 lets the escaper guess the length.
Ref<NSString> quotedPrintableStringWithMapping_lengthHint(NSData* self, const TQQuotedPrintableMapping* mapping,
                                                          NSUInteger lengthHint);

struct NSData_TQEncoding {
    [[nodiscard]] static Ref<NSData> dataWithHexString_error(NSString* string, Ref<NSError>* outError) {
        return initWithHexString_error(string, outError);
    }
    // An optional "0x" or "0X", then hexadecimal digits; an odd count makes the first digit a
    // byte of its own. Any other character fails with code 12 of TQErrorDomain.
    [[nodiscard]] static Ref<NSData> initWithHexString_error(NSString* string, Ref<NSError>* outError);
    [[nodiscard]] static Ref<NSData> dataWithBase64String(NSString* string) { return initWithBase64String(string); }
    // Characters outside the alphabet and "=" are skipped wherever they stand, characters
    // outside ASCII included; decoding ends at the first "=". Raises "Base64Error" when the text
    // ends inside a group of four.
    [[nodiscard]] static Ref<NSData> initWithBase64String(NSString* string);
    [[nodiscard]] static Ref<NSData> initWithASCII85String(NSString* string);
    // "-" is skipped; letters of either case count.
    [[nodiscard]] static Ref<NSData> initWithASCII26String(NSString* string);
};
