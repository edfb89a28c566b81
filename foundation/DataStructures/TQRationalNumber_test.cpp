/*
 * Checks worked cases of the fraction struct and of the number class built on it. The first tests
 * make values with ratio, inexact or TQRationalFromDouble, run them through the arithmetic,
 * comparison or approximation functions and mostly hand the outcome to expectValue. The later ones
 * go through NSNumber references, where a cast to TQRationalNumber tells whether a result is still
 * held as a fraction. Most tests walk a table of cases and label each failure with its row. No
 * state is shared between tests.
 */
#include "foundation/DataStructures/TQRationalNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/OpenStepExtensions/NSNumber+TQExtensions.h"
#include "foundation/OpenStepExtensions/NSNumber+TQRationalNumberValue.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSLocale.h"

namespace {

// The fields are listed beside the description because the text alone does not show everything: an
// inexact zero prints "~0" whether or not its negative bit is set.
struct Expected {
    uint32_t numerator;
    uint32_t denominator;
    bool negative;
    bool lop;
    const char* description;
};

// Uses non-fatal checks, so one bad row reports all its wrong fields and the rows after it still
// run.
void expectValue(TQRationalNumberStruct value, const Expected& expected, const std::string& label) {
    EXPECT_EQ(value.numerator, expected.numerator) << label;
    EXPECT_EQ(value.denominator, expected.denominator) << label;
    EXPECT_EQ(bool(value.negative), expected.negative) << label;
    EXPECT_EQ(bool(value.lop), expected.lop) << label;
    EXPECT_EQ(TQRationalDescription(value)->UTF8String(), expected.description) << label;
}

TQRationalNumberStruct ratio(int32_t numerator, int32_t denominator) {
    return TQRationalFromRatio(numerator, denominator);
}

// Sets the bit on its own copy and leaves the terms alone, which gives inputs such as ~0 or ~3
// without any rounding.
TQRationalNumberStruct inexact(TQRationalNumberStruct value) {
    value.lop = 1;
    return value;
}

}  // namespace

// The smallest int32_t has magnitude 2^31, one more than the largest term: over 1 it is rounded to
// 2147483647 and marked inexact, but over -2 it reduces to 2^30 and stays exact. This holds only
// if reduction comes before the check against the limit. Over a zero denominator the numerator's
// magnitude is kept and the sign is not, while 0/0 counts as plain zero.
TEST(TQRationalNumberStruct, MakesReducedValuesFromRatios) {
    struct Case {
        int32_t numerator, denominator;
        Expected expected;
    };
    const Case cases[] = {
        {6, -4, {3, 2, true, false, "-3/2"}},
        {-6, -4, {3, 2, false, false, "3/2"}},
        {0, 5, {0, 0, false, false, "0"}},
        {0, -5, {0, 0, false, false, "0"}},
        {0, 0, {0, 0, false, false, "0"}},
        {1, 0, {1, 0, false, true, "~1/0"}},
        {-5, 0, {5, 0, false, true, "~5/0"}},
        {12, 4, {3, 1, false, false, "3"}},
        {std::numeric_limits<int32_t>::min(), 1, {2147483647, 1, true, true, "~-2147483647"}},
        {std::numeric_limits<int32_t>::min(), -2, {1073741824, 1, false, false, "1073741824"}},
        {2147483647, 2147483646, {2147483647, 2147483646, false, false, "2147483647/2147483646"}},
    };
    for (const Case& c : cases)
        expectValue(ratio(c.numerator, c.denominator), c.expected,
                    std::to_string(c.numerator) + "/" + std::to_string(c.denominator));
}

// The large inputs lie on both sides of twice the largest term, 4294967294: 3e9 is below it and is
// rounded to 2147483647, 1e300 is above it and becomes 1/0. For M_PI / 1e6 the nearest fraction
// gives back a different double, so unlike M_PI it stays inexact.
TEST(TQRationalNumberStruct, MakesValuesFromDoubles) {
    struct Case {
        double number;
        Expected expected;
    };
    const Case cases[] = {
        {0.5, {1, 2, false, false, "1/2"}},
        {0.1, {1, 10, false, false, "1/10"}},
        {-2.5, {5, 2, true, false, "-5/2"}},
        {1.0 / 3, {1, 3, false, false, "1/3"}},
        {0.0, {0, 0, false, false, "0"}},
        {-0.0, {0, 0, false, false, "0"}},
        // Rounded, but it gives back the same double, so it counts as exact.
        {M_PI, {1881244168, 598818617, false, false, "1881244168/598818617"}},
        {M_PI / 1e6, {1643, 522983143, false, true, "~1643/522983143"}},
        {1e300, {1, 0, false, true, "~1/0"}},
        {-1e-300, {0, 0, true, true, "~0"}},
        {3e9, {2147483647, 1, false, true, "~2147483647"}},
        {std::numeric_limits<double>::infinity(), {1, 0, false, true, "~1/0"}},
        {std::nan(""), {0, 0, false, true, "~0"}},
    };
    for (const Case& c : cases)
        expectValue(TQRationalFromDouble(c.number), c.expected, std::to_string(c.number));
    EXPECT_EQ(TQRationalToDouble(ratio(0, 1)), 0.0);
    // Since -0.0 == 0.0, only the sign bit can show that the zero kept its sign.
    EXPECT_TRUE(std::signbit(TQRationalToDouble(TQRationalFromDouble(-1e-300))));
}

TEST(TQRationalNumberStruct, AddsAndMultipliesExactlyUntilATermOverflows) {
    TQRationalNumberStruct sum = ratio(1, 2);
    TQRationalAdd(&sum, ratio(-1, 2), 1);
    expectValue(sum, {0, 0, false, false, "0"}, "1/2 + -1/2");
    sum = ratio(1, 3);
    // The cross products are 1×6 + 1×3 = 9 over 18, which reduces to 1/2.
    TQRationalAdd(&sum, ratio(1, 6), 1);
    expectValue(sum, {1, 2, false, false, "1/2"}, "1/3 + 1/6");
    sum = ratio(1, 2);
    TQRationalAdd(&sum, ratio(3, 4), -1);
    expectValue(sum, {1, 4, true, false, "-1/4"}, "1/2 - 3/4");
    sum = ratio(0, 1);
    // Zero is stored as 0/0, so plain cross-multiplication with 2/3 would give 0/0 and lose the
    // 2/3; the result has to be the second operand with its sign turned.
    TQRationalAdd(&sum, ratio(2, 3), -1);
    expectValue(sum, {2, 3, true, false, "-2/3"}, "0 - 2/3");
    sum = ratio(5, 7);
    // Adding an inexact zero leaves the terms as they are but passes the inexact bit on.
    TQRationalAdd(&sum, inexact(ratio(0, 1)), 1);
    expectValue(sum, {5, 7, false, true, "~5/7"}, "5/7 + ~0");
    // An inexact zero that came from a negative value adds like any zero.
    sum = TQRationalFromDouble(-1e-300);
    TQRationalAdd(&sum, ratio(1, 2), 1);
    expectValue(sum, {1, 2, false, true, "~1/2"}, "~-0 + 1/2");
    sum = ratio(1, 0);
    TQRationalAdd(&sum, ratio(1, 0), 1);
    expectValue(sum, {1, 0, false, true, "~1/0"}, "inf + inf");
    // Starts from the infinity left in sum by the addition before. The difference has no defined
    // value and is expected as an inexact zero.
    TQRationalAdd(&sum, ratio(1, 0), -1);
    expectValue(sum, {0, 0, false, true, "~0"}, "inf - inf");

    TQRationalNumberStruct product;
    // The product is 12/72 before reduction, and one negative factor makes it negative.
    TQRationalMultiply(&product, ratio(4, 9), ratio(-3, 8));
    expectValue(product, {1, 6, true, false, "-1/6"}, "4/9 × -3/8");
    // An exact zero stays exact whatever the other factor lost, while in the next product the zero
    // itself is inexact and passes that on.
    TQRationalMultiply(&product, ratio(0, 1), inexact(ratio(3, 1)));
    expectValue(product, {0, 0, false, false, "0"}, "0 × ~3");
    TQRationalMultiply(&product, inexact(ratio(0, 1)), ratio(3, 1));
    expectValue(product, {0, 0, false, true, "~0"}, "~0 × 3");
    // 10^10/21 has no common factor and its numerator is too large. The value is about
    // 476190476.19, so only denominators up to 4 keep the numerator within the limit; the relative
    // tolerance of 1e-9 allows an error of about 0.48.
    TQRationalMultiply(&product, ratio(100000, 3), ratio(100000, 7));
    EXPECT_TRUE(product.lop);
    EXPECT_LE(product.numerator, TQRationalNumberMaximumTerm);
    EXPECT_NEAR(TQRationalToDouble(product), 1e10 / 21, 1e10 / 21 * 1e-9);
    // 6442450941 is more than twice the largest term, so the nearest fraction is 1/0 and not
    // 2147483647.
    TQRationalMultiply(&product, ratio(2147483647, 1), ratio(3, 1));
    expectValue(product, {1, 0, false, true, "~1/0"}, "beyond twice the bound");
}

// Zero needs care here: stored as 0/0, its cross products with 1/1000 would both be 0 and the two
// would seem equal. The order must then come from the sign of the other value.
TEST(TQRationalNumberStruct, ComparesByTrueCrossProducts) {
    struct Case {
        TQRationalNumberStruct x, y;
        int order;
    };
    const Case cases[] = {
        {ratio(0, 1), ratio(1, 1000), -1},
        {ratio(0, 1), ratio(-1, 1000), 1},
        {ratio(1, 1000), ratio(0, 1), 1},
        {ratio(-1, 2), ratio(-1, 3), -1},
        {ratio(1, 2), inexact(ratio(1, 2)), 0},
        // Equal as doubles, yet 2147483646² exceeds 2147483645 × 2147483647 by one.
        {ratio(2147483646, 2147483647), ratio(2147483645, 2147483646), 1},
        {ratio(-2147483646, 2147483647), ratio(-2147483645, 2147483646), -1},
        {ratio(1, 0), ratio(2147483647, 1), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TQRationalCompare(c.x, c.y), c.order)
            << TQRationalDescription(c.x)->UTF8String() << " vs " << TQRationalDescription(c.y)->UTF8String();
    }
    // Proves the point of the close pair above: the two fractions differ by about 2e-19, far less
    // than the spacing of doubles just below 1, so a comparison through doubles would return 0.
    EXPECT_EQ(TQRationalToDouble(ratio(2147483646, 2147483647)), TQRationalToDouble(ratio(2147483645, 2147483646)));
}

// 3/6 within 1 is a tie, as 1/2 lies midway between 0/1 and 1/1, and the convergent 0/1 wins.
// 30/60 is within its bound and comes back unreduced, whereas 0/1000 exceeds its bound and becomes
// 0/1. With a bound of 10, 1/1000 is below 1/20 and gives 0/1, and 1000 is above 20 and gives 1/0.
TEST(TQRationalNumberStruct, ApproximatesWithinAnyBound) {
    struct Case {
        uint64_t numerator, denominator, bound, expectedNumerator, expectedDenominator;
    };
    const Case cases[] = {
        {314159265358979, 100000000000000, 1000, 355, 113},
        {100000000000000, 314159265358979, 1000, 113, 355},
        {3, 6, 1, 0, 1},
        {30, 60, 100, 30, 60},
        {1, 1000, 10, 0, 1},
        {1000, 1, 10, 1, 0},
        {0, 1000, 10, 0, 1},
    };
    for (const Case& c : cases) {
        uint64_t numerator = c.numerator, denominator = c.denominator;
        TQRationalBestApproximation(&numerator, &denominator, c.bound);
        EXPECT_EQ(numerator, c.expectedNumerator) << c.numerator << "/" << c.denominator << " within " << c.bound;
        EXPECT_EQ(denominator, c.expectedDenominator) << c.numerator << "/" << c.denominator << " within " << c.bound;
    }
}

TEST(TQRationalNumber, IsAPlatformNumberWithAFractionInside) {
    Ref<NSNumber> third = NSNumber_TQRationalNumberValue::numberWithRatio(-1, 3);
    auto* rational = cast<TQRationalNumber>(third);
    // Fatal, because rational is dereferenced further down.
    ASSERT_TRUE(rational);
    EXPECT_DOUBLE_EQ(third->doubleValue(), -1.0 / 3);
    EXPECT_FLOAT_EQ(third->floatValue(), -1.0f / 3);
    // 7/2 is 3.5, and the conversion to an integer drops the fractional part.
    EXPECT_EQ(NSNumber_TQRationalNumberValue::numberWithRatio(7, 2)->intValue(), 3);
    EXPECT_TRUE(third->boolValue());
    EXPECT_FALSE(NSNumber_TQRationalNumberValue::numberWithRatio(0, 3)->boolValue());
    EXPECT_EQ(third->stringValue()->UTF8String(), "-1/3");
    EXPECT_EQ(rational->descriptionWithLocale(nullptr)->UTF8String(), "-1/3");
    EXPECT_EQ(rational->descriptionWithLocale(NSLocale::localeWithLocaleIdentifier(NS("de_CH")))->UTF8String(), "-1/3");
    EXPECT_EQ(TQRationalDescriptionWithLocale(inexact(ratio(-2000000, 1)), nullptr)->UTF8String(), "~-2000000");
    EXPECT_TRUE(rational->isExact());
    // The encoding follows the struct's fields: two unsigned ints, then two bit-fields of one bit
    // each. Changing the struct's layout changes this string.
    EXPECT_EQ(std::string(rational->objCType()), "{TQRationalNumberStruct=IIb1b1}");

    TQRationalNumberStruct copied;
    // A round trip through raw bytes has to give an equal number, and equal numbers must have
    // equal hashes to work as dictionary keys.
    rational->getValue(&copied);
    Ref<TQRationalNumber> again = TQRationalNumber::initWithBytes_objCType(&copied, rational->objCType());
    EXPECT_TRUE(again->isEqual(third));
    EXPECT_EQ(again->hash(), third->hash());
    // Reaching the line after the call means that nothing was thrown. The reason has to name both
    // the encoding that was passed and the one expected.
    try {
        TQRationalNumber::initWithBytes_objCType(&copied, "i");
        ADD_FAILURE() << "a wrong type encoding must be refused";
    } catch (const NSException& exception) {
        EXPECT_NE(
            exception.reason()->UTF8String().find("objCType was \"i\", expecting \"{TQRationalNumberStruct=IIb1b1}\""),
            std::string::npos);
    }
}

// Equality is narrower than ordering: 1/2 and the plain number 0.5 compare as NSOrderedSame but
// are not equal. Between two fractions the inexact bit counts for neither.
TEST(TQRationalNumber, ComparesAndEqualsAsFractions) {
    Ref<NSNumber> half = NSNumber_TQRationalNumberValue::numberWithRatio(1, 2);
    Ref<NSNumber> roundedHalf = NSNumber_TQRationalNumberValue::numberWithRatio(inexact(ratio(1, 2)));
    Ref<NSNumber> plainHalf = NSNumber::numberWithDouble(0.5);
    EXPECT_TRUE(half->isEqualToNumber(roundedHalf));
    EXPECT_TRUE(half->isEqual(roundedHalf));
    EXPECT_FALSE(half->isEqualToNumber(plainHalf));
    EXPECT_FALSE(half->isEqual(NS("1/2")));
    EXPECT_EQ(half->compare(plainHalf), NSOrderedSame);
    EXPECT_EQ(half->compare(NSNumber::numberWithInt(1)), NSOrderedAscending);
    // Here the plain number is the receiver, so the mixed comparison is checked from both sides.
    EXPECT_EQ(plainHalf->compare(NSNumber_TQRationalNumberValue::numberWithRatio(1, 3)), NSOrderedDescending);

    // These two are equal as doubles, so the order can only be found from their terms.
    Ref<NSNumber> above = NSNumber_TQRationalNumberValue::numberWithRatio(2147483646, 2147483647);
    Ref<NSNumber> below = NSNumber_TQRationalNumberValue::numberWithRatio(2147483645, 2147483646);
    EXPECT_EQ(above->compare(below), NSOrderedDescending);
    EXPECT_EQ(below->compare(above), NSOrderedAscending);
}

// A whole result is expected back as a plain number (6 / 3 gives 2), except at the largest term,
// where 2147483647 / 1 stays a fraction. An operand holding a double makes the result plain as
// well, and so does dividing by zero, which gives inf.
TEST(TQRationalNumber, ArithmeticStaysExactWhileItCan) {
    auto integer = [](int32_t value) { return NSNumber::numberWithInt(value); };
    auto fraction = [](int32_t n, int32_t d) { return NSNumber_TQRationalNumberValue::numberWithRatio(n, d); };
    auto compute = [](int32_t operation, NSNumber* a, NSNumber* b) {
        return TQRationalNumber::numberByPerformingOperation_withNumber_andNumber(operation, a, b);
    };
    struct Case {
        const char* label;
        Ref<NSNumber> result;
        bool isFraction;
        const char* description;
    };
    const Case cases[] = {
        {"1 / 3", compute(TQNumberOperationDivide, integer(1), integer(3)), true, "1/3"},
        {"6 / 3", compute(TQNumberOperationDivide, integer(6), integer(3)), false, "2"},
        {"-6 / 4", compute(TQNumberOperationDivide, integer(-6), integer(4)), true, "-3/2"},
        {"1/2 + 1/2", compute(TQNumberOperationAdd, fraction(1, 2), fraction(1, 2)), false, "1"},
        {"1/2 - 5/2", compute(TQNumberOperationSubtract, fraction(1, 2), fraction(5, 2)), false, "-2"},
        {"1/3 × 3", compute(TQNumberOperationMultiply, fraction(1, 3), integer(3)), false, "1"},
        {"2147483647 / 1", compute(TQNumberOperationDivide, integer(2147483647), integer(1)), true, "2147483647"},
        {"1/2 + 0.25", compute(TQNumberOperationAdd, fraction(1, 2), NSNumber::numberWithDouble(0.25)), false, "0.75"},
        {"1 / 0", compute(TQNumberOperationDivide, integer(1), integer(0)), false, "inf"},
        {"2 + 3", compute(TQNumberOperationAdd, integer(2), integer(3)), false, "5"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.result) << c.label;
        EXPECT_EQ(bool(cast<TQRationalNumber>(c.result)), c.isFraction) << c.label;
        EXPECT_EQ(c.result->description()->UTF8String(), c.description) << c.label;
    }
    // 10^10/21 does not fit the terms, so instead of a rounded fraction the result is a plain
    // number equal to the product of the two operands as doubles.
    Ref<NSNumber> overflowing = compute(TQNumberOperationMultiply, fraction(100000, 3), fraction(100000, 7));
    EXPECT_FALSE(cast<TQRationalNumber>(overflowing));
    EXPECT_DOUBLE_EQ(overflowing->doubleValue(), (100000.0 / 3) * (100000.0 / 7));
    EXPECT_TRUE(std::isnan(compute(TQNumberOperationDivide, fraction(0, 1), integer(0))->doubleValue()));

    // A null operand and an operation code outside the known ones both raise an exception instead
    // of returning null.
    EXPECT_THROW(compute(TQNumberOperationAdd, fraction(1, 2), nullptr), NSException);
    EXPECT_THROW(compute(7, fraction(1, 2), integer(1)), NSException);
}

// The float 0.1f is exactly 13421773/2^27, whose terms fit, so it is kept as that and not
// shortened to 1/10 as the double 0.1 is. 4000000000 is above the largest term but below twice
// that, so it is rounded to 2147483647. An inexact fraction comes through with its bit still set.
TEST(TQRationalNumber, PlatformNumbersConvertByTheirKind) {
    struct Case {
        Ref<NSNumber> number;
        Expected expected;
    };
    const Case cases[] = {
        {NSNumber::numberWithInt(-7), {7, 1, true, false, "-7"}},
        {NSNumber::numberWithInt(0), {0, 0, false, false, "0"}},
        {NSNumber::numberWithBool(true), {1, 1, false, false, "1"}},
        {NSNumber::numberWithInt(std::numeric_limits<int32_t>::min()), {2147483647, 1, true, true, "~-2147483647"}},
        {NSNumber::numberWithUnsignedInt(4000000000u), {2147483647, 1, false, true, "~2147483647"}},
        {NSNumber::numberWithDouble(0.25), {1, 4, false, false, "1/4"}},
        {NSNumber::numberWithFloat(0.1f), {13421773, 134217728, false, false, "13421773/134217728"}},
        {NSNumber_TQRationalNumberValue::numberWithRatio(inexact(ratio(2, 3))), {2, 3, false, true, "~2/3"}},
    };
    for (const Case& c : cases)
        expectValue(rationalValue(c.number), c.expected, c.number->description()->UTF8String());
    // A null number converts to the exact zero.
    expectValue(rationalValue(nullptr), {0, 0, false, false, "0"}, "null");
}
