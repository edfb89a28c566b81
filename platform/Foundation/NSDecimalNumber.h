#pragma once
// A decimal number: a mantissa of up to 38 decimal digits, a sign and a power of ten, so that
// decimal fractions ("0.1") are kept exactly. As a plain number it answers the nearest double.
#include "platform/Foundation/NSNumber.h"

struct NSDecimal {
    int32_t exponent = 0;
    bool isNegative = false;
    // A value that is no number: what a text without digits reads as.
    bool isNotANumber = false;
    unsigned __int128 mantissa = 0;

    bool operator==(const NSDecimal&) const = default;
};

class NSDecimalNumber : public NSNumber {
    VORN_DECLARE_CLASS(NSDecimalNumber)
public:
    explicit NSDecimalNumber(NSDecimal value);

    // White space, an optional sign, digits with an optional "." and an optional exponent
    // ("e-3"). Text without digits, or beyond the range of exponents, reads as notANumber.
    [[nodiscard]] static Ref<NSDecimalNumber> decimalNumberWithString(NSString* string);
    [[nodiscard]]
    static Ref<NSDecimalNumber> decimalNumberWithDecimal(NSDecimal value) { return make<NSDecimalNumber>(value); }
    static NSDecimalNumber* notANumber();

    NSDecimal decimalValue() const { return _decimal; }

    // All digits, without an exponent: "1200", "-0.005"; "NaN" for notANumber.
    Ref<NSString> description() override;
    bool isEqual(NSObject* other) override;

private:
    NSDecimal _decimal;
};

enum NSRoundingMode : NSUInteger {
    // To the nearest value; halves away from zero.
    NSRoundPlain = 0,
};

enum NSCalculationError : NSUInteger {
    NSCalculationNoError = 0,
    NSCalculationLossOfPrecision = 1,
    NSCalculationUnderflow = 2,
    NSCalculationOverflow = 3,
    NSCalculationDivideByZero = 4,
};

// Arithmetic on decimals, rounded to the 38 digits of a mantissa. A result out of the range of
// exponents, a division by zero and an operand that is not a number give notANumber.
NSCalculationError NSDecimalAdd(NSDecimal* result, const NSDecimal* left, const NSDecimal* right, NSRoundingMode mode);
NSCalculationError NSDecimalDivide(NSDecimal* result, const NSDecimal* left, const NSDecimal* right,
                                   NSRoundingMode mode);

// The decimal value of any number: a decimal number's own, integers exactly, a floating value
// as the shortest decimal that reads back as the same value (2.5 is 25e-1), and a floating
// value that is no finite number as notANumber.
NSDecimal NSNumberDecimalValue(NSNumber* number);
