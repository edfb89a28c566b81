#pragma once
// A stored boolean attribute's value: true only for a number that is true, so that a missing
// value (null) reads as false.
#include "platform/Foundation/NSNumber.h"

inline bool TQMIsTrue(NSObject* value) {
    auto* number = cast<NSNumber>(value);
    return number && number->boolValue();
}
