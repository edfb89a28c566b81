/*
 * Checks how decimals are read from text, added, divided and taken from other kinds of number.
 * Results are compared as written text, so a lost digit or a changed count of trailing zeros fails
 * even where the numeric value is the same. Two tests walk tables of cases and print the inputs on
 * failure. Operands go in through the text reader and results come out through description, so a
 * fault in either also shows up in the arithmetic cases.
 */
#include "platform/Foundation/NSDecimalNumber.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/Foundation/NSString.h"

namespace {

NSDecimal decimal(const char* text) {
    return NSDecimalNumber::decimalNumberWithString(NSString::stringWithUTF8String(text))->decimalValue();
}

// Wraps the value in a number object to reach description; a value that is not a number comes out
// as "NaN", which the failing divisions below rely on.
std::string written(const NSDecimal& value) { return make<NSDecimalNumber>(value)->description()->UTF8String(); }

}  // namespace

TEST(NSDecimalNumber, ReadsDecimalTextExactly) {
    struct Case {
        const char* text;
        const char* written;
        double value;
    };
    // Trailing zeros survive in "12.50" but not in a zero value, and exponents are written out:
    // 25e-4 becomes 0.0025. Reading stops at the first character that does not fit, so "3.x" gives
    // 3. The last case has 41 digits: the first 38 are kept and the remaining 901 becomes 000, cut
    // off and not rounded up.
    const Case cases[] = {
        {"12.50", "12.50", 12.5},
        {"  -0.001", "-0.001", -0.001},
        {"1.5e3", "1500", 1500},
        {"25e-4", "0.0025", 0.0025},
        {"007", "7", 7},
        {"0.000", "0", 0},
        {"-0", "0", 0},
        {"3.x", "3", 3},
        {"12345678901234567890123456789012345678901", "12345678901234567890123456789012345678000", 1.2345678901234568e40},
    };
    for (const Case& c : cases) {
        Ref<NSDecimalNumber> number = NSDecimalNumber::decimalNumberWithString(NSString::stringWithUTF8String(c.text));
        EXPECT_EQ(number->description()->UTF8String(), c.written) << c.text;
        EXPECT_DOUBLE_EQ(number->doubleValue(), c.value) << c.text;
    }
    // Text without a digit before any exponent gives not-a-number, not zero.
    for (const char* nothing : {"", "abc", "-", ".", "e5"})
        EXPECT_TRUE(NSDecimalNumber::decimalNumberWithString(NSString::stringWithUTF8String(nothing))
                        ->decimalValue()
                        .isNotANumber)
            << nothing;
}

TEST(NSDecimalNumber, AddsAndDividesRoundingTo38Digits) {
    // Precision counts significant digits: 38 nines plus 1 is a single 1 with zeros after it,
    // hence exact, while 1e30 + 1e-20 has room for only 7 places after its 31 whole digits and
    // drops the small operand. 1e127 / 1e-40 would be 1e167, too large for the exponent.
    const struct {
        const char* left;
        char operation;
        const char* right;
        const char* result;
        NSCalculationError error;
    } cases[] = {
        {"1", '+', "2.5", "3.5", NSCalculationNoError},
        {"0.1", '+', "0.2", "0.3", NSCalculationNoError},
        {"-3.25", '+', "1.5", "-1.75", NSCalculationNoError},
        {"5", '+', "-5", "0", NSCalculationNoError},
        {"0", '+', "-2.5", "-2.5", NSCalculationNoError},
        {"1e30", '+', "1e-20", "1000000000000000000000000000000.0000000", NSCalculationLossOfPrecision},
        {"99999999999999999999999999999999999999", '+', "1", "100000000000000000000000000000000000000",
         NSCalculationNoError},
        {"12", '/', "3", "4", NSCalculationNoError},
        {"7", '/', "2", "3.5", NSCalculationNoError},
        {"-1", '/', "8", "-0.125", NSCalculationNoError},
        {"2", '/', "3", "0.66666666666666666666666666666666666667", NSCalculationLossOfPrecision},
        {"0", '/', "3", "0", NSCalculationNoError},
        {"1", '/', "0", "NaN", NSCalculationDivideByZero},
        {"1e127", '/', "1e-40", "NaN", NSCalculationOverflow},
    };
    for (const auto& c : cases) {
        NSDecimal left = decimal(c.left), right = decimal(c.right), result;
        // An operation other than '+' divides. The result is compared even when an error is
        // returned, so failures must still store NaN.
        NSCalculationError error = c.operation == '+' ? NSDecimalAdd(&result, &left, &right, NSRoundPlain)
                                                      : NSDecimalDivide(&result, &left, &right, NSRoundPlain);
        EXPECT_EQ(written(result), c.result) << c.left << c.operation << c.right;
        EXPECT_EQ(error, c.error) << c.left << c.operation << c.right;
    }
}

TEST(NSDecimalNumber, EveryNumberHasADecimalValue) {
    EXPECT_EQ(written(NSNumberDecimalValue(NSNumber::numberWithInt(-42))), "-42");
    // The magnitude of INT64_MIN does not fit a signed 64-bit integer, so a plain negation would
    // overflow.
    EXPECT_EQ(written(NSNumberDecimalValue(NSNumber::numberWithLongLong(INT64_MIN))), "-9223372036854775808");
    EXPECT_EQ(written(NSNumberDecimalValue(NSNumber::numberWithUnsignedLongLong(UINT64_MAX))), "18446744073709551615");
    EXPECT_EQ(written(NSNumberDecimalValue(NSNumber::numberWithBool(true))), "1");
    EXPECT_EQ(written(NSNumberDecimalValue(NSNumber::numberWithDouble(2.5))), "2.5");
    EXPECT_EQ(written(NSNumberDecimalValue(NSNumber::numberWithDouble(0.1))), "0.1");
    // Widened to double, 0.1f reads 0.10000000149..., so the conversion has to use the float's own
    // shortest digits.
    EXPECT_EQ(written(NSNumberDecimalValue(NSNumber::numberWithFloat(0.1f))), "0.1");
    EXPECT_EQ(written(NSNumberDecimalValue(NSNumber::numberWithDouble(-1e20))), "-100000000000000000000");
    EXPECT_TRUE(NSNumberDecimalValue(NSNumber::numberWithDouble(NAN)).isNotANumber);
    // The kept trailing zero shows that a decimal number hands over its value without passing
    // through double.
    EXPECT_EQ(written(NSNumberDecimalValue(NSDecimalNumber::decimalNumberWithString(NS("1.50")))), "1.50");
}
