/*
 * Does arithmetic on two number objects that may differ in size, sign and kind. Each operand is
 * first reduced to a profile; the two profiles choose one C++ type, both operands are read in that
 * type, and the result is wrapped in a new platform number. Platform numbers are asked directly,
 * other objects by message, so the latter must answer the value method that the chosen type needs.
 * Reading a number from a string and the exactness test stand apart from this path.
 */
#include "foundation/OpenStepExtensions/NSNumber+TQExtensions.h"

#include <cstring>
#include <optional>

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/MessageSend.h"

namespace {

// For integers valueBits leaves out the sign bit, so int has 31 and unsigned int 32, and the
// larger count shows whether a signed type can hold both. For floating types it is the full width,
// 32 or 64.
struct Profile {
    int valueBits;
    bool isSigned;
    bool isInteger;
};

Profile profileOfTypeCode(const char* type) {
    // Only a code of exactly one character can name a numeric type; structures and other longer
    // encodings go to the report below.
    if (type && std::strlen(type) == 1) {
        switch (type[0]) {
        case 'c': return {7, true, true};
        case 's': return {15, true, true};
        case 'i':
        case 'l': return {31, true, true};
        case 'q': return {63, true, true};
        case 'C': return {8, false, true};
        case 'S': return {16, false, true};
        case 'I':
        case 'L': return {32, false, true};
        case 'Q': return {64, false, true};
        case 'f': return {32, true, false};
        case 'd': return {64, true, false};
        default: break;
        }
    }
    KZRaiseInvalidCall(nullptr, "numberByPerformingOperation:withNumber:andNumber:", __FILE__, __LINE__,
                       NS("Unknown numeric type"));
}

// A platform number computes at the size it is stored in: two 32-bit ints wrap at 32 bits.
Profile profileOf(NSObject* number) {
    if (auto* platform = cast<NSNumber>(number)) {
        int bits = 8 * platform->byteSize();
        if (platform->isFloatingPoint())
            return {bits, true, false};
        // The sign bit is subtracted whatever the number's kind: 4 bytes give 31 value bits, 8
        // bytes give 63.
        return {bits - 1, true, true};
    }
    return profileOfTypeCode(sendMessage<const char*>(number, "objCType"));
}

double doubleOf(NSObject* number) {
    auto* platform = cast<NSNumber>(number);
    return platform ? platform->doubleValue() : sendMessage<double>(number, "doubleValue");
}

float floatOf(NSObject* number) {
    auto* platform = cast<NSNumber>(number);
    return platform ? platform->floatValue() : sendMessage<float>(number, "floatValue");
}

// Carries either kind of integer as 64 raw bits. A signed -7 travels as 2^64 - 7 and becomes -7
// again when integerResult casts it to a signed T. The flag also decides which message another
// kind of object receives.
unsigned long long integerOf(NSObject* number, bool isSigned) {
    if (auto* platform = cast<NSNumber>(number)) {
        return isSigned ? static_cast<unsigned long long>(platform->longLongValue())
                        : platform->unsignedLongLongValue();
    }
    return isSigned ? static_cast<unsigned long long>(sendMessage<long long>(number, "longLongValue"))
                    : sendMessage<unsigned long long>(number, "unsignedLongLongValue");
}

template <class T>
std::optional<T> floatingResult(int32_t operation, T a, T b) {
    switch (operation) {
    case TQNumberOperationAdd: return a + b;
    case TQNumberOperationSubtract: return a - b;
    case TQNumberOperationMultiply: return a * b;
    case TQNumberOperationDivide: return a / b;
    default: return std::nullopt;
    }
}

// Integer arithmetic in T that wraps instead of overflowing: sums and products are worked out
// on 64-bit unsigned values and cut to T, and the one overflowing quotient (the minimum
// divided by -1) is the negation worked out the same way.
template <class T>
std::optional<T> integerResult(int32_t operation, unsigned long long first, unsigned long long second) {
    T a = static_cast<T>(first), b = static_cast<T>(second);
    // Widening also keeps 16-bit operands out of int arithmetic, where 65535 * 65535 would
    // overflow. Signed values are sign-extended, so -1 * 3 still gives -3 after the cut.
    auto wide = [](T value) { return static_cast<unsigned long long>(value); };
    switch (operation) {
    case TQNumberOperationAdd: return static_cast<T>(wide(a) + wide(b));
    case TQNumberOperationSubtract: return static_cast<T>(wide(a) - wide(b));
    case TQNumberOperationMultiply: return static_cast<T>(wide(a) * wide(b));
    case TQNumberOperationDivide:
        if (b == 0)
            return std::nullopt;
        if constexpr (std::is_signed_v<T>) {
            // Dividing the minimum by -1 has no representable quotient and is undefined in C++.
            // For 64 bits, 0 - 2^63 wraps to 2^63, which the cast turns back into the minimum.
            if (b == static_cast<T>(-1))
                return static_cast<T>(0ull - wide(a));
        }
        return static_cast<T>(a / b);
    default: return std::nullopt;
    }
}

// Signed results record the size of T, so they keep that width when used as operands again.
// Unsigned results are stored as unsigned long long whatever T is.
template <class T>
Ref<NSNumber> integerNumber(int32_t operation, NSObject* first, NSObject* second) {
    std::optional<T> result = integerResult<T>(operation, integerOf(first, std::is_signed_v<T>),
                                               integerOf(second, std::is_signed_v<T>));
    if (!result)
        return nullptr;
    if constexpr (std::is_signed_v<T>)
        return make<NSNumber>(static_cast<long long>(*result), static_cast<int>(sizeof(T)));
    else
        return NSNumber::numberWithUnsignedLongLong(*result);
}

}  // namespace

Ref<NSNumber> NSNumber_TQExtensions::initWithString(NSString* string) {
    // Only a dot selects the float: "1e3" has none and is read by intValue, which gives 1.
    if (string && string->rangeOfString(NS(".")).location != static_cast<NSUInteger>(NSNotFound))
        return NSNumber::numberWithFloat(string->floatValue());
    return NSNumber::numberWithInt(string ? string->intValue() : 0);
}

Ref<NSNumber> NSNumber_TQExtensions::numberByPerformingOperation_withNumber_andNumber(int32_t operation,
                                                                                       NSObject* first,
                                                                                       NSObject* second) {
    Profile a = profileOf(first), b = profileOf(second);
    if (a.valueBits == 0 || b.valueBits == 0)
        return nullptr;
    int bits = std::max(a.valueBits, b.valueBits);
    if (!a.isInteger || !b.isInteger) {
        // The integer's value bits count here too: a 32-bit int with a float gives max(31, 32) =
        // 32 and stays float, while a 64-bit integer with a float gives 63 and moves to double.
        if (bits > 32) {
            std::optional<double> result = floatingResult(operation, doubleOf(first), doubleOf(second));
            return result ? NSNumber::numberWithDouble(*result) : nullptr;
        }
        std::optional<float> result = floatingResult(operation, floatOf(first), floatOf(second));
        return result ? NSNumber::numberWithFloat(*result) : nullptr;
    }
    // One signed operand makes the whole calculation signed. An unsigned int (32 bits) with an int
    // (31) exceeds 31 and goes to long long, which holds both; an unsigned short (16) with a
    // boolean (7) goes to int32_t.
    if (a.isSigned || b.isSigned) {
        if (bits <= 15)
            return integerNumber<int16_t>(operation, first, second);
        if (bits > 31)
            return integerNumber<long long>(operation, first, second);
        return integerNumber<int32_t>(operation, first, second);
    }
    // Two unsigned shorts stay at 16 bits, so 65535 + 2 wraps to 1; two unsigned chars also
    // compute here, so 200 + 100 gives 300.
    if (bits <= 16)
        return integerNumber<uint16_t>(operation, first, second);
    if (bits > 32)
        return integerNumber<unsigned long long>(operation, first, second);
    return integerNumber<uint32_t>(operation, first, second);
}

bool isExact(NSObject* self) {
    auto* number = cast<NSNumber>(self);
    return number && !number->isFloatingPoint();
}
