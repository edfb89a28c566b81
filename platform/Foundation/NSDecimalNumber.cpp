/*
 * Reads, writes, adds and divides decimals held as an integer mantissa times a power of ten, in
 * 128-bit integer arithmetic. Addition and division compute a raw mantissa and exponent and pass
 * them to finish, which fits them to the limits and chooses the error code. Parsing does its own
 * fitting and answers notANumber where the exponent cannot be brought into range. Each number
 * object also hands its NSNumber base a double worked out at construction, while the exact value
 * stays in the decimal.
 */
#include "platform/Foundation/NSDecimalNumber.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/DecimalDigit.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(NSDecimalNumber, NSNumber)

namespace {

constexpr int maximumDigits = 38;
constexpr int minimumExponent = -128;
constexpr int maximumExponent = 127;
using Mantissa = unsigned __int128;

// This is 10^38, built in a loop because no integer literal can be that large. The type holds
// about 3.4 * 10^38, so the sum of two mantissas below the limit still fits.
constexpr Mantissa mantissaLimit = [] {
    Mantissa limit = 1;
    for (int i = 0; i < maximumDigits; ++i)
        limit *= 10;
    return limit;
}();

std::string mantissaDigits(Mantissa mantissa) {
    std::string digits;
    // The test comes last so that a mantissa of 0 gives "0" and not an empty text.
    do {
        digits.insert(digits.begin(), char('0' + int(mantissa % 10)));
        mantissa /= 10;
    } while (mantissa != 0);
    return digits;
}

double approximate(const NSDecimal& value) {
    if (value.isNotANumber)
        return NAN;
    // Going through text lets the conversion round once, to the nearest double. With exponents
    // from -128 to 127 and at most 38 digits the value stays within a double's range, so std::stod
    // does not throw.
    double magnitude = std::stod(mantissaDigits(value.mantissa) + "e" + std::to_string(value.exponent));
    return value.isNegative ? -magnitude : magnitude;
}

// The exponent must not exceed 38, as 10^39 no longer fits the type; shiftRight checks this before
// calling.
Mantissa powerOfTen(int exponent) {
    Mantissa power = 1;
    for (int i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

// The mantissa divided by 10^places, rounded half away from zero; 0 past 38 places.
Mantissa shiftRight(Mantissa mantissa, int places, bool* lostPrecision) {
    if (places <= 0)
        return mantissa;
    // A mantissa below 10^38 divided by at least 10^39 is under 0.1, so it rounds to 0, and the
    // divisor need not be computed.
    if (places > maximumDigits) {
        *lostPrecision |= mantissa != 0;
        return 0;
    }
    Mantissa divisor = powerOfTen(places);
    Mantissa quotient = mantissa / divisor, remainder = mantissa % divisor;
    *lostPrecision |= remainder != 0;
    // For 125 and one place the quotient is 12 and the remainder 5; twice 5 reaches the divisor
    // 10, so the result is 13.
    return remainder * 2 >= divisor ? quotient + 1 : quotient;
}

NSDecimal notANumberValue() { return NSDecimal{0, false, true, 0}; }

// Brings a result into at most 38 digits and the range of exponents.
NSCalculationError finish(NSDecimal* result, Mantissa mantissa, long exponent, bool negative, bool lostPrecision) {
    // A rounded quotient can reach exactly 10^38; one pass turns it into 10^37 with the exponent
    // one higher.
    while (mantissa >= mantissaLimit) {
        mantissa = shiftRight(mantissa, 1, &lostPrecision);
        ++exponent;
    }
    if (mantissa != 0 && exponent < minimumExponent) {
        // The shift is capped at 39 places, which already gives 0, so the cast to int cannot
        // overflow. For example, 15e-129 moves one place and becomes 2e-128, with precision lost.
        mantissa = shiftRight(mantissa, int(std::min<long>(minimumExponent - exponent, maximumDigits + 1)),
                              &lostPrecision);
        exponent = minimumExponent;
        if (mantissa == 0) {
            *result = NSDecimal{};
            return NSCalculationUnderflow;
        }
    }
    while (mantissa != 0 && exponent > maximumExponent && mantissa * 10 < mantissaLimit) {
        mantissa *= 10;
        --exponent;
    }
    if (mantissa != 0 && exponent > maximumExponent) {
        *result = notANumberValue();
        return NSCalculationOverflow;
    }
    *result = mantissa == 0 ? NSDecimal{} : NSDecimal{int32_t(exponent), negative, false, mantissa};
    // Loss of precision still delivers the rounded value, whereas underflow stores zero and
    // overflow stores notANumber.
    return lostPrecision ? NSCalculationLossOfPrecision : NSCalculationNoError;
}

bool isSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

}  // namespace

NSDecimalNumber::NSDecimalNumber(NSDecimal value) : NSNumber(approximate(value)), _decimal(value) {}

NSDecimalNumber* NSDecimalNumber::notANumber() {
    static NSDecimalNumber* const shared = immortal(make<NSDecimalNumber>(NSDecimal{0, false, true, 0}));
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
    // Reading stops at the first character that does not fit, and what follows is ignored: "1.2.3"
    // reads as 1.2 and "12abc" as 12.
    for (; i < text.size() && (isDecimalDigit(text[i]) || (text[i] == u'.' && !sawPoint)); ++i) {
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
        // Each stored digit after the point lowers the exponent by one. For "0.050" the zero after
        // the point gives -1, the 5 makes the mantissa 5 at -2, and the last zero makes it 50 at
        // -3.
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
    // The length check makes the character after the "e" readable. An "e" without digits behind it
    // is ignored, so "5e" and "5e+" read as 5.
    if (i + 1 < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        size_t j = i + 1;
        bool negative = false;
        if (text[j] == u'+' || text[j] == u'-')
            negative = text[j++] == u'-';
        if (j < text.size() && isDecimalDigit(text[j])) {
            long written = 0;
            // The cap keeps a long run of exponent digits from overflowing; "1e999999" counts as
            // 100000 and ends as notANumber.
            for (; j < text.size() && isDecimalDigit(text[j]); ++j)
                written = std::min(written * 10 + (text[j] - u'0'), 100000L);
            exponent += negative ? -written : written;
        }
    }
    // Zero has a single form here: "-0.00" loses its sign, and "0e999" is zero rather than out of
    // range.
    if (value.mantissa == 0) {
        value.exponent = 0;
        value.isNegative = false;
        return make<NSDecimalNumber>(value);
    }
    while (exponent > maximumExponent && value.mantissa * 10 < mantissaLimit) {
        value.mantissa *= 10;
        --exponent;
    }
    // Dropping trailing zeros changes nothing in the value: 10e-129 becomes 1e-128. A text such as
    // "1e-129" has none to drop and reads as notANumber, not as a rounded zero.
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
        // For -5e-3 the digits "5" are padded to "0005", the point goes in after the first, and
        // the sign gives "-0.005". The padding leaves one zero before the point.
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

// The result may be the same object as an operand, because it is written only after the operands
// have been read. The same holds for NSDecimalDivide.
NSCalculationError NSDecimalAdd(NSDecimal* result, const NSDecimal* left, const NSDecimal* right, NSRoundingMode) {
    if (left->isNotANumber || right->isNotANumber) {
        *result = notANumberValue();
        return NSCalculationNoError;
    }
    // The other operand comes back unchanged, its exponent included; for two zeros that is the
    // right one.
    if (left->mantissa == 0 || right->mantissa == 0) {
        *result = left->mantissa == 0 ? *right : *left;
        return NSCalculationNoError;
    }
    // Align on the smaller exponent: widen the other mantissa while it has room, then round
    // away the digits that the narrower one still has beyond it.
    NSDecimal high = left->exponent >= right->exponent ? *left : *right;
    NSDecimal low = left->exponent >= right->exponent ? *right : *left;
    while (high.exponent > low.exponent && high.mantissa * 10 < mantissaLimit) {
        high.mantissa *= 10;
        --high.exponent;
    }
    bool lostPrecision = false;
    // For 1.5 + 0.25 the first has become 150e-2 by now, so nothing is shifted off 25e-2 and the
    // sum is 175e-2.
    low.mantissa = shiftRight(low.mantissa, high.exponent - low.exponent, &lostPrecision);
    if (high.isNegative == low.isNegative)
        return finish(result, high.mantissa + low.mantissa, high.exponent, high.isNegative, lostPrecision);
    // Mantissas are unsigned, so the smaller is taken from the larger, whose sign the result gets:
    // 2 + -5 gives 3 with a minus. Equal amounts give zero, which finish stores without a sign.
    bool highIsLarger = high.mantissa >= low.mantissa;
    Mantissa difference = highIsLarger ? high.mantissa - low.mantissa : low.mantissa - high.mantissa;
    return finish(result, difference, high.exponent, highIsLarger ? high.isNegative : low.isNegative, lostPrecision);
}

NSCalculationError NSDecimalDivide(NSDecimal* result, const NSDecimal* left, const NSDecimal* right, NSRoundingMode) {
    if (left->isNotANumber || right->isNotANumber) {
        *result = notANumberValue();
        return NSCalculationNoError;
    }
    if (right->mantissa == 0) {
        *result = notANumberValue();
        return NSCalculationDivideByZero;
    }
    if (left->mantissa == 0) {
        *result = NSDecimal{};
        return NSCalculationNoError;
    }
    // A divisor of at most 37 digits keeps ten times any remainder within the mantissa type.
    bool lostPrecision = false;
    Mantissa divisor = right->mantissa;
    long exponent = long(left->exponent) - right->exponent;
    // Shortening the divisor by a digit makes the quotient ten times larger, so the exponent drops
    // by one. A second pass is needed when 38 nines round up to 10^37, which still has 38 digits.
    while (divisor >= mantissaLimit / 10) {
        divisor = shiftRight(divisor, 1, &lostPrecision);
        --exponent;
    }
    Mantissa quotient = left->mantissa / divisor, remainder = left->mantissa % divisor;
    // Long division, one digit a pass, until it comes out even or the quotient has 38 digits. For
    // 1 / 8 the quotient grows 1, 12, 125 while the exponent falls to -3.
    while (remainder != 0 && quotient < mantissaLimit / 10) {
        remainder *= 10;
        quotient = quotient * 10 + remainder / divisor;
        remainder %= divisor;
        --exponent;
    }
    if (remainder != 0) {
        lostPrecision = true;
        // Rounds the last digit by what is left: 2 / 3 ends as 37 sixes and a 7.
        if (remainder * 2 >= divisor)
            ++quotient;
    }
    return finish(result, quotient, exponent, left->isNegative != right->isNegative, lostPrecision);
}

NSDecimal NSNumberDecimalValue(NSNumber* number) {
    if (!number)
        return NSDecimal{};
    if (auto* decimal = cast<NSDecimalNumber>(number))
        return decimal->decimalValue();
    switch (number->kind()) {
    case NSNumber::Kind::Bool:
    case NSNumber::Kind::Signed: {
        long long value = number->longLongValue();
        // Negating the smallest long long would overflow, so 1 is added before the negation and
        // again afterwards in the wider type.
        Mantissa magnitude = value < 0 ? Mantissa(-(value + 1)) + 1 : Mantissa(value);
        return NSDecimal{0, value < 0, false, magnitude};
    }
    case NSNumber::Kind::Unsigned:
        return NSDecimal{0, false, false, number->unsignedLongLongValue()};
    case NSNumber::Kind::Float:
    case NSNumber::Kind::Double: {
        double value = number->doubleValue();
        if (!std::isfinite(value))
            return notANumberValue();
        char text[64];
        // A float is written as a float so that 0.1f gives "0.1"; as a double it would give
        // "0.10000000149011612". A finite double beyond the exponent range, such as 1e300, parses
        // as notANumber.
        auto written = number->kind() == NSNumber::Kind::Float
                           ? std::to_chars(text, text + sizeof text, static_cast<float>(value))
                           : std::to_chars(text, text + sizeof text, value);
        return NSDecimalNumber::decimalNumberWithString(
                   NSString::stringWithUTF8String(std::string_view(text, size_t(written.ptr - text))))
            ->decimalValue();
    }
    }
    return NSDecimal{};
}
