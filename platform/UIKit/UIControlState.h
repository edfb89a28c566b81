#pragma once
// The states a control shows, which per-state values are looked up by.
#include "platform/Foundation/NSTypes.h"

// The platform's numbers.
enum UIControlState : NSUInteger {
    UIControlStateNormal = 0,
    UIControlStateHighlighted = 1 << 0,
    UIControlStateDisabled = 1 << 1,
    UIControlStateSelected = 1 << 2,
};
