#pragma once
// Where a touch is in its life, with the platform's numbers.
#include "platform/Foundation/NSTypes.h"

enum UITouchPhase : NSInteger {
    UITouchPhaseBegan = 0,
    UITouchPhaseMoved = 1,
    UITouchPhaseStationary = 2,
    UITouchPhaseEnded = 3,
    UITouchPhaseCancelled = 4,
};
