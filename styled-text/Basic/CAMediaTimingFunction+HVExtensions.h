#pragma once
// Timing functions the drawing library shares: the default curve as a plain cubic, and the
// curve that matches a view animation curve.
#include "platform/QuartzCore/CAMediaTimingFunction.h"

// The cubic through (0.25, 0.1) and (0.25, 1.0), made on first use and kept.
CAMediaTimingFunction* functionCompatibleWithDefault();
// 0 ease-in-ease-out, 1 ease-in, 2 ease-out, 3 linear; any other curve is linear.
CAMediaTimingFunction* mediaTimingFunctionForUIViewAnimationCurve(NSInteger curve);
