/*
 * Collects XML output as UTF-8 in one heap block that grows by reallocation, and converts it to
 * the target encoding at the end. Each append first makes room and then writes at the used mark,
 * which it moves forward. The free functions are thin wrappers over the buffer, except for the
 * quoting one, which escapes as it copies, and the final copy, which does the conversion. Growing
 * may move the block, so pointers into it do not outlive an append.
 */
#include "foundation/XML/TQXMLBuffer.h"

#include <cstdlib>
#include <new>
#include <stdexcept>

#include "platform/Foundation/UnicodeConversion.h"


TQXMLBuffer::~TQXMLBuffer() { std::free(bytes); }

void TQXMLBuffer::grow(size_t extra) {
    // The first test keeps the sum from wrapping, the second keeps its doubling from wrapping.
    // With 10 bytes used and 6 more wanted, the new capacity is 32.
    if (extra > SIZE_MAX - used || used + extra > SIZE_MAX / 2)
        throw std::length_error("XML buffer larger than the address space");
    size_t newCapacity = 2 * (used + extra);
    // The result goes to a separate variable because a failed realloc leaves the old block
    // allocated; the buffer still owns it and the destructor frees it.
    auto* grown = static_cast<uint8_t*>(std::realloc(bytes, newCapacity));
    if (!grown)
        throw std::bad_alloc();
    bytes = grown;
    capacity = newCapacity;
}

void TQXMLBuffer::appendUTF16(std::u16string_view text) {
    if (text.size() > SIZE_MAX / 3)
        throw std::length_error("XML buffer larger than the address space");
    // Three bytes cover every unit: a surrogate pair makes four bytes from two units.
    reserve(text.size() * 3);
    uint8_t* out = bytes + used;
    const char16_t* in = text.data();
    const char16_t* end = in + text.size();
    while (in < end) {
        uint32_t c = *in++;
        if (c < 0x80) {
            *out++ = static_cast<uint8_t>(c);
            continue;
        }
        // Two bytes, for example U+00E9 as C3 A9.
        if (c < 0x800) {
            *out++ = static_cast<uint8_t>(0xc0 | (c >> 6));
            *out++ = static_cast<uint8_t>(0x80 | (c & 0x3f));
            continue;
        }
        if (c >= 0xd800 && c <= 0xdfff) {
            if (c <= 0xdbff && in < end && *in >= 0xdc00 && *in <= 0xdfff) {
                // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98
                // 80. The second unit is consumed here, so the loop does not meet it again as a
                // lone surrogate.
                c = 0x10000 + ((c - 0xd800) << 10) + (*in++ - 0xdc00);
                *out++ = static_cast<uint8_t>(0xf0 | (c >> 18));
                *out++ = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3f));
                *out++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3f));
                *out++ = static_cast<uint8_t>(0x80 | (c & 0x3f));
                continue;
            }
            // Only the value is replaced; it then takes the three-byte path below and comes out as
            // EF BF BD.
            c = 0xfffd;
        } else if (c >= 0xfffe) {
            c = 0xfffd;
        }
        *out++ = static_cast<uint8_t>(0xe0 | (c >> 12));
        *out++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3f));
        *out++ = static_cast<uint8_t>(0x80 | (c & 0x3f));
    }
    // Counts the bytes really written, which may be fewer than the three per unit reserved.
    used = static_cast<size_t>(out - bytes);
}

TQXMLBuffer* TQXMLBufferCreate() { return new TQXMLBuffer; }

void TQXMLBufferFree(TQXMLBuffer* buffer) { delete buffer; }

void TQXMLBufferAppendString(TQXMLBuffer* buffer, NSString* string) {
    if (string)
        buffer->appendUTF16(string->characters());
}

void TQXMLBufferAppendCString(TQXMLBuffer* buffer, const char* text) { buffer->append(std::string_view(text)); }

void TQXMLBufferAppendQuotedCString(TQXMLBuffer* buffer, const char* text) {
    for (const char* c = text; *c; ++c) {
        switch (*c) {
        case '"': buffer->append("&quot;"); break;
        case '&': buffer->append("&amp;"); break;
        case '\'': buffer->append("&apos;"); break;
        case '<': buffer->append("&lt;"); break;
        case '>': buffer->append("&gt;"); break;
        case '\t':
        case '\n':
        case '\r': buffer->appendByte(static_cast<uint8_t>(*c)); break;
        default:
            // Without the unsigned cast, bytes from 0x80 up would be negative where char is
            // signed, and non-ASCII text would be dropped.
            if (static_cast<unsigned char>(*c) >= 0x20)
                buffer->appendByte(static_cast<uint8_t>(*c));
        }
    }
}

void TQXMLBufferAppendSpaces(TQXMLBuffer* buffer, size_t count) {
    buffer->reserve(count);
    std::memset(buffer->bytes + buffer->used, ' ', count);
    buffer->used += count;
}

void TQXMLBufferAppendData(TQXMLBuffer* buffer, const void* data, size_t length) { buffer->append(data, length); }

// UTF-8 output is copied without a check. Other encodings go through UTF-16, so bytes that are not
// valid UTF-8 give null, as does a failed encoding step.
Ref<NSData> TQXMLBufferCopyData(TQXMLBuffer* buffer, CFStringEncoding encoding) {
    std::string_view utf8(reinterpret_cast<const char*>(buffer->bytes), buffer->used);
    if (encoding == kCFStringEncodingUTF8)
        return NSData::dataWithBytes_length(utf8.data(), NSUIntegerFromSize(utf8.size()));
    std::optional<std::u16string> text = utf16FromUTF8(utf8);
    if (!text)
        return nullptr;
    std::optional<std::string> bytes = encodeTextBytes(*text, encoding);
    return bytes ? NSData::dataWithBytes_length(bytes->data(), NSUIntegerFromSize(bytes->size())) : nullptr;
}
