#pragma once
// NSNumber(TQCGTypeExtensions): numbers of the graphics floating type.
#include "platform/Foundation/NSNumber.h"

struct NSNumber_TQCGTypeExtensions {
    [[nodiscard]] static Ref<NSNumber> numberWithCGFloat(CGFloat value);
    [[nodiscard]] static Ref<NSNumber> initWithCGFloat(CGFloat value) { return numberWithCGFloat(value); }
};

// A platform number's value as CGFloat; any other number object's answer to floatValue.
CGFloat cgFloatValue(NSObject* self);
