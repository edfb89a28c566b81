#pragma once
// The current graphics context of the calling thread, which UIKit drawing draws into: a stack
// that drawing code pushes a context on and pops it off again.
#include "platform/CoreGraphics/CGContext.h"

// Null when nothing was pushed.
CGContextRef UIGraphicsGetCurrentContext();
void UIGraphicsPushContext(CGContextRef context);
void UIGraphicsPopContext();
