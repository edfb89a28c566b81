#pragma once
// Where a popover's arrow points, as bits that combine into the permitted directions. The
// platform's numbers.
#include "platform/Foundation/NSTypes.h"

enum UIPopoverArrowDirection : NSUInteger {
    UIPopoverArrowDirectionUp = 1u << 0,
    UIPopoverArrowDirectionDown = 1u << 1,
    UIPopoverArrowDirectionLeft = 1u << 2,
    UIPopoverArrowDirectionRight = 1u << 3,
    UIPopoverArrowDirectionAny = 15,
    UIPopoverArrowDirectionUnknown = 0xffffffffu,
};
