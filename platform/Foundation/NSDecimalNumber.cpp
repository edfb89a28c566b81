#include "platform/Foundation/NSDecimalNumber.h"

#include <cmath>
#include <string>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(NSDecimalNumber, NSNumber)

namespace {

constexpr int maximumDigits = 38;
constexpr int minimumExponent = -128;
constexpr int maximumExponent = 127;
using Mantissa = unsigned __int128;

constexpr Mantissa mantissaLimit = [] {
    Mantissa limit = 1;
    for (int i = 0; i < maximumDigits; ++i)
        limit *= 10;
    return limit;
}();

std::string mantissaDigits(Mantissa mantissa) {
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(mantissa % 10)));
        mantissa /= 10;
    } while (mantissa != 0);
    return digits;
}

double approximate(const NSDecimal& value) {
    if (value.isNotANumber)
        return NAN;
    double magnitude = std::stod(mantissaDigits(value.mantissa) + "e" + std::to_string(value.exponent));
    return value.isNegative ? -magnitude : magnitude;
}

bool isSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

NSDecimalNumber::NSDecimalNumber(NSDecimal value) : NSNumber(approximate(value)), _decimal(value) {}

NSDecimalNumber* NSDecimalNumber::notANumber() {
    static NSDecimalNumber* const shared = make<NSDecimalNumber>(NSDecimal{0, false, true, 0}).leakRef();
    return shared;
}

Ref<NSDecimalNumber> NSDecimalNumber::decimalNumberWithString(NSString* string) {
    if (!string)
        return notANumber();
    std::u16string_view text = string->characters();
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    NSDecimal value;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        value.isNegative = text[i++] == u'-';
    int digitCount = 0;
    long exponent = 0;
    bool sawDigit = false, sawPoint = false;
    for (; i < text.size() && (isDigit(text[i]) || (text[i] == u'.' && !sawPoint)); ++i) {
        if (text[i] == u'.') {
            sawPoint = true;
            continue;
        }
        sawDigit = true;
        int digit = text[i] - u'0';
        if (digitCount == 0 && digit == 0) {
            // Leading zeros add no digit of the mantissa, but after the point they still shift it.
            if (sawPoint)
                --exponent;
            continue;
        }
        if (digitCount < maximumDigits) {
            value.mantissa = value.mantissa * 10 + unsigned(digit);
            ++digitCount;
            if (sawPoint)
                --exponent;
        } else if (!sawPoint) {
            ++exponent;  // digits beyond the mantissa's precision are dropped
        }
    }
    if (!sawDigit)
        return notANumber();
    if (i + 1 < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        size_t j = i + 1;
        bool negative = false;
        if (text[j] == u'+' || text[j] == u'-')
            negative = text[j++] == u'-';
        if (j < text.size() && isDigit(text[j])) {
            long written = 0;
            for (; j < text.size() && isDigit(text[j]); ++j)
                written = std::min(written * 10 + (text[j] - u'0'), 100000L);
            exponent += negative ? -written : written;
        }
    }
    if (value.mantissa == 0) {
        value.exponent = 0;
        value.isNegative = false;
        return make<NSDecimalNumber>(value);
    }
    while (exponent > maximumExponent && value.mantissa * 10 < mantissaLimit) {
        value.mantissa *= 10;
        --exponent;
    }
    while (exponent < minimumExponent && value.mantissa % 10 == 0) {
        value.mantissa /= 10;
        ++exponent;
    }
    if (exponent < minimumExponent || exponent > maximumExponent)
        return notANumber();
    value.exponent = int32_t(exponent);
    return make<NSDecimalNumber>(value);
}

Ref<NSString> NSDecimalNumber::description() {
    if (_decimal.isNotANumber)
        return NS("NaN");
    std::string digits = mantissaDigits(_decimal.mantissa);
    if (_decimal.exponent >= 0) {
        if (_decimal.mantissa != 0)
            digits.append(size_t(_decimal.exponent), '0');
    } else {
        size_t fraction = size_t(-_decimal.exponent);
        if (digits.size() <= fraction)
            digits.insert(0, fraction - digits.size() + 1, '0');
        digits.insert(digits.size() - fraction, ".");
    }
    return NSString::stringWithUTF8String((_decimal.isNegative ? "-" : "") + digits);
}

bool NSDecimalNumber::isEqual(NSObject* other) {
    if (auto* decimal = cast<NSDecimalNumber>(other)) {
        // Equal values may be written with different exponents: 1.50 and 1.5.
        return !_decimal.isNotANumber && !decimal->_decimal.isNotANumber &&
               description()->isEqualToString(decimal->description());
    }
    return NSNumber::isEqual(other);
}
