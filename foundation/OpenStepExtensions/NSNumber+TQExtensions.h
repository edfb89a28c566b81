#pragma once
// NSNumber(TQExtensions): a number read from a string, arithmetic on two numbers of mixed
// kinds, and whether a number is exact.
#include "platform/Foundation/NSNumber.h"

enum TQNumberOperation : int32_t {
    TQNumberOperationAdd = 0,
    TQNumberOperationSubtract = 1,
    TQNumberOperationMultiply = 2,
    TQNumberOperationDivide = 3,
};

struct NSNumber_TQExtensions {
    // A float of the string's floatValue when it holds a ".", else an int of its intValue.
    [[nodiscard]] static Ref<NSNumber> initWithString(NSString* string);
    // The result in the type wide enough for both operands (see the profile below); integer
    // results wrap to their type and division truncates toward zero. Null for an unknown
    // operation code and for an integer division by zero.
    //
    // An operand is a platform number or an object answering "objCType" (one character) and
    // the matching value operation, as TQNaN does. A platform number's profile follows from its
    // stored size: the platform keeps every integer number in 64 bits (63 value bits, signed)
    // and booleans in 8 bits (7 value bits), floats in 32 and doubles in 64. An unknown type
    // code raises the invalid-call report ("Unknown numeric type").
    [[nodiscard]]
    static Ref<NSNumber> numberByPerformingOperation_withNumber_andNumber(int32_t operation, NSObject* first,
                                                                           NSObject* second);
};

// True for a platform number of an integer type, booleans included.
bool isExact(NSObject* self);
