#pragma once
// The inspector's sunken well, drawn by the controls that show one with their own interior fill:
// an outline of the corner type, a pale interior, a thin grey-blue border with a soft inner
// shadow along the top, and a white highlight under the bottom edge. The costly decoration is
// drawn once per shape into small stretchable images, kept in two shared caches.
#include <functional>

#include "platform/CoreGraphics/CGContext.h"
#include "platform/Foundation/NSCache.h"
#include "platform/CoreGraphics/CGGradient.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIImage.h"

enum YJIInspectorWellCornerType : NSInteger {
    YJIInspectorWellCornerTypeNone = 0,
    YJIInspectorWellCornerTypeSmallRadius = 1,
    // Every other value draws this way too.
    YJIInspectorWellCornerTypeLargeRadius = 2,
};

// Well colours are given by hue in degrees, saturation and brightness, at alpha 1.
Ref<UIColor> YJIWellColor(CGFloat hueDegrees, CGFloat saturation, CGFloat brightness);
// From the top colour at the top to the bottom colour at the bottom.
Ref<CGGradient> YJIWellGradient(UIColor* top, UIColor* bottom);
void YJIWellDrawGradientVertically(CGContextRef context, CGGradient* gradient, CGRect rect);

// Adds the outline of the rectangle: plain, radius 4, or radius 10.5.
void YJIWellAddOutlinePath(CGContextRef context, CGRect rect, NSInteger cornerType);
// (x + 1, y + 1, width - 2, height - 3).
CGRect YJIWellInteriorRect(CGRect rect);

using YJIWellDrawFunction = void (*)(CGContextRef context, CGRect rect, NSInteger cornerType, bool darkBorder,
                                     bool innerShadow);
// The well's white highlight (the flags are ignored).
void YJIWellDrawOuterHighlight(CGContextRef context, CGRect rect, NSInteger cornerType, bool darkBorder,
                               bool innerShadow);
void YJIWellDrawBorderAndInnerShadow(CGContextRef context, CGRect rect, NSInteger cornerType, bool darkBorder,
                                     bool innerShadow);

// The shared caches of stretchable decoration images.
NSCache* YJIInspectorWellOuterShadowCache();
NSCache* YJIInspectorWellBorderShadowCache();
// The cap size of the corner type's images: 3, 4 or 11 points.
CGFloat YJIWellCapSize(NSInteger cornerType);
// The decoration for the four inputs, from the cache or drawn and kept there: an image 2c + 1
// wide and at least 2c + 2 high, stretchable between side caps of c, and when it is higher than
// asked for, between a top cap of c and a bottom cap of c + 1.
Ref<UIImage> YJIWellCachedImage(NSCache* cache, YJIWellDrawFunction draw, NSInteger cornerType, bool darkBorder,
                                bool innerShadow, CGFloat height);

using YJIWellFill = std::function<void(CGRect)>;
// A whole well: the highlight, the fill clipped to the outline (none without a fill), the border.
void YJIDrawInspectorWell(CGContextRef context, CGRect rect, NSInteger cornerType, bool darkBorder, bool innerShadow,
                          const YJIWellFill& fill);
