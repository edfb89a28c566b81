#pragma once
// Decodes runs of bytes into UTF-16 for the few encodings the system meets, without the
// platform's converters, in chunks that may end inside a UTF-8 sequence: the state carries the
// partial character into the next call.
#include <cstdint>

#include "platform/Foundation/NSStringEncoding.h"

// Bytes below 0x80 are ASCII; every other byte stays a byte character until the real encoding
// is known.
inline constexpr CFStringEncoding TQDeferredCFStringEncoding = 0x10000001;

struct TQFastDecoderState {
    uint32_t encoding = 0;
    // The bits of a UTF-8 character still waiting for continuation bytes.
    uint32_t partialCharacter = 0;
    uint16_t expectedContinuationBytes = 0;
    // Results of a call.
    uint32_t bytesConsumed = 0;
    uint32_t charactersProduced = 0;
};

// Whether TQFastStringDecode knows the encoding.
bool TQFastStringDecoderSupportsEncoding(CFStringEncoding encoding);
// Decodes as many bytes as the buffer has room for. Single-byte encodings map one byte to one
// unit; malformed UTF-8 becomes U+FFFD. An encoding it does not know raises
// NSInvalidArgumentException: asking for one is a programmer error.
TQFastDecoderState TQFastStringDecode(TQFastDecoderState stateIn, CFStringEncoding encoding, const uint8_t* bytes,
                                      NSUInteger byteCount, unichar* buffer, NSUInteger capacity);
