#pragma once
// A platform number that holds a fraction (TQRationalNumberStruct.h). It is immutable; the
// platform number's value operations answer its value as a double, and comparing two fractions
// works on the fractions themselves.
#include "foundation/DataStructures/TQRationalNumberStruct.h"
#include "platform/Foundation/NSNumber.h"

class NSLocale;

class TQRationalNumber : public NSNumber {
    VORN_DECLARE_CLASS(TQRationalNumber)
public:
    // The type encoding that objCType answers and initWithBytes_objCType demands.
    static constexpr const char* kObjCType = "{TQRationalNumberStruct=IIb1b1}";

    explicit TQRationalNumber(TQRationalNumberStruct value);

    // Copies the value at bytes; any other type encoding is a programmer error.
    static Ref<TQRationalNumber> initWithBytes_objCType(const void* bytes, const char* type);
    void getValue(void* buffer) const;
    const char* objCType() const { return kObjCType; }
    TQRationalNumberStruct rationalValue() const { return r; }
    // The inexact bit is clear.
    bool isExact() const { return !r.lop; }

    // TQRationalDescription, or TQRationalDescriptionWithLocale when a locale is given.
    Ref<NSString> descriptionWithLocale(NSLocale* locale) const;
    Ref<NSString> description() override;
    // With a fraction, the order of the two fractions; with another number, the order of this one's
    // double value and it.
    NSComparisonResult compare(NSNumber* other) const override;
    // Only a fraction with the same numerator, denominator and sign (the inexact bit aside).
    bool isEqualToNumber(NSNumber* other) const override;
    bool isEqual(NSObject* other) override;

    // Arithmetic of the foundation library's numbers (operation codes of NSNumber+TQExtensions.h)
    // on fractions: when either operand is a fraction, and for every division, exact operands
    // (exact fractions and integer numbers) give an exact result: an integer number when it is a
    // whole number of at most 2147483646, else a fraction. An inexact operand or result, and a
    // division by zero, are worked out on doubles. Other pairs go to
    // NSNumber_TQExtensions::numberByPerformingOperation_withNumber_andNumber. A null operand or
    // an unknown operation code is a programmer error.
    static Ref<NSNumber> numberByPerformingOperation_withNumber_andNumber(int32_t operation, NSObject* first,
                                                                          NSObject* second);

    const TQRationalNumberStruct r;
};
