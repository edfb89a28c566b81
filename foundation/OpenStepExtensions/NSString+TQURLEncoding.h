#pragma once
// NSString(TQURLEncoding): percent encoding and decoding of URL text in a process-wide default
// encoding, data from text with hexadecimal escapes, and IRI-to-URI escaping.
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSStringEncoding.h"

struct NSString_TQURLEncoding {
    // kCFStringEncodingInvalidId, passed as an encoding to the operations below, stands for the
    // default URL encoding; storing it stores UTF-8 again.
    static void setURLEncoding(CFStringEncoding encoding);
    // UTF-8 unless set otherwise.
    static CFStringEncoding urlEncoding();
    // Every "%" with two hexadecimal digits becomes its byte and the bytes are decoded in the
    // encoding. Malformed escapes stay as they are, bytes that do not decode come back as
    // escapes, and malformed UTF-8 becomes U+FFFD. Text without "%" is answered itself.
    [[nodiscard]] static Ref<NSString> decodeURLString_encoding(NSString* string, CFStringEncoding encoding);
    [[nodiscard]] static Ref<NSString> decodeURLString(NSString* string);
    // The text's bytes in the encoding (a character it cannot write becomes "?"), each written as
    // itself or as "%" and two upper-case digits. "*-.@_", digits and ASCII letters stay, and "/"
    // and ":" when asked; a space becomes "+" in a query and "%20" elsewhere. Null gives "".
    [[nodiscard]] static Ref<NSString> encodeURLString_encoding_asQuery_leaveSlashes_leaveColons(NSString* string,
                                                                                CFStringEncoding encoding,
                                                                                bool asQuery, bool leaveSlashes,
                                                                                bool leaveColons);
    [[nodiscard]] static Ref<NSString> encodeURLString_asQuery_leaveSlashes_leaveColons(NSString* string, bool asQuery,
                                                                       bool leaveSlashes, bool leaveColons);
};

// The text's bytes in the encoding, where the escape text followed by two hexadecimal digits
// stands for the byte of that value; an escape without them is ordinary text. Null when a
// character cannot be converted and the conversion is not lossy ("?" stands in when it is).
Ref<NSData> dataUsingCFEncoding_allowLossyConversion_hexEscapes(NSString* self, CFStringEncoding encoding,
                                                                bool lossy, NSString* escape);
// The text with every UTF-8 byte outside the IRI-safe set written as "%" and two upper-case
// digits; a copy when every character is safe already.
Ref<NSString> fullyEncodeAsIURI(NSString* self);
// fullyEncodeAsIURI of each piece between "#" characters, joined again with "#".
Ref<NSString> fullyEncodeAsIURIReference(NSString* self);
