/*
 * Turns bytes into text and back in several notations. The writers take data and answer null for
 * null, while the readers treat a null string as an empty one. Each coder reserves its output
 * first and then appends group by group, and the grouped notations share the helpers that join
 * bytes into a 32-bit number and split it again. Bad hexadecimal text is reported through an
 * NSError; the other readers raise exceptions.
 */
#include "foundation/OpenStepExtensions/NSData+TQEncoding.h"

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/Base/KZError.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Base/TQErrors.h"
#include "platform/Foundation/HexDigit.h"
#include "platform/Foundation/NSException.h"

namespace {

constexpr char lowerHexDigits[] = "0123456789abcdef";
constexpr char upperHexDigits[] = "0123456789ABCDEF";
// The position of a character is its six-bit value, so base64Value must stay the exact inverse of
// this order.
constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every coder sizes its output once, up front; an allocation that fails is reported the
// platform's way rather than as a C++ allocation failure.
template <class Buffer>
void reserveOutput(Buffer& buffer, size_t capacity) {
    // Two exceptions are possible here: bad_alloc when memory runs out and length_error when the
    // capacity exceeds what the container can ever hold. Growth after this call is not covered, so
    // callers should ask for enough.
    try {
        buffer.reserve(capacity);
    } catch (const std::bad_alloc&) {
        NSException::raise(NSMallocException, NS("Unable to resize buffer"));
    } catch (const std::length_error&) {
        NSException::raise(NSMallocException, NS("Unable to resize buffer"));
    }
}

Ref<NSData> dataFromBytes(std::vector<uint8_t>&& bytes) { return make<NSData>(std::move(bytes)); }

// One more than the largest six-bit value, so it cannot clash with a digit, and not negative, so
// the reader does not take it for a skipped character.
constexpr int base64Padding = 64;

// The value of a Base64 character, base64Padding for "=", or -1 for anything to skip.
int base64Value(unichar c) {
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'+')
        return 62;
    if (c == u'/')
        return 63;
    if (c == u'=')
        return base64Padding;
    return -1;
}

// The first byte ends up most significant and a short group sits at the low end: {1, 2} gives
// 0x0102. Callers that need it at the high end shift it themselves. The count may be at most 4, or
// the leading bytes are shifted out.
uint32_t bigEndianValue(const uint8_t* bytes, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// Writes the low count bytes of the value, highest first. A count of 0 appends nothing, which
// initWithASCII26String relies on when no partial group is left.
void appendBigEndian(std::vector<uint8_t>& out, uint32_t value, size_t count) {
    for (size_t i = count; i-- > 0;)
        out.push_back(uint8_t(value >> (8 * i)));
}

// The number's digits in the base, most significant first, as letters counted from zero.
void appendDigits(std::u16string& out, uint64_t value, uint32_t base, char16_t zero, size_t digitCount) {
    size_t end = out.size() + digitCount;
    out.resize(end);
    // Division yields the least significant digit first, so the slots are filled from the back.
    // The fixed width pads with the zero letter: 255 in base 26 with two digits gives 21, "V",
    // then 9, "J", and reads "JV".
    for (size_t i = end; i-- > end - digitCount;) {
        out[i] = char16_t(zero + value % base);
        value /= base;
    }
}

constexpr uint64_t power(uint64_t base, unsigned exponent) {
    uint64_t result = 1;
    while (exponent-- > 0)
        result *= base;
    return result;
}

}  // namespace

// The prefix is copied by its length and needs no terminator. Empty data gives the prefix alone,
// while null data gives null.
Ref<NSString> lowercaseHexStringWithPrefix_length(NSData* self, const unichar* prefix, NSUInteger prefixLength) {
    if (!self)
        return nullptr;
    std::u16string text;
    reserveOutput(text, prefixLength + size_t(self->length()) * 2);
    text.append(prefix, prefixLength);
    for (uint8_t byte : self->byteVector()) {
        text.push_back(char16_t(lowerHexDigits[byte >> 4]));
        text.push_back(char16_t(lowerHexDigits[byte & 0xF]));
    }
    return make<NSString>(std::move(text));
}

Ref<NSString> lowercaseHexString(NSData* self) { return lowercaseHexStringWithPrefix_length(self, u"0x", 2); }

Ref<NSString> unadornedLowercaseHexString(NSData* self) { return lowercaseHexStringWithPrefix_length(self, u"", 0); }

Ref<NSData> NSData_TQEncoding::initWithHexString_error(NSString* string, Ref<NSError>* outError) {
    std::u16string_view text = string ? string->characters() : std::u16string_view();
    // One prefix at most is removed, so "0x" alone reads as empty data.
    if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        text.remove_prefix(2);
    std::vector<uint8_t> bytes;
    // Rounding up leaves room for the single-digit byte that an odd count puts first.
    reserveOutput(bytes, (text.size() + 1) / 2);
    // For "ABC" three digits remain at A, an odd number at index 0, so it becomes 0A. Two remain
    // at B, which opens a new byte as B0, and one remains at C, which completes it to BC. A low
    // digit after index 0 thus has a byte waiting in bytes.back().
    for (size_t i = 0; i < text.size(); ++i) {
        int digit = hexDigitValue(text[i]);
        // The first bad character ends the reading, and the bytes decoded up to there are dropped.
        if (digit < 0) {
            unichar c = text[i];
            KZFillError(outError, TQErrorDomain, 12,
                        {{NSLocalizedDescriptionKey,
                          NSString::stringWithFormat(NS("The character '%C' (0x%x) is not a valid hexadecimal digit."), c, c)}});
            return nullptr;
        }
        // With an odd count the first digit is a byte of its own; every later pair starts on
        // the index of the same parity as the count.
        if ((text.size() - i) % 2 == 0)
            bytes.push_back(uint8_t(digit << 4));
        else if (i == 0)
            bytes.push_back(uint8_t(digit));
        else
            bytes.back() = uint8_t(bytes.back() | digit);
    }
    return dataFromBytes(std::move(bytes));
}

Ref<NSString> base64String(NSData* self) {
    if (!self)
        return nullptr;
    const std::vector<uint8_t>& bytes = self->byteVector();
    std::u16string text;
    // Four characters per started group of three bytes: 58 bytes give 60 / 3 * 4 = 80.
    reserveOutput(text, (bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t group = bigEndianValue(&bytes[i], 3);
        for (int shift = 18; shift >= 0; shift -= 6)
            text.push_back(char16_t(base64Alphabet[(group >> shift) & 0x3F]));
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        // Missing bytes count as zeros on the right. For the single byte 0x41 the group is
        // 0x410000, whose first two six-bit values are both 16, hence "QQ". One character more
        // than there are bytes carries data, and "=" fills the rest of the four.
        uint32_t group = bigEndianValue(&bytes[i], rest) << (8 * (3 - rest));
        for (size_t k = 0; k < 4; ++k)
            text.push_back(k <= rest ? char16_t(base64Alphabet[(group >> (18 - 6 * k)) & 0x3F]) : u'=');
    }
    return make<NSString>(std::move(text));
}

Ref<NSData> NSData_TQEncoding::initWithBase64String(NSString* string) {
    std::u16string_view text = string ? string->characters() : std::u16string_view();
    std::vector<uint8_t> bytes;
    reserveOutput(bytes, text.size() / 4 * 3 + 3);
    size_t position = 0;
    // Moves the shared position past skipped characters and answers -1 only at the end of the
    // text. Padding is returned like a digit, so it counts towards a group of four.
    auto nextSignificant = [&]() -> int {
        while (position < text.size()) {
            int value = base64Value(text[position++]);
            if (value >= 0)
                return value;
        }
        return -1;
    };
    for (;;) {
        int c1 = nextSignificant();
        if (c1 < 0)
            break;
        // The three calls run from left to right because each declarator is finished before the
        // next begins; the digits depend on that order.
        int c2 = nextSignificant(), c3 = nextSignificant(), c4 = nextSignificant();
        // This check precedes the padding checks, so "QQ=" raises although its padding has begun,
        // while "====" is a complete group and decodes to nothing. Text that ends between groups
        // has already left the loop.
        if (c2 < 0 || c3 < 0 || c4 < 0)
            NSException::raise(NS("Base64Error"), NS("Premature end of Base64 string"));
        if (c1 == base64Padding || c2 == base64Padding)
            break;
        // For "QUI=" the values are 16, 20 and 8. The first byte is 16 << 2 | 20 >> 4 = 65, the
        // second (20 & 15) << 4 | 8 >> 2 = 66, which spells "AB", and the padding then ends the
        // loop before a third byte.
        bytes.push_back(uint8_t(c1 << 2 | c2 >> 4));
        if (c3 == base64Padding)
            break;
        bytes.push_back(uint8_t((c2 & 0xF) << 4 | c3 >> 2));
        if (c4 == base64Padding)
            break;
        bytes.push_back(uint8_t((c3 & 0x3) << 6 | c4));
    }
    return dataFromBytes(std::move(bytes));
}

Ref<NSString> ascii85String(NSData* self) {
    if (!self)
        return nullptr;
    const std::vector<uint8_t>& bytes = self->byteVector();
    std::u16string text;
    reserveOutput(text, (bytes.size() + 3) / 4 * 5);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        size_t count = std::min<size_t>(4, bytes.size() - i);
        // A short group is filled with zero bytes on the right, so its leading digits carry the
        // real bytes and the trailing ones can be cut off.
        uint32_t group = bigEndianValue(&bytes[i], count) << (8 * (4 - count));
        // Only a full group of zeros shrinks to "z". A single zero byte is written as "!!",
        // because "z" would read back as four bytes.
        if (count == 4 && group == 0) {
            text.push_back(u'z');
            continue;
        }
        appendDigits(text, group, 85, u'!', 5);
        text.resize(text.size() - (4 - count));  // a short group keeps count + 1 characters
    }
    return make<NSString>(std::move(text));
}

Ref<NSData> NSData_TQEncoding::initWithASCII85String(NSString* string) {
    std::u16string_view text = string ? string->characters() : std::u16string_view();
    std::vector<uint8_t> bytes;
    // One "z" expands to four bytes, so the output can be four times as long as the text.
    reserveOutput(bytes, text.size() * 4);
    // Sixty-four bits are needed because five digits reach 85^5 - 1 = 4437053124, and appendGroup
    // must see the excess to refuse it.
    uint64_t value = 0;
    size_t count = 0;
    // Five digits can spell numbers up to 85^5 - 1, which no four bytes encode to.
    auto appendGroup = [&bytes](uint64_t group, size_t byteCount) {
        if (group > UINT32_MAX)
            NSException::raise(NS("ASCII85Error"), NS("ASCII85: ascii85 5-tuple exceeds 32 bits"));
        appendBigEndian(bytes, uint32_t(group >> (8 * (4 - byteCount))), byteCount);
    };
    for (unichar c : text) {
        if (c == u'z') {
            // "z" stands for a whole group and is therefore accepted only between groups.
            if (count > 0)
                NSException::raise(NS("ASCII85Error"), NS("ASCII85: z inside ascii85 5-tuple"));
            appendBigEndian(bytes, 0, 4);
            continue;
        }
        // Characters outside ASCII fall here too rather than silently emptying the result.
        if (c < u'!' || c > u'u')
            NSException::raise_format(NS("ASCII85Error"), NS("ASCII85: bad character in ascii85 string: %#o"), c);
        value = value * 85 + (c - u'!');
        if (++count == 5) {
            appendGroup(value, 4);
            value = 0;
            count = 0;
        }
    }
    // A last group of n characters holds n - 1 bytes, so a lone character yields nothing.
    if (count >= 2) {
        // The encoder cut off the low digits, so the value at hand is slightly too small. Adding
        // one unit of the last kept digit lifts it to or above the original, by less than the
        // bytes dropped afterwards can hold. 0xFF is written as "rr", value 6966; 6966 * 614125 +
        // 614125 = 4278608875, whose top byte is 255 again. Without the addition it would be 254.
        uint64_t scale = power(85, unsigned(5 - count));
        appendGroup(value * scale + scale, count - 1);
    }
    return dataFromBytes(std::move(bytes));
}

Ref<NSString> ascii26String(NSData* self) {
    if (!self)
        return nullptr;
    const std::vector<uint8_t>& bytes = self->byteVector();
    std::u16string text;
    reserveOutput(text, (bytes.size() + 3) / 4 * 7);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        size_t count = std::min<size_t>(4, bytes.size() - i);
        // Seven letters are needed for four bytes, as 26^6 is below 2^32. Shorter groups take two
        // letters per byte, since 26^2 = 676 covers 256 values. Unlike Ascii85, a short group is
        // not shifted to the high end, so 0xFF gives "JV".
        appendDigits(text, bigEndianValue(&bytes[i], count), 26, u'A', count == 4 ? 7 : count * 2);
    }
    return make<NSString>(std::move(text));
}

Ref<NSData> NSData_TQEncoding::initWithASCII26String(NSString* string) {
    std::u16string_view text = string ? string->characters() : std::u16string_view();
    std::vector<uint8_t> bytes;
    // Up to six letters can remain after the groups of seven, and they give at most three bytes.
    reserveOutput(bytes, text.size() / 7 * 4 + 3);
    uint32_t value = 0;  // a group beyond 32 bits wraps
    int count = 0;
    for (unichar c : text) {
        if (c == u'-')
            continue;
        uint32_t digit;
        if (c >= u'a' && c <= u'z')
            digit = c - u'a';
        else if (c >= u'A' && c <= u'Z')
            digit = c - u'A';
        else
            NSException::raise_format(NS("ASCII26Error"), NS("ASCII26: bad character in ascii26 string: %#o"), c);
        value = value * 26 + digit;
        if (++count == 7) {
            appendBigEndian(bytes, value, 4);
            value = 0;
            count = 0;
        }
    }
    // A short group has two letters per byte, so an odd number of letters left over cannot come
    // from ascii26String.
    if (count % 2 == 1)
        NSException::raise_format(NS("IllegalBase26String"), NS("Malformed base26 string -- last block is %d long"),
                                  count);
    appendBigEndian(bytes, value, size_t(count / 2));
    return dataFromBytes(std::move(bytes));
}

NSUInteger lengthOfQuotedPrintableStringWithMapping(NSData* self, const TQQuotedPrintableMapping* mapping) {
    if (!self)
        return 0;
    NSUInteger length = self->length();
    // Only class 1 writes more than one character: the escape character and two digits, two more
    // than the byte already counted.
    for (uint8_t byte : self->byteVector())
        if (mapping->characterTypes[byte] == 1)
            length += 2;
    return length;
}

Ref<NSString> quotedPrintableStringWithMapping_lengthHint(NSData* self, const TQQuotedPrintableMapping* mapping,
                                                          NSUInteger lengthHint) {
    if (!self)
        return nullptr;
    const std::vector<uint8_t>& bytes = self->byteVector();
    std::u16string text;
    // A wrong hint changes only how often the buffer has to grow, not the text.
    reserveOutput(text, lengthHint ? size_t(lengthHint) : bytes.size() + bytes.size() / 4 + 12);
    // Taken from the table's size: eight translations, of which number 0 belongs to class 1, make
    // 9 the last class. A higher class would index past the table and raises instead.
    constexpr uint8_t lastClass = std::size(TQQuotedPrintableMapping{}.translations) + 1;
    for (uint8_t byte : bytes) {
        uint8_t type = mapping->characterTypes[byte];
        if (type == 0) {
            text.push_back(byte);
        } else if (type == 1) {
            text.push_back(char16_t(mapping->translations[0] & 0xFF));
            text.push_back(char16_t(upperHexDigits[byte >> 4]));
            text.push_back(char16_t(upperHexDigits[byte & 0xF]));
        } else if (type <= lastClass) {
            text.push_back(char16_t(mapping->translations[type - 1] & 0xFF));
        } else {
            KZRaiseInvalidCall(self, "quotedPrintableStringWithMapping:lengthHint:", __FILE__, __LINE__,
                               NS("Byte class %d of 0x%02x has no translation"), type, byte);
        }
    }
    return make<NSString>(std::move(text));
}
