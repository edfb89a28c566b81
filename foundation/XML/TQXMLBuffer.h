#pragma once
// The growable UTF-8 byte buffer an XML document is written into; converted to the document's
// encoding once at the end, so markup is never built up as intermediate strings.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSStringEncoding.h"

struct TQXMLBuffer {
    size_t used = 0;
    size_t capacity = 0;
    uint8_t* bytes = nullptr;

    TQXMLBuffer() = default;
    TQXMLBuffer(const TQXMLBuffer&) = delete;
    TQXMLBuffer& operator=(const TQXMLBuffer&) = delete;
    ~TQXMLBuffer();

    // Makes room for extra more bytes: the capacity becomes twice the needed total. Sizes that
    // would overflow throw std::length_error.
    void reserve(size_t extra) {
        if (extra > capacity - used)
            grow(extra);
    }
    void append(const void* data, size_t length) {
        reserve(length);
        if (length)
            std::memcpy(bytes + used, data, length);
        used += length;
    }
    void append(std::string_view text) { append(text.data(), text.size()); }
    void appendByte(uint8_t byte) {
        reserve(1);
        bytes[used++] = byte;
    }
    // UTF-16 text as UTF-8; a lone surrogate, U+FFFE and U+FFFF become U+FFFD, as no XML reader
    // accepts them.
    void appendUTF16(std::u16string_view text);

private:
    void grow(size_t extra);
};

TQXMLBuffer* TQXMLBufferCreate();
void TQXMLBufferFree(TQXMLBuffer* buffer);
// Null appends nothing.
void TQXMLBufferAppendString(TQXMLBuffer* buffer, NSString* string);
void TQXMLBufferAppendCString(TQXMLBuffer* buffer, const char* text);
// UTF-8 text with the five markup characters written as entity references and control bytes
// other than tab, line feed and carriage return dropped.
void TQXMLBufferAppendQuotedCString(TQXMLBuffer* buffer, const char* text);
void TQXMLBufferAppendSpaces(TQXMLBuffer* buffer, size_t count);
void TQXMLBufferAppendData(TQXMLBuffer* buffer, const void* data, size_t length);
// The bytes in the encoding: as they are for UTF-8, else read as UTF-8 text and converted (UTF-16
// and UTF-32 with a byte-order mark). Null when the conversion fails.
Ref<NSData> TQXMLBufferCopyData(TQXMLBuffer* buffer, CFStringEncoding encoding);
