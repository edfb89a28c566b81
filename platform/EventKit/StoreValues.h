#pragma once
// Reading the values of the store's files, which other programs write: a value of the wrong
// class reads as missing.
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSString.h"

namespace vorn_eventkit {

template <class T>
T* storeValue(NSDictionary* dictionary, NSString* key) {
    return dictionary ? cast<T>(dictionary->objectForKey(key)) : nullptr;
}

inline long long storeInteger(NSDictionary* dictionary, NSString* key, long long fallback) {
    NSNumber* number = storeValue<NSNumber>(dictionary, key);
    return number ? number->longLongValue() : fallback;
}

inline bool storeBool(NSDictionary* dictionary, NSString* key, bool fallback) {
    NSNumber* number = storeValue<NSNumber>(dictionary, key);
    return number ? number->boolValue() : fallback;
}

}  // namespace vorn_eventkit
