/*
 * Makes colour objects that wrap a drawing-layer colour and sets them on the current graphics
 * context. The factories build that colour in a gray, RGB or pattern space, and a wrapped colour
 * is not changed afterwards: another alpha means a new object. Setting fill or stroke acts on the
 * context that is current at the time of the call, so one has to be current first.
 */
#include "platform/UIKit/UIColor.h"

#include "platform/CoreGraphics/CGContext.h"
#include "platform/Foundation/Class.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImage.h"

#include <algorithm>
#include <cmath>

VORN_DEFINE_CLASS(UIColor, NSObject)

Ref<UIColor> UIColor::colorWithRed_green_blue_alpha(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    const CGFloat components[] = {red, green, blue, alpha};
    return make<UIColor>(CGColorCreate(CGColorSpaceCreateDeviceRGB().get(), components));
}

Ref<UIColor> UIColor::colorWithWhite_alpha(CGFloat white, CGFloat alpha) {
    const CGFloat components[] = {white, alpha};
    return make<UIColor>(CGColorCreate(CGColorSpaceCreateDeviceGray().get(), components));
}

Ref<UIColor> UIColor::colorWithHue_saturation_brightness_alpha(CGFloat hue, CGFloat saturation, CGFloat brightness,
                                                               CGFloat alpha) {
    const CGFloat h = std::clamp<CGFloat>(hue, 0, 1) * 6;
    const CGFloat s = std::clamp<CGFloat>(saturation, 0, 1);
    const CGFloat v = std::clamp<CGFloat>(brightness, 0, 1);
    // Hue 1 gives h = 6, which the remainder turns back to sector 0, red, instead of reading past
    // the table's six rows.
    const int sector = static_cast<int>(std::floor(h)) % 6;
    const CGFloat f = h - std::floor(h);
    // Within a sector one channel stays at v, one at p, and the third falls along q or rises along
    // t. Hue 0.5 at full saturation and brightness gives h = 3, f = 0, p = 0 and q = 1, so row 3
    // yields 0, 1, 1: cyan.
    const CGFloat p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    const CGFloat rgb[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    return colorWithRed_green_blue_alpha(rgb[sector][0], rgb[sector][1], rgb[sector][2], std::clamp<CGFloat>(alpha, 0, 1));
}

namespace {
// A pattern's space is the context's device space, so a cell is the image's pixels: an image of
// the context's scale repeats at its size in points. The pattern owns one reference to the image,
// given back when the pattern goes.
CGRect pixelBounds(UIImage* image) {
    return CGRectMake(0, 0, CGFloat(CGImageGetWidth(image->CGImage())), CGFloat(CGImageGetHeight(image->CGImage())));
}

// Draws one cell. The info pointer is the image given to CGPatternCreate, so the casts here and in
// the release callback have to match what is passed there.
void drawPatternImage(void* info, CGContext* context) {
    auto* image = static_cast<UIImage*>(info);
    CGContextDrawImage(context, pixelBounds(image), image->CGImage());
}

void releasePatternImage(void* info) { static_cast<UIImage*>(info)->release(); }
}

Ref<UIColor> UIColor::colorWithPatternImage(UIImage* image) {
    if (!image || !image->CGImage())
        return nullptr;
    const CGRect cell = pixelBounds(image);
    static const CGPatternCallbacks callbacks{0, drawPatternImage, releasePatternImage};
    // The pattern gets a bare pointer, so the reference it owns is taken by hand before it is
    // made.
    image->retain();
    Ref<CGPattern> pattern = CGPatternCreate(image, cell, CGAffineTransformIdentity, cell.size.width, cell.size.height,
                                             kCGPatternTilingConstantSpacing, true, &callbacks);
    // Without a pattern nothing would give that reference back later, so it is given back here.
    if (!pattern) {
        image->release();
        return nullptr;
    }
    // The image brings its own colours, so alpha is the only component and the pattern space needs
    // no base space.
    const CGFloat alpha[] = {1};
    return make<UIColor>(CGColorCreateWithPattern(CGColorSpaceCreatePattern(nullptr).get(), pattern.get(), alpha));
}

// Null stays null, since hash and description call through the wrapped colour.
Ref<UIColor> UIColor::colorWithCGColor(CGColorRef color) { return color ? make<UIColor>(color) : nullptr; }

Ref<UIColor> UIColor::blackColor() { return colorWithWhite_alpha(0, 1); }
Ref<UIColor> UIColor::whiteColor() { return colorWithWhite_alpha(1, 1); }
Ref<UIColor> UIColor::clearColor() { return colorWithWhite_alpha(0, 0); }
Ref<UIColor> UIColor::grayColor() { return colorWithWhite_alpha(0.5, 1); }
Ref<UIColor> UIColor::darkGrayColor() { return colorWithWhite_alpha(1.0 / 3, 1); }
Ref<UIColor> UIColor::lightGrayColor() { return colorWithWhite_alpha(2.0 / 3, 1); }
Ref<UIColor> UIColor::redColor() { return colorWithRed_green_blue_alpha(1, 0, 0, 1); }
Ref<UIColor> UIColor::greenColor() { return colorWithRed_green_blue_alpha(0, 1, 0, 1); }
Ref<UIColor> UIColor::blueColor() { return colorWithRed_green_blue_alpha(0, 0, 1, 1); }

Ref<UIColor> UIColor::colorWithAlphaComponent(CGFloat alpha) const {
    return make<UIColor>(CGColorCreateCopyWithAlpha(_color.get(), alpha));
}

void UIColor::set() const {
    setFill();
    setStroke();
}

void UIColor::setFill() const { CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), _color.get()); }

void UIColor::setStroke() const { CGContextSetStrokeColorWithColor(UIGraphicsGetCurrentContext(), _color.get()); }

// The cast yields null for null or for an object of another class, so both compare as unequal. The
// hash comes from the same wrapped colour, as equal objects need equal hashes.
bool UIColor::isEqual(NSObject* other) {
    auto* color = dynamic_cast<UIColor*>(other);
    return color && CGColorEqualToColor(color->_color.get(), _color.get());
}
