/*
 * Turns loosely typed style values into floats and booleans, with NaN marking a value that has no
 * float. The clamp replaces that NaN, so its result always has a place relative to the extent.
 */
#include "styled-text/Style/RKStyleValueReading.h"

#include <cmath>

#include "foundation/OpenStepExtensions/NSString+TQConversion.h"
#include "platform/Foundation/NSNumber.h"

float RKFloatOfValue(NSObject* value) {
    if (auto* number = cast<NSNumber>(value))
        return number->floatValue();
    if (auto* string = cast<NSString>(value))
        return string->floatValue();
    return NAN;
}

bool RKBoolOfValue(NSObject* value) {
    if (auto* number = cast<NSNumber>(value))
        return number->boolValue();
    if (auto* string = cast<NSString>(value))
        return boolValue(string);
    return false;
}

float RKClampToExtent(float value, RKNumberStyleAttribute* attribute) {
    TQExtent extent = attribute->valueExtent();
    // NaN fails every comparison, so left in place it would slip past both range tests below and
    // be returned.
    if (std::isnan(value)) {
        float fallback = RKFloatOfValue(attribute->defaultValue());
        value = std::isnan(fallback) ? extent.location : fallback;
    }
    if (value < extent.location)
        return extent.location;
    if (value >= extent.location + extent.length)
        return extent.location + extent.length;
    return value;
}
