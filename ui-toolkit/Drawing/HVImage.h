#pragma once
// Drawing images centred and making scaled copies of them.
#include "platform/CoreGraphics/CGContext.h"
#include "platform/CoreGraphics/CGImage.h"

// Draws the image (a UIImage, whose scale turns pixels into points, or a CGImage, at one pixel a
// point) at its natural size centred in the rectangle, the origin rounded up to whole points.
void HVDrawImageCenteredInRect(CGContextRef context, NSObject* image, CGRect rect);
// A new image of width × height pixels (the sizes' whole parts) with the image drawn over all of
// it at the interpolation quality, in the image's own layout where a bitmap can take it, else in
// premultiplied ARGB. Null for no image and for sizes no bitmap can have (zero, negative, not
// finite or too large).
Ref<CGImage> HVCreateImageScaled(CGImageRef image, CGFloat width, CGFloat height, CGInterpolationQuality quality);
// A copy with bytes of its own at the same pixel size, as drawn without interpolation.
Ref<CGImage> HVCreateImageCopy(CGImageRef image);
