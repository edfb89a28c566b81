/*
 * Forwards the lookup unchanged, so a null dictionary or a missing key gives the default.
 */
#pragma once
// The older name of objectForKey_defaultObject.
#include "foundation/OpenStepExtensions/NSDictionary+TQExtensions.h"

inline NSObject* valueForKey_defaultValue(NSDictionary* self, NSObject* key, NSObject* defaultValue) {
    return objectForKey_defaultObject(self, key, defaultValue);
}
