#pragma once
// NSNumber(TQRationalNumberValue): fractions made as numbers, and any number as a fraction.
#include "foundation/DataStructures/TQRationalNumberStruct.h"
#include "platform/Foundation/NSNumber.h"

struct NSNumber_TQRationalNumberValue {
    static Ref<NSNumber> numberWithRatio(TQRationalNumberStruct value);
    static Ref<NSNumber> numberWithRatio(int32_t numerator, int32_t denominator);
};

// A fraction's own value; an integer number's value over 1 (rounded when it does not fit); a
// floating number through TQRationalFromDouble. Null gives the exact zero.
TQRationalNumberStruct rationalValue(NSNumber* self);
