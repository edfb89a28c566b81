#pragma once
// Appending the bytes of part of a string, in an encoding, to a data object.
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSStringEncoding.h"

// Appends the bytes of the range's characters. With lossByte 0 the conversion stops before the
// first character that has no form in the encoding; otherwise such characters become lossByte.
// With isExternalRepresentation the byte-order mark leads the UTF-16 and UTF-32 forms that do
// not name an order. Answers the number of characters (UTF-16 units) converted; an unknown
// encoding converts none. Raises NSRangeException for a range outside the string.
NSUInteger TQDataAppendStringBytes(NSMutableData* data, NSString* string, NSRange range, CFStringEncoding encoding,
                                   uint8_t lossByte, bool isExternalRepresentation);
