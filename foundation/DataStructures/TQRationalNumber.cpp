/*
 * Puts a fraction behind the platform's number interface and keeps arithmetic exact as long as it
 * can. The base class gets the fraction's double value at construction, while text and the
 * comparison of two fractions use the fraction itself. Arithmetic tries fractions first and falls
 * back to doubles when an operand or the result is inexact or the divisor is zero.
 */
#include "foundation/DataStructures/TQRationalNumber.h"

#include <cstring>

#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/OpenStepExtensions/NSNumber+TQExtensions.h"
#include "foundation/OpenStepExtensions/NSNumber+TQRationalNumberValue.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/MessageSend.h"

VORN_DEFINE_CLASS(TQRationalNumber, NSNumber)

namespace {

constexpr const char* kArithmetic = "numberByPerformingOperation:withNumber:andNumber:";
constexpr uint32_t kLargestIntegerResult = 2147483646;

bool isExactOperand(NSObject* number) {
    // A fraction is asked through its own bit, because its base part was set up as a double.
    if (auto* rational = cast<TQRationalNumber>(number))
        return rational->isExact();
    return isExact(number);
}

double doubleOf(NSObject* number) {
    // Operands need not be platform numbers: other objects are sent doubleValue by name.
    auto* platform = cast<NSNumber>(number);
    return platform ? platform->doubleValue() : sendMessage<double>(number, "doubleValue");
}

}  // namespace

TQRationalNumber::TQRationalNumber(TQRationalNumberStruct value)
    : NSNumber(TQRationalToDouble(value), Kind::Double), r(value) {}

Ref<TQRationalNumber> TQRationalNumber::initWithBytes_objCType(const void* bytes, const char* type) {
    if (!type || std::strcmp(type, kObjCType) != 0) {
        KZRaiseInvalidCall(classObject(), "initWithBytes:objCType:", __FILE__, __LINE__,
                           NS("objCType was \"%s\", expecting \"%s\""), type ? type : "(null)", kObjCType);
    }
    TQRationalNumberStruct value;
    // The byte copy puts no alignment demand on the caller's buffer, which must hold a whole
    // struct.
    std::memcpy(&value, bytes, sizeof value);
    return make<TQRationalNumber>(value);
}

void TQRationalNumber::getValue(void* buffer) const { std::memcpy(buffer, &r, sizeof r); }

Ref<NSString> TQRationalNumber::descriptionWithLocale(NSLocale* locale) const {
    return locale ? TQRationalDescriptionWithLocale(r, locale) : TQRationalDescription(r);
}

Ref<NSString> TQRationalNumber::description() { return TQRationalDescription(r); }

NSComparisonResult TQRationalNumber::compare(NSNumber* other) const {
    // Two different fractions can round to the same double, so they are compared by their terms.
    if (auto* rational = cast<TQRationalNumber>(other))
        return static_cast<NSComparisonResult>(TQRationalCompare(r, rational->r));
    return NSNumber::compare(other);
}

bool TQRationalNumber::isEqualToNumber(NSNumber* other) const {
    // The class counts as well as the value: the fraction 1/2 does not equal a plain number 0.5
    // here.
    auto* rational = cast<TQRationalNumber>(other);
    return rational && rational->r.numerator == r.numerator && rational->r.denominator == r.denominator &&
           rational->r.negative == r.negative;
}

bool TQRationalNumber::isEqual(NSObject* other) { return isEqualToNumber(cast<NSNumber>(other)); }

Ref<NSNumber> TQRationalNumber::numberByPerformingOperation_withNumber_andNumber(int32_t operation, NSObject* first,
                                                                                 NSObject* second) {
    if (!first || !second)
        KZRaiseInvalidCall(classObject(), kArithmetic, __FILE__, __LINE__, NS("Numeric argument is nil"));
    // Comes before the opcode check, so with two plain numbers an unknown opcode is passed on as
    // well.
    if (!cast<TQRationalNumber>(first) && !cast<TQRationalNumber>(second) && operation != TQNumberOperationDivide)
        return NSNumber_TQExtensions::numberByPerformingOperation_withNumber_andNumber(operation, first, second);
    if (operation < TQNumberOperationAdd || operation > TQNumberOperationDivide)
        KZRaiseInvalidCall(classObject(), kArithmetic, __FILE__, __LINE__, NS("Bad opcode %d"), operation);

    // If one operand is inexact, both fractions stay zero and the doubles further down do the
    // work.
    bool exact = isExactOperand(first) && isExactOperand(second);
    TQRationalNumberStruct a = exact ? ::rationalValue(cast<NSNumber>(first)) : TQRationalNumberStruct{};
    TQRationalNumberStruct b = exact ? ::rationalValue(cast<NSNumber>(second)) : TQRationalNumberStruct{};
    // Exchanging the terms of a zero divisor would multiply by zero: doubles give the infinity.
    if (operation == TQNumberOperationDivide && b.numerator == 0)
        exact = false;
    if (exact) {
        switch (operation) {
        case TQNumberOperationAdd: TQRationalAdd(&a, b, 1); break;
        case TQNumberOperationSubtract: TQRationalAdd(&a, b, -1); break;
        case TQNumberOperationMultiply: TQRationalMultiply(&a, a, b); break;
        default:
            // Dividing is multiplying by the reciprocal: 1/2 ÷ 3/4 becomes 1/2 × 4/3 = 2/3.
            std::swap(b.numerator, b.denominator);
            TQRationalMultiply(&a, a, b);
            break;
        }
        // A result whose terms had to be approximated is dropped, and the operation is done again
        // on doubles.
        exact = !a.lop;
    }
    if (exact) {
        // 1/2 + 1/2 arrives reduced as 1/1 and leaves as the integer 1.
        if (a.denominator == 1 && a.numerator <= kLargestIntegerResult) {
            NSInteger whole = static_cast<NSInteger>(a.numerator);
            return NSNumber::numberWithInteger(a.negative ? -whole : whole);
        }
        return NSNumber_TQRationalNumberValue::numberWithRatio(a);
    }
    double x = doubleOf(first), y = doubleOf(second);
    switch (operation) {
    case TQNumberOperationAdd: return NSNumber::numberWithDouble(x + y);
    case TQNumberOperationSubtract: return NSNumber::numberWithDouble(x - y);
    case TQNumberOperationMultiply: return NSNumber::numberWithDouble(x * y);
    // Division by zero ends here: 1/0 gives infinity and 0/0 gives NaN.
    default: return NSNumber::numberWithDouble(x / y);
    }
}
