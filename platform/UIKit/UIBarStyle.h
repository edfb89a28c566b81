#pragma once
// How a toolbar or navigation bar looks.
#include "platform/Foundation/NSTypes.h"

// The platform's numbers.
enum UIBarStyle : NSInteger {
    UIBarStyleDefault = 0,
    UIBarStyleBlack = 1,
    UIBarStyleBlackOpaque = 1,
    UIBarStyleBlackTranslucent = 2,
};
