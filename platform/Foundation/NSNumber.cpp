/*
 * Converts, compares, prints and hashes a number held in a union, where the kind says which member
 * may be read: _unsigned for Unsigned, _double for Float and Double, _signed for Bool and Signed.
 * A Float is therefore stored as a double and differs from a Double only in its kind and byte
 * size. Equality rests on compare, so numbers of different kinds can be equal.
 */
#include "platform/Foundation/NSNumber.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(NSNumber, NSObject)

bool NSNumber::boolValue() const {
    switch (_kind) {
    case Kind::Unsigned: return _unsigned != 0;
    case Kind::Float:
    case Kind::Double: return _double != 0;
    default: return _signed != 0;
    }
}

// Converting a double outside the target's range is undefined in C++, so NaN becomes 0 and values
// past either end stop at that end. An unsigned value above INT64_MAX wraps to a negative one.
long long NSNumber::longLongValue() const {
    switch (_kind) {
    case Kind::Unsigned: return static_cast<long long>(_unsigned);
    case Kind::Float:
    case Kind::Double:
        if (std::isnan(_double))
            return 0;
        // The constant is 2^63, one more than INT64_MAX, which a double cannot hold exactly; hence
        // >= and not >.
        if (_double >= 9.2233720368547758e18)
            return INT64_MAX;
        if (_double <= -9.2233720368547758e18)
            return INT64_MIN;
        return static_cast<long long>(_double);
    default: return _signed;
    }
}

unsigned long long NSNumber::unsignedLongLongValue() const {
    switch (_kind) {
    case Kind::Unsigned: return _unsigned;
    case Kind::Float:
    case Kind::Double:
        // Negative values go through the signed conversion and wrap: -1.0 becomes -1, then
        // 18446744073709551615.
        if (_double < 0)
            return static_cast<unsigned long long>(longLongValue());
        if (std::isnan(_double))
            return 0;
        if (_double >= 1.8446744073709552e19)
            return UINT64_MAX;
        return static_cast<unsigned long long>(_double);
    default: return static_cast<unsigned long long>(_signed);
    }
}

double NSNumber::doubleValue() const {
    switch (_kind) {
    case Kind::Unsigned: return static_cast<double>(_unsigned);
    case Kind::Float:
    case Kind::Double: return _double;
    default: return static_cast<double>(_signed);
    }
}

Ref<NSString> NSNumber::stringValue() { return description(); }

// other must not be null here; isEqualToNumber checks that before it calls.
NSComparisonResult NSNumber::compare(NSNumber* other) const {
    auto order = [](auto a, auto b) {
        return a < b ? NSOrderedAscending : (b < a ? NSOrderedDescending : NSOrderedSame);
    };
    if (isFloatingPoint() || other->isFloatingPoint())
        return order(doubleValue(), other->doubleValue());
    if (_kind == Kind::Unsigned || other->_kind == Kind::Unsigned) {
        // Compare a negative signed value below every unsigned one without wrapping.
        if (_kind != Kind::Unsigned && _signed < 0)
            return NSOrderedAscending;
        if (other->_kind != Kind::Unsigned && other->_signed < 0)
            return NSOrderedDescending;
        // Both sides are known to be non-negative here, so neither changes value when read as
        // unsigned.
        return order(unsignedLongLongValue(), other->unsignedLongLongValue());
    }
    return order(_signed, other->_signed);
}

Ref<NSString> NSNumber::description() {
    char buffer[64];
    switch (_kind) {
    case Kind::Unsigned: std::snprintf(buffer, sizeof buffer, "%llu", _unsigned); break;
    // Seven digits hide the error of widening a float: 0.1f is held as 0.10000000149 and prints as
    // "0.1".
    case Kind::Float: std::snprintf(buffer, sizeof buffer, "%.7g", _double); break;
    case Kind::Double: std::snprintf(buffer, sizeof buffer, "%.16g", _double); break;
    default: std::snprintf(buffer, sizeof buffer, "%lld", _signed); break;
    }
    return NSString::stringWithUTF8String(buffer);
}

bool NSNumber::isEqual(NSObject* other) {
    if (other == this)
        return true;
    auto* number = cast<NSNumber>(other);
    return number && isEqualToNumber(number);
}

NSUInteger NSNumber::hash() {
    // Equal values hash alike whatever their kind: integral values hash as integers.
    double value = doubleValue();
    // Values with a fraction hash by their bits, the upper half folded into the lower.
    if (isFloatingPoint() && value != std::floor(value)) {
        uint64_t bits;
        static_assert(sizeof bits == sizeof value);
        std::memcpy(&bits, &value, sizeof bits);
        return static_cast<NSUInteger>(bits ^ (bits >> 32));
    }
    // A signed 5, an unsigned 5 and 5.0 all arrive here as the integer 5 and hash to 5.
    unsigned long long integer = (_kind == Kind::Unsigned || (isFloatingPoint() && value >= 0))
                                     ? unsignedLongLongValue()
                                     : static_cast<unsigned long long>(longLongValue());
    return static_cast<NSUInteger>(integer ^ (integer >> 32));
}
