#pragma once
// A bitmap image context at the main screen's scale, not opaque, made the current context.
#include "platform/CoreGraphics/CGGeometry.h"

// False, and no context begun, for a size no bitmap can have (a side that is zero, negative,
// not finite or too large at the screen's scale). Every call is paired with an end either way.
bool YJIGraphicsBeginImageContext(CGSize size);
// The same at a scale of the caller's choosing (0: the screen's).
bool YJIGraphicsBeginImageContextAtScale(CGSize size, CGFloat scale);
// Ends the context its paired begin made, if it made one.
void YJIGraphicsEndImageContext();
