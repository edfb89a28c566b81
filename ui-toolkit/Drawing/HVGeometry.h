#pragma once
// Placing a size inside a rectangle: centred on whole points, or scaled down to fit with its
// aspect ratio kept.
#include "platform/CoreGraphics/CGGeometry.h"

// The size centred in the rectangle, origin rounded up to whole points; the size stays as given,
// also when it is larger than the rectangle.
CGRect HVCenteredIntegralRect(CGRect rect, CGSize size);
// The largest rectangle of the size's aspect ratio inside the rectangle, centred on the axis it
// does not fill. A size with a side that is zero, negative or not finite has no aspect ratio: it
// answers an empty rectangle at the rectangle's centre.
CGRect HVFitSizeInRect(CGRect rect, CGSize size);
// Centred when the size fits in the rectangle, else fitted.
CGRect HVCenterOrFitSizeInRect(CGRect rect, CGSize size);
