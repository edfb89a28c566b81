#pragma once
// A small exact fraction: 31-bit magnitudes of numerator and denominator, a sign and an inexact
// bit. What does not fit is rounded to the nearest fraction that does and marked inexact (the bit
// then sticks through later arithmetic); a zero denominator is infinity, always inexact. Values
// are passed by value; reduction uses the binary greatest-common-divisor method, and arithmetic
// on exact values never goes through floating point.
#include <cstdint>

#include "platform/Foundation/NSString.h"

class NSLocale;

struct TQRationalNumberStruct {
    uint32_t numerator;
    uint32_t denominator;
    unsigned negative : 1;
    // Loss of precision: the value was rounded.
    unsigned lop : 1;
};

// The largest numerator and denominator: 2^31 - 1.
inline constexpr uint64_t TQRationalNumberMaximumTerm = 2147483647;

// Zero has numerator and denominator 0; it is negative only when it is an inexact zero that came
// from a negative value.
TQRationalNumberStruct TQRationalFromRatio(int32_t numerator, int32_t denominator);
// Zero of either sign is the exact zero; a fraction whose quotient gives back the double exactly
// counts as exact (0.1 is the exact 1/10). Infinities give an infinity and NaN an inexact zero.
TQRationalNumberStruct TQRationalFromDouble(double value);
// Writes sign × numerator / denominator × 2^exponent into target, normalized; target's inexact bit
// is kept and set when the value had to be rounded.
void TQRationalNormalize(TQRationalNumberStruct* target, uint64_t numerator, uint64_t denominator, int exponent,
                         bool negative);
// x += multiplier × y, for a multiplier of +1 or -1.
void TQRationalAdd(TQRationalNumberStruct* x, TQRationalNumberStruct y, int multiplier);
// out = x × y; division multiplies by the divisor with its terms exchanged.
void TQRationalMultiply(TQRationalNumberStruct* out, TQRationalNumberStruct x, TQRationalNumberStruct y);
// -1, 0 or 1; the inexact bit plays no part.
int TQRationalCompare(TQRationalNumberStruct x, TQRationalNumberStruct y);
// numerator / denominator, negated when negative; zero is 0 or -0.
double TQRationalToDouble(TQRationalNumberStruct value);
// "0" or "~0" for zero; else "~" when inexact, "-" when negative, the numerator, and "/" with the
// denominator unless it is 1 ("-3/2", "~1/0").
Ref<NSString> TQRationalDescription(TQRationalNumberStruct value);
// The same with the numerator signed ("~-1/0"); integers are written without grouping under every
// locale.
Ref<NSString> TQRationalDescriptionWithLocale(TQRationalNumberStruct value, NSLocale* locale);
// Replaces the fraction by the one closest to it whose numerator and denominator do not exceed the
// bound, by its continued fraction: the last convergent within the bound or the best intermediate
// fraction after it, the convergent on a tie. The larger term is the one bounded, and a fraction
// and its reciprocal round alike, so a value beyond twice the bound becomes 1/0 and one below
// half its reciprocal becomes 0/1. A fraction already within the bound is left as it is.
void TQRationalBestApproximation(uint64_t* numerator, uint64_t* denominator, uint64_t bound);
