/*
 * Does arithmetic on fractions kept as a sign and two 32-bit terms, with a lop bit that records
 * lost accuracy. Sums, nonzero products and conversions of ordinary numbers go through
 * TQRationalNormalize, which reduces them and, when a term exceeds the bound, puts a close
 * fraction in their place and sets lop. A zero denominator has its own meaning: 0/0 is zero or,
 * with lop set, a rounded zero or an unknown value, and a nonzero numerator over 0 is infinity.
 */
#include "foundation/DataStructures/TQRationalNumberStruct.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace {

using uint128 = unsigned __int128;

constexpr uint64_t kBound = TQRationalNumberMaximumTerm;

// The binary greatest common divisor: shifts and subtractions, with the common power of two.
uint64_t steinGCD(uint64_t a, uint64_t b) {
    // With a zero operand a | b is the other one, and the shifts below never see the zero count of
    // 0, which is 64.
    if (a == 0 || b == 0)
        return a | b;
    int shift = std::countr_zero(a | b);
    a >>= std::countr_zero(a);
    do {
        b >>= std::countr_zero(b);
        if (a > b)
            std::swap(a, b);
        // Both are odd here, so the difference is even and shrinks again in the next round. For 12
        // and 18, shift is 1 and the pairs run 3 and 9, 3 and 3, then b is 0, giving 3 << 1 = 6.
        b -= a;
    } while (b != 0);
    return a << shift;
}

int bitLength(uint64_t value) { return 64 - std::countl_zero(value); }

// The best approximation of n/d (at most 1, reduced, d beyond the bound) with a denominator
// within the bound: the continued fraction's convergents are followed while they stay within it;
// of the last of them and the best intermediate fraction after it, the closer is kept.
std::pair<uint128, uint128> limitDenominator(uint128 n, uint128 d, uint128 bound) {
    const uint128 original = d;
    uint128 p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    for (;;) {
        uint128 a = n / d;
        // Asks whether q0 + a × q1 would exceed the bound. The loop ends before d reaches 0,
        // because the last convergent of a reduced fraction has its full denominator, which is
        // beyond the bound.
        if (q1 != 0 && a > (bound - q0) / q1)
            break;
        uint128 q2 = q0 + a * q1;
        uint128 p2 = p0 + a * p1;
        p0 = p1, q0 = q1, p1 = p2, q1 = q2;
        uint128 remainder = n - a * d;
        n = d, d = remainder;
    }
    // For 5/13 within 10 the last convergent is 2/5 and the intermediate fraction 3/8; the test 1
    // <= 6 / 8 fails in integers, so the closer 3/8 is returned.
    uint128 k = (bound - q0) / q1;
    uint128 intermediate = q0 + k * q1;
    // The convergent is at distance d / (q1 × original) and the two candidates lie
    // 1 / (q1 × intermediate) apart, so the convergent is closer (or as close) when
    // 2 × d × intermediate <= original.
    if (d <= (original / 2) / intermediate)
        return {p1, q1};
    return {p0 + k * p1, intermediate};
}

// n/d reduced; the larger term is the one the bound applies to.
std::pair<uint128, uint128> bestApproximation(uint128 n, uint128 d, uint128 bound) {
    if ((n <= bound && d <= bound) || bound == 0)
        return {n, d};
    if (n <= d)
        return limitDenominator(n, d, bound);
    // Above 1 the reciprocal is approximated and turned back: 13/5 within 10 goes in as 5/13 and
    // comes out as 8/3.
    auto [q, p] = limitDenominator(d, n, bound);
    return {p, q};
}

TQRationalNumberStruct makeValue(uint64_t numerator, uint64_t denominator, bool negative, bool lop) {
    TQRationalNumberStruct value{static_cast<uint32_t>(numerator), static_cast<uint32_t>(denominator), 0, 0};
    value.negative = negative;
    value.lop = lop;
    return value;
}

}  // namespace

// The value taken in is numerator / denominator × 2^exponent. The target's lop bit is an input
// too: it carries inaccuracy from earlier steps, so the caller must have set or cleared it.
void TQRationalNormalize(TQRationalNumberStruct* target, uint64_t numerator, uint64_t denominator, int exponent,
                         bool negative) {
    const bool lop = target->lop;
    if (numerator == 0) {
        *target = makeValue(0, 0, lop && negative, lop);
        return;
    }
    if (denominator == 0) {
        *target = makeValue(std::min(numerator, kBound), 0, negative, true);
        return;
    }
    // Powers of two move into the exponent, which later goes back into one term only, so the terms
    // stay free of common factors: 12/8 becomes 3/1 with exponent -1, then 3/2.
    int shift = std::countr_zero(numerator);
    numerator >>= shift;
    exponent += shift;
    shift = std::countr_zero(denominator);
    denominator >>= shift;
    exponent -= shift;
    uint64_t divisor = steinGCD(numerator, denominator);
    numerator /= divisor;
    denominator /= divisor;

    // Scaled past 127 bits, the value lies beyond 2^62 or below 2^-63: infinity or zero.
    uint128 n = numerator, d = denominator;
    if (exponent > 0) {
        if (bitLength(numerator) + exponent > 127) {
            *target = makeValue(1, 0, negative, true);
            return;
        }
        n <<= exponent;
    } else if (exponent < 0) {
        if (bitLength(denominator) - exponent > 127) {
            *target = makeValue(0, 0, negative, true);
            return;
        }
        d <<= -exponent;
    }
    if (n <= kBound && d <= kBound) {
        *target = makeValue(static_cast<uint64_t>(n), static_cast<uint64_t>(d), negative, lop);
        return;
    }
    auto [p, q] = bestApproximation(n, d, kBound);
    // A value too small for the bound rounds to an inexact zero that keeps its sign; one far too
    // large comes back as 1/0, the infinity.
    if (p == 0)
        *target = makeValue(0, 0, negative, true);
    else
        *target = makeValue(static_cast<uint64_t>(p), static_cast<uint64_t>(q), negative, true);
}

TQRationalNumberStruct TQRationalFromRatio(int32_t numerator, int32_t denominator) {
    auto magnitude = [](int32_t value) {
        // Negating in unsigned 64 bits gives -2147483648 its magnitude without overflow.
        return value < 0 ? uint64_t(0) - static_cast<uint64_t>(static_cast<int64_t>(value))
                         : static_cast<uint64_t>(value);
    };
    bool negative = (numerator < 0 && denominator > 0) || (numerator > 0 && denominator < 0);
    TQRationalNumberStruct value{};
    TQRationalNormalize(&value, magnitude(numerator), magnitude(denominator), 0, negative);
    return value;
}

TQRationalNumberStruct TQRationalFromDouble(double number) {
    if (number == 0)
        return TQRationalNumberStruct{};
    if (std::isnan(number))
        return makeValue(0, 0, false, true);
    const bool negative = std::signbit(number);
    if (std::isinf(number))
        return makeValue(1, 0, negative, true);
    int exponent;
    double mantissa = std::frexp(std::fabs(number), &exponent);
    TQRationalNumberStruct value{};
    // A double has 53 significant bits, so scaling the mantissa by 2^53 gives a whole number
    // without loss: 0.75 goes in as 3 × 2^51 over 1 with exponent -53 and reduces to 3/4.
    TQRationalNormalize(&value, static_cast<uint64_t>(std::ldexp(mantissa, 53)), 1, exponent - 53, negative);
    // The double 0.1 is slightly off 1/10, but 1/10 divides to that same double, so lop is
    // cleared.
    if (value.lop && value.denominator != 0 &&
        static_cast<double>(value.numerator) / value.denominator == std::fabs(number))
        value.lop = 0;
    return value;
}

void TQRationalAdd(TQRationalNumberStruct* x, TQRationalNumberStruct y, int multiplier) {
    if (y.lop)
        x->lop = 1;
    if (y.numerator == 0)
        return;
    const bool ySign = y.negative != (multiplier < 0);
    if (x->numerator == 0) {
        TQRationalNormalize(x, y.numerator, y.denominator, 0, ySign);
        return;
    }
    if (x->denominator == 0 && y.denominator == 0) {
        // Infinities of one sign add up to that infinity; of two signs to nothing known.
        x->lop = 1;
        TQRationalNormalize(x, x->negative == ySign ? x->numerator : 0, 0, 0, x->negative);
        return;
    }
    // Works over the least common denominator: 1/6 + 1/4 has divisor 2 and gives 2/12 + 3/12 =
    // 5/12. With one infinity the finite numerator is multiplied by 0, so the infinity remains.
    uint64_t divisor = steinGCD(x->denominator, y.denominator);
    uint64_t a = uint64_t(x->numerator) * (y.denominator / divisor);
    uint64_t b = uint64_t(y.numerator) * (x->denominator / divisor);
    uint64_t denominator = uint64_t(x->denominator) * (y.denominator / divisor);
    const bool xSign = x->negative;
    // With opposite signs the smaller magnitude is taken from the larger, so the unsigned
    // difference cannot wrap and the larger one gives the sign.
    if (xSign == ySign)
        TQRationalNormalize(x, a + b, denominator, 0, xSign);
    else if (a > b)
        TQRationalNormalize(x, a - b, denominator, 0, xSign);
    else
        TQRationalNormalize(x, b - a, denominator, 0, !xSign);
}

// The operands are copies, so out may point to a variable that is also passed as x or y.
void TQRationalMultiply(TQRationalNumberStruct* out, TQRationalNumberStruct x, TQRationalNumberStruct y) {
    if (x.numerator == 0 || y.numerator == 0) {
        // An exact zero makes the product exactly zero, whatever the other operand.
        bool exactZero = (x.numerator == 0 && !x.lop) || (y.numerator == 0 && !y.lop);
        *out = makeValue(0, 0, false, !exactZero);
        return;
    }
    // Cancelling crosswise first keeps the products small: 2/3 × 3/4 becomes 1/1 × 1/2.
    uint64_t first = steinGCD(x.numerator, y.denominator);
    uint64_t second = steinGCD(y.numerator, x.denominator);
    uint64_t numerator = (x.numerator / first) * uint64_t(y.numerator / second);
    uint64_t denominator = (x.denominator / second) * uint64_t(y.denominator / first);
    *out = makeValue(0, 0, false, x.lop || y.lop);
    TQRationalNormalize(out, numerator, denominator, 0, x.negative != y.negative);
}

int TQRationalCompare(TQRationalNumberStruct x, TQRationalNumberStruct y) {
    if (x.numerator == y.numerator && x.denominator == y.denominator && x.negative == y.negative)
        return 0;
    if (x.negative != y.negative)
        return x.negative ? -1 : 1;
    // Cross products decide without rounding: 1/3 against 2/5 compares 5 with 6. For negative
    // values the outcome is reversed.
    int magnitude;
    if (x.numerator == 0)
        magnitude = -1;
    else if (y.numerator == 0)
        magnitude = 1;
    else
        magnitude = uint64_t(x.numerator) * y.denominator >= uint64_t(y.numerator) * x.denominator ? 1 : -1;
    return x.negative ? -magnitude : magnitude;
}

double TQRationalToDouble(TQRationalNumberStruct value) {
    // Zero is stored as 0/0, which would divide to NaN; a nonzero numerator over 0 divides to
    // infinity.
    double magnitude = value.numerator == 0 ? 0.0 : static_cast<double>(value.numerator) / value.denominator;
    return value.negative ? -magnitude : magnitude;
}

Ref<NSString> TQRationalDescription(TQRationalNumberStruct value) {
    if (value.numerator == 0)
        return value.lop ? NS("~0") : NS("0");
    // An inexact -3/4 reads ~-3/4, and a denominator of 1 is left out.
    auto text =
        NSString::stringWithFormat(NS("%s%s%lu"), value.lop ? "~" : "", value.negative ? "-" : "", value.numerator);
    return value.denominator == 1 ? text : text->stringByAppendingFormat(NS("/%lu"), value.denominator);
}

Ref<NSString> TQRationalDescriptionWithLocale(TQRationalNumberStruct value, NSLocale*) {
    if (value.numerator == 0)
        return value.lop ? NS("~0") : NS("0");
    int32_t numerator = value.negative ? -static_cast<int32_t>(value.numerator) : static_cast<int32_t>(value.numerator);
    auto text = value.denominator == 1 ? NSString::stringWithFormat(NS("%ld"), numerator)
                                       : NSString::stringWithFormat(NS("%ld/%lu"), numerator, value.denominator);
    return value.lop ? NSString::stringWithFormat(NS("~%@"), text) : text;
}

void TQRationalBestApproximation(uint64_t* numerator, uint64_t* denominator, uint64_t bound) {
    uint64_t divisor = steinGCD(*numerator, *denominator);
    // Terms already within the bound are left unreduced: with bound 10, 2/4 stays 2/4, while 10/26
    // is reduced to 5/13 and becomes 3/8.
    if ((*numerator <= bound && *denominator <= bound) || divisor == 0)
        return;
    auto [p, q] = bestApproximation(*numerator / divisor, *denominator / divisor, bound);
    *numerator = static_cast<uint64_t>(p);
    *denominator = static_cast<uint64_t>(q);
}
