#pragma once
// How the inspector's controls match the values their parts stand for: the same object or equal
// ones, an absent value and the null object standing for the same thing.
#include "platform/Foundation/NSNull.h"

inline bool YJIInspectorValuesMatch(NSObject* a, NSObject* b) {
    if (a == NSNull::null())
        a = nullptr;
    if (b == NSNull::null())
        b = nullptr;
    return a == b || (a && b && a->isEqual(b));
}
