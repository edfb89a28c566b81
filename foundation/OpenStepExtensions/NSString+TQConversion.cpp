/*
 * Reads numbers, flags, data and collections from strings, and turns bytes into strings and back.
 * The decimal integers pass through a short-lived C string to the C library, which sets their
 * rules for spaces, signs and limits; hexValue has its own loop and its own rules. Scalar readings
 * give 0 or false for a null string, and most object readings give null.
 */
#include "foundation/OpenStepExtensions/NSString+TQConversion.h"

#include <unicode/uchar.h>

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/CoreFoundationExtensions/TQByteCharacters.h"
#include "platform/Foundation/HexDigit.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/OpenStepPropertyList.h"

namespace {

// The text as a C string for the C library's conversions: short ASCII text is copied into the
// caller's buffer without allocating, anything else goes through UTF-8. The C library stops at
// the first character it cannot use, so the form never changes the result.
template <size_t N>
class CText {
public:
    // With N = 24, up to 23 ASCII units fit beside the terminating zero. A longer text, or one
    // with a unit of 0x80 or above, is converted to UTF-8 instead, and whatever was already copied
    // is ignored.
    explicit CText(NSString* string) {
        std::u16string_view units = string->characters();
        if (units.size() < N) {
            bool ascii = true;
            for (size_t i = 0; i < units.size() && ascii; ++i) {
                ascii = units[i] < 0x80;
                _buffer[i] = char(units[i]);
            }
            if (ascii) {
                _buffer[units.size()] = '\0';
                _text = _buffer;
                return;
            }
        }
        _utf8 = string->UTF8String();
        _text = _utf8.c_str();
    }
    const char* get() const { return _text; }

private:
    char _buffer[N];
    std::string _utf8;
    // Points into this object's own _buffer or _utf8, so it is valid only as long as the object
    // is; the callers use it within one expression or keep the object in a local.
    const char* _text;
};

using DecimalText = CText<24>;
using HexText = CText<40>;

// The range from tab to carriage return also covers line feed, vertical tab and form feed. Unlike
// isspace, the answer does not depend on the locale.
bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool isHexSpace(unichar c) { return c < 128 ? isCSpace(char(c)) : u_isUWhiteSpace(c); }

}  // namespace

// The platform string reads flags by the same rule, so that every caller sees one answer.
bool boolValue(NSString* self) { return self && self->boolValue(); }

long long longLongValue(NSString* self) { return self ? std::strtoll(DecimalText(self).get(), nullptr, 10) : 0; }

unsigned long long unsignedLongLongValue(NSString* self) {
    return self ? std::strtoull(DecimalText(self).get(), nullptr, 10) : 0;
}

uint32_t unsignedLongValue(NSString* self) {
    if (!self)
        return 0;
    // strtoul of a 32-bit unsigned long: out of range (in magnitude) gives the maximum, and a
    // minus negates modulo 2^32.
    DecimalText text(self);
    const char* start = text.get();
    // strtoull would skip the spaces itself, but the sign has to be found here to undo its
    // negation below.
    while (isCSpace(*start))
        ++start;
    // errno is cleared first because strtoull sets it on overflow and leaves it alone on success,
    // so an older ERANGE would be taken for this call's.
    errno = 0;
    unsigned long long value = std::strtoull(start, nullptr, 10);
    if (errno == ERANGE)
        return UINT32_MAX;
    bool negative = *start == '-';
    // strtoull has already negated a value with a minus modulo 2^64; negating again gives back the
    // magnitude. "-7" becomes 7, fits in 32 bits and returns 4294967289, while "-99999999999" is
    // too large and returns the maximum.
    unsigned long long magnitude = negative ? 0 - value : value;
    if (magnitude > UINT32_MAX)
        return UINT32_MAX;
    return negative ? uint32_t(0 - uint32_t(magnitude)) : uint32_t(magnitude);
}

uint32_t unsignedIntValue(NSString* self) { return unsignedLongValue(self); }

intmax_t maxIntegerValue(NSString* self) { return self ? std::strtoimax(DecimalText(self).get(), nullptr, 10) : 0; }

uintmax_t maxUnsignedIntegerValue(NSString* self) {
    return self ? std::strtoumax(DecimalText(self).get(), nullptr, 10) : 0;
}

uint32_t hexValue(NSString* self) {
    if (!self)
        return 0;
    constexpr size_t maximumUnits = 40;
    std::u16string_view text = self->characters().substr(0, maximumUnits);
    size_t i = 0;
    while (i < text.size() && isHexSpace(text[i]))
        ++i;
    // A capital X is not skipped, so "0X1A" reads the zero, meets the X and gives 0.
    if (i + 1 < text.size() && text[i] == u'0' && text[i + 1] == u'x')
        i += 2;
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
        int digit = hexDigitValue(text[i]);
        // Each digit shifts the earlier ones up four bits, and those beyond 32 bits fall off the
        // top: "123456789" gives 0x23456789. Spaces between digits are passed over, so "1F 2"
        // gives 0x1F2.
        if (digit >= 0)
            value = value << 4 | uint32_t(digit);
        else if (!isHexSpace(text[i]))
            return 0;
    }
    return value;
}

uintmax_t maxHexValue(NSString* self) { return self ? std::strtoumax(HexText(self).get(), nullptr, 16) : 0; }

NSDecimal decimalValue(NSString* self) {
    Ref<NSDecimalNumber> number = decimalNumberValue(self);
    return number ? number->decimalValue() : NSDecimal{};
}

Ref<NSDecimalNumber> decimalNumberValue(NSString* self) {
    return self ? NSDecimalNumber::decimalNumberWithString(self) : nullptr;
}

Ref<NSNumber> numberValue(NSString* self) { return self ? NSNumber::numberWithInt(self->intValue()) : nullptr; }

Ref<NSArray> arrayValue(NSString* self) { return self ? NSArray::arrayWithObject(self) : nullptr; }

id dictionaryValue(NSString* self) { return propertyListFromOpenStepText(self); }

Ref<NSData> dataValue(NSString* self) {
    if (!self)
        return nullptr;
    // The question mark stands in for each character that ASCII lacks, so accented text still
    // yields data.
    std::optional<std::string> bytes = encodeTextBytes(self->characters(), kCFStringEncodingASCII, '?');
    return bytes ? NSData::dataWithBytes_length(bytes->data(), NSUIntegerFromSize(bytes->size())) : nullptr;
}

Ref<NSString> NSString_TQConversion::stringWithData_encoding(NSData* data, NSStringEncoding encoding) {
    if (!data)
        return nullptr;
    std::optional<std::u16string> text =
        decodeTextBytes(data->view(), CFStringConvertNSStringEncodingToEncoding(encoding));
    return text ? make<NSString>(std::move(*text)) : nullptr;
}

Ref<NSData> dataUsingCFEncoding(NSString* self, CFStringEncoding encoding) {
    return dataUsingCFEncoding_allowLossyConversion(self, encoding, false);
}

Ref<NSData> dataUsingCFEncoding_allowLossyConversion(NSString* self, CFStringEncoding encoding, bool lossy) {
    if (!self)
        return nullptr;
    // A replacement of 0 means that none is allowed, which is how a strict conversion differs from
    // a lossy one.
    return TQCreateDataKeepingByteCharacters(self, NSMakeRange(0, self->length()), encoding, lossy ? '?' : 0);
}
