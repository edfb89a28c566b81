/*
 * Paints a well in three layers: a white highlight, the caller's fill clipped to the outline, and
 * a border with an optional inner shadow. YJIDrawInspectorWell sets that order. The first and last
 * layers come from YJIWellCachedImage, which looks them up by shape, flags, height and screen
 * scale, and on a miss runs the given draw function in an image context. The bottom point of a
 * well's rectangle belongs to the highlight, so outline and border are computed from a height one
 * point smaller.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorWellDrawing.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/CoreGraphics/CGColor.h"
#include "platform/CoreGraphics/CGColorSpace.h"
#include "platform/CoreGraphics/CGGradient.h"
#include "platform/Foundation/NSValue.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIScreen.h"
#include "ui-toolkit/Drawing/HVRoundedRect.h"
#include "ui-toolkit/Drawing/YJIGraphics.h"

namespace {

constexpr CGFloat SmallRadius = 4;
constexpr CGFloat LargeRadius = 10.5;
// How far beyond the outline the band that casts the inner shadow reaches.
constexpr CGFloat ShadowBand = 20;

struct ShadowColors {
    Ref<UIColor> inner = UIColor::colorWithWhite_alpha(0, 0.35);
    Ref<UIColor> outer = UIColor::colorWithWhite_alpha(1, 0.5);
};

const ShadowColors& shadowColors() {
    static const ShadowColors colors;
    return colors;
}

// Both variants are darker at the top than at the bottom, which makes the well look sunken:
// brightness 0.62 to 0.72, or 0.2 to 0.35 for the dark border.
Ref<CGGradient> borderGradient(bool darkBorder) {
    return YJIWellGradient(YJIWellColor(213, 0.06, darkBorder ? 0.2 : 0.62), YJIWellColor(216, 0.05, darkBorder ? 0.35 : 0.72));
}

// A one-point white ring along the outline of a (w, h) rectangle, as an alpha mask.
Ref<CGImage> borderMask(CGFloat width, CGFloat height, NSInteger cornerType) {
    Ref<CGImage> mask;
    if (YJIGraphicsBeginImageContext(CGSizeMake(width, height))) {
        CGContextRef context = UIGraphicsGetCurrentContext();
        // Moves the origin to the bottom left with y pointing up, the native Core Graphics
        // orientation.
        CGContextTranslateCTM(context, 0, height);
        CGContextScaleCTM(context, 1, -1);
        CGContextClearRect(context, CGRectMake(0, 0, width, height));
        CGContextSetStrokeColorWithColor(context, UIColor::whiteColor()->CGColor());
        CGContextSetLineWidth(context, 1);
        CGContextBeginPath(context);
        // A stroke is centred on its path, so the half-point inset keeps the one-point line inside
        // the image. At width 23 the path runs from 0.5 to 22.5 and the ring covers 0 to 1 and 22
        // to 23.
        YJIWellAddOutlinePath(context, CGRectMake(0.5, 0.5, width - 1, height - 1), cornerType);
        CGContextStrokePath(context);
        mask = CGBitmapContextCreateImage(context);
    }
    YJIGraphicsEndImageContext();
    return mask;
}

// Every input takes part in the key, the height exactly, and the scale the image is drawn at: an
// image drawn for one scale is coarse or oversized at another. Every well asks for its images at
// each drawing, so the key is written without the formatter.
Ref<NSString> wellImageKey(NSInteger cornerType, bool darkBorder, bool innerShadow, CGFloat height) {
    // The longest text is 74 characters: 20 for the corner type, 4 for the flags and 25 for each
    // number with its space. Large radius, inner shadow, light border, height 44 and scale 2 give
    // "2 1 0 44 2". Numbers are written in their shortest exact form, so heights of 44 and 44.5
    // never share a key.
    std::array<char, 96> text;
    char* at = std::to_chars(text.begin(), text.end(), static_cast<long>(cornerType)).ptr;
    for (const char flag : {innerShadow ? '1' : '0', darkBorder ? '1' : '0'}) {
        *at++ = ' ';
        *at++ = flag;
    }
    for (const CGFloat number : {height, UIScreen::mainScreen()->scale()}) {
        *at++ = ' ';
        at = std::to_chars(at, text.end(), number).ptr;
    }
    return NSString::stringWithUTF8String(std::string_view(text.data(), size_t(at - text.data())));
}

}  // namespace

Ref<UIColor> YJIWellColor(CGFloat hueDegrees, CGFloat saturation, CGFloat brightness) {
    return UIColor::colorWithHue_saturation_brightness_alpha(hueDegrees / 360, saturation, brightness, 1);
}

Ref<CGGradient> YJIWellGradient(UIColor* top, UIColor* bottom) {
    Ref<CGColorSpace> space = CGColorSpaceCreateDeviceRGB();
    // Null locations spread the colours evenly, here at 0 and 1.
    return CGGradientCreateWithColors(space, NSArray::arrayWithObjects({top->CGColor(), bottom->CGColor()}), nullptr);
}

// Without extension options nothing is painted above or below the rectangle, but the gradient runs
// sideways as far as the clip allows. The rectangle's width has no effect, so callers must clip
// first.
void YJIWellDrawGradientVertically(CGContextRef context, CGGradient* gradient, CGRect rect) {
    CGContextDrawLinearGradient(context, gradient, CGPointMake(CGRectGetMinX(rect), CGRectGetMinY(rect)),
                                CGPointMake(CGRectGetMinX(rect), CGRectGetMaxY(rect)), 0);
}

// Adds to the current path without beginning one, which lets the shadow code combine the outline
// with a second rectangle. Callers begin the path themselves.
void YJIWellAddOutlinePath(CGContextRef context, CGRect rect, NSInteger cornerType) {
    shadowColors();
    if (cornerType == YJIInspectorWellCornerTypeNone)
        CGContextAddRect(context, rect);
    else
        HVAddRoundedRectToContext(context, rect,
                                  cornerType == YJIInspectorWellCornerTypeSmallRadius ? SmallRadius : LargeRadius);
}

// Takes one point for the border at the left, top and right, and two at the bottom for border and
// highlight. In a 100 x 30 well the interior ends at y 28, the border at 29 and the highlight
// strip at 30.
CGRect YJIWellInteriorRect(CGRect rect) {
    return CGRectMake(rect.origin.x + 1, rect.origin.y + 1, rect.size.width - 2, rect.size.height - 3);
}

// Fills the whole outline one point lower; an opaque fill and the border drawn over it leave
// mainly the strip under the bottom edge visible. Above scale 1 the shape is a quarter point
// shorter: at height 44 it ends at 43.75, so the strip is 0.75 points high.
void YJIWellDrawOuterHighlight(CGContextRef context, CGRect rect, NSInteger cornerType, bool, bool) {
    CGContextSaveGState(context);
    const CGFloat height = UIScreen::mainScreen()->scale() > 1 ? rect.size.height - 0.25 : rect.size.height;
    CGContextBeginPath(context);
    YJIWellAddOutlinePath(context, CGRectMake(rect.origin.x, rect.origin.y + 1, rect.size.width, height - 1),
                          cornerType);
    CGContextSetFillColorWithColor(context, shadowColors().outer->CGColor());
    CGContextFillPath(context);
    CGContextRestoreGState(context);
}

void YJIWellDrawBorderAndInnerShadow(CGContextRef context, CGRect rect, NSInteger cornerType, bool darkBorder,
                                     bool innerShadow) {
    const CGRect r = CGRectMake(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height - 1);
    if (innerShadow) {
        CGContextSaveGState(context);
        CGContextBeginPath(context);
        YJIWellAddOutlinePath(context, CGRectInset(r, 0.5, 0.5), cornerType);
        CGContextClip(context);
        CGContextBeginTransparencyLayer(context, nullptr);
        CGContextBeginPath(context);
        YJIWellAddOutlinePath(context, r, cornerType);
        // With both shapes in one path, the even-odd rule fills only the band between them: the
        // well's inside is enclosed twice and stays empty. The clip set above hides nearly the
        // whole band, leaving its shadow.
        CGContextAddRect(context, CGRectInset(r, -ShadowBand, -ShadowBand));
        CGContextSetShadowWithColor(context, CGSizeMake(0, 1), 2, shadowColors().inner->CGColor());
        // The band around the outline casts its shadow inwards.
        CGContextEOFillPath(context);
        CGContextEndTransparencyLayer(context);
        // Drops the clip and the shadow setting, which would otherwise also affect the border.
        CGContextRestoreGState(context);
    }
    Ref<CGGradient> gradient = borderGradient(darkBorder);
    CGContextSaveGState(context);
    if (cornerType != YJIInspectorWellCornerTypeNone) {
        // The mask has the size of r, so its ring lands on the border without scaling.
        Ref<CGImage> mask = borderMask(rect.size.width, rect.size.height - 1, cornerType);
        if (mask)
            CGContextClipToMask(context, r, mask);
    } else {
        // Square corners need no mask: even-odd clipping between r and r inset by one point leaves
        // the same one-point ring.
        CGContextBeginPath(context);
        CGContextAddRect(context, r);
        CGContextAddRect(context, CGRectInset(r, 1, 1));
        CGContextEOClip(context);
    }
    YJIWellDrawGradientVertically(context, gradient, r);
    CGContextRestoreGState(context);
}

NSCache* YJIInspectorWellOuterShadowCache() {
    static const Ref<NSCache> cache = [] {
        Ref<NSCache> made = make<NSCache>();
        made->setName(NS("YJIInspectorWell outer-shadow"));
        return made;
    }();
    return cache.get();
}

// The image key doesn't say which draw function made an image, so border and highlight need
// separate caches or one would be returned for the other.
NSCache* YJIInspectorWellBorderShadowCache() {
    static const Ref<NSCache> cache = [] {
        Ref<NSCache> made = make<NSCache>();
        made->setName(NS("YJIInspectorWell border-inner-shadow"));
        return made;
    }();
    return cache.get();
}

// Rounding the radius up, 10.5 to 11, keeps the whole curve inside the caps, which aren't
// stretched sideways.
CGFloat YJIWellCapSize(NSInteger cornerType) {
    if (cornerType == YJIInspectorWellCornerTypeNone)
        return 3;
    return std::ceil(cornerType == YJIInspectorWellCornerTypeSmallRadius ? SmallRadius : LargeRadius);
}

Ref<UIImage> YJIWellCachedImage(NSCache* cache, YJIWellDrawFunction draw, NSInteger cornerType, bool darkBorder,
                                bool innerShadow, CGFloat height) {
    Ref<NSString> key = wellImageKey(cornerType, darkBorder, innerShadow, height);
    if (Ref<UIImage> cached = cast<UIImage>(cache->objectForKey(key)))
        return cached;
    const CGFloat cap = YJIWellCapSize(cornerType);
    // Leaves one point between the caps to stretch. With a cap of 11, height 44 gives a 23 x 44
    // image, while height 20 gives 23 x 24 with caps of 11 and 12 above and below; the extra
    // bottom point holds the highlight strip.
    const CGSize size = CGSizeMake(2 * cap + 1, std::max(2 * cap + 2, height));
    Ref<UIImage> image;
    if (YJIGraphicsBeginImageContext(size)) {
        draw(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, size.width, size.height), cornerType, darkBorder,
             innerShadow);
        image = UIGraphicsGetImageFromCurrentImageContext();
    }
    YJIGraphicsEndImageContext();
    // A failed drawing isn't cached, so the next request tries again, and the caller leaves that
    // layer out.
    if (!image)
        return nullptr;
    // An image as high as the wells it is made for stretches only across, drawn in three parts
    // rather than nine; one taller than its well is squeezed between its top and bottom caps too.
    const bool sameHeight = size.height == height;
    Ref<UIImage> stretchable =
        image->resizableImageWithCapInsets(UIEdgeInsetsMake(sameHeight ? 0 : cap, cap, sameHeight ? 0 : cap + 1, cap));
    cache->setObject_forKey(stretchable, key);
    return stretchable;
}

void YJIDrawInspectorWell(CGContextRef context, CGRect rect, NSInteger cornerType, bool darkBorder, bool innerShadow,
                          const YJIWellFill& fill) {
    const CGFloat height = rect.size.height;
    // The flags are fixed because the highlight ignores them; varying them would only store
    // identical images under more keys.
    if (Ref<UIImage> highlight = YJIWellCachedImage(YJIInspectorWellOuterShadowCache(), YJIWellDrawOuterHighlight,
                                                    cornerType, false, true, height))
        highlight->drawInRect(rect);
    CGContextSaveGState(context);
    // For rounded corners the clip runs along the middle of the border, which then covers the
    // fill's edge. Square corners clip to the border's inner side: 200 x 44 gives (1, 1, 198, 41),
    // the same as YJIWellInteriorRect.
    const CGFloat inset = cornerType == YJIInspectorWellCornerTypeNone ? 1 : 0.5;
    const CGRect outline = CGRectInset(CGRectMake(rect.origin.x, rect.origin.y, rect.size.width, height - 1), inset, inset);
    CGContextBeginPath(context);
    YJIWellAddOutlinePath(context, outline, cornerType);
    CGContextClip(context);
    if (fill)
        fill(rect);
    // Must come before the border, whose outer half lies beyond the clip; it also undoes graphics
    // state the fill has changed.
    CGContextRestoreGState(context);
    if (Ref<UIImage> border = YJIWellCachedImage(YJIInspectorWellBorderShadowCache(), YJIWellDrawBorderAndInnerShadow,
                                                 cornerType, darkBorder, innerShadow, height))
        border->drawInRect(rect);
}
