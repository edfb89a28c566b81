/*
 * Creates colours and holds the behaviour that the colour spaces share. The factories choose the
 * concrete class by the kind of components given, and a platform colour is rebuilt from the
 * components of its CGColor. Blending, comparing and setting are written once here on top of the
 * conversion, the same-space comparison and the kept platform colour that the concrete classes
 * provide.
 */
#include "styled-text/Color/HVColor.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSLog.h"
#include "styled-text/Color/RKHSVAColor.h"
#include "styled-text/Color/RKRGBAColor.h"
#include "styled-text/Color/RKWhiteColor.h"

VORN_DEFINE_CLASS(HVColor, TQObject)

Ref<HVColor> HVColor::colorWithRed_green_blue_alpha(float red, float green, float blue, float alpha) {
    return make<RKRGBAColor>(HVLinearRGBA{red, green, blue, alpha});
}

Ref<HVColor> HVColor::colorWithHue_saturation_brightness_alpha(float hue, float saturation, float brightness,
                                                               float alpha) {
    return make<RKHSVAColor>(RKHSV{hue, saturation, brightness, alpha});
}

Ref<HVColor> HVColor::colorWithWhite_alpha(float white, float alpha) { return make<RKWhiteColor>(white, alpha); }

Ref<HVColor> HVColor::colorWithCGColor(CGColorRef color) {
    if (!color)
        return nullptr;
    // Core Graphics puts alpha after the colour components, so it is at index 3 for RGB and index
    // 1 for monochrome.
    const CGFloat* components = CGColorGetComponents(color);
    switch (CGColorSpaceGetModel(CGColorGetColorSpace(color))) {
    case kCGColorSpaceModelRGB:
        return colorWithRed_green_blue_alpha(float(components[0]), float(components[1]), float(components[2]),
                                             float(components[3]));
    case kCGColorSpaceModelMonochrome:
        return colorWithWhite_alpha(float(components[0]), float(components[1]));
    // Other models, such as CMYK, have a different component layout, so their components are not
    // read at all.
    default:
        NSLog(NS("color = %@"), color);
        NSLog(NS("colorSpace %@"), CGColorGetColorSpace(color));
        return redColor();
    }
}

Ref<HVColor> HVColor::colorWithPlatformColor(UIColor* color) {
    return color ? colorWithCGColor(color->CGColor()) : nullptr;
}

namespace {
// Gives up the owning reference so that the plain pointer kept in each function's static stays
// valid.
HVColor* sharedColor(Ref<HVColor> color) { return immortal(std::move(color)); }
}  // namespace

HVColor* HVColor::clearColor() {
    static HVColor* const color = sharedColor(colorWithWhite_alpha(0, 0));
    return color;
}

HVColor* HVColor::whiteColor() {
    static HVColor* const color = sharedColor(colorWithWhite_alpha(1, 1));
    return color;
}

HVColor* HVColor::blackColor() {
    static HVColor* const color = sharedColor(colorWithWhite_alpha(0, 1));
    return color;
}

HVColor* HVColor::grayColor() {
    static HVColor* const color = sharedColor(colorWithWhite_alpha(0.5f, 1));
    return color;
}

HVColor* HVColor::blueColor() {
    static HVColor* const color = sharedColor(colorWithRed_green_blue_alpha(0, 0, 1, 1));
    return color;
}

HVColor* HVColor::purpleColor() {
    static HVColor* const color = sharedColor(colorWithRed_green_blue_alpha(1, 0, 1, 1));
    return color;
}

HVColor* HVColor::redColor() {
    static HVColor* const color = sharedColor(colorWithRed_green_blue_alpha(1, 0, 0, 1));
    return color;
}

HVColor* HVColor::yellowColor() {
    static HVColor* const color = sharedColor(colorWithRed_green_blue_alpha(1, 1, 0, 1));
    return color;
}

HVColor* HVColor::selectedTextBackgroundColor() {
    static HVColor* const color = sharedColor(colorWithRed_green_blue_alpha(0.6055f, 0.7539f, 0.9453f, 1));
    return color;
}

Ref<HVColor> HVColor::blendedColorWithFraction_ofColor(float fraction, HVColor* color) {
    // The RGB class must override this method: an RGB colour converts to itself, so this version
    // would call itself without end.
    return colorUsingColorSpace(HVColorSpaceRGB)->blendedColorWithFraction_ofColor(fraction, color);
}

NSUInteger HVColor::hash() { KZRaiseAbstract(this, "hash"); }

bool HVColor::isEqual(NSObject* other) {
    auto* color = cast<HVColor>(other);
    // The space is compared before the components because the last call expects a colour of the
    // receiver's own class. White 1 and RGB 1, 1, 1 are therefore unequal.
    return color && color->colorSpace() == colorSpace() && isEqualToColorInSameColorSpace(color);
}

// Relies on the concrete constructor having called keepPlatformColor; until then the pointer is
// null.
void HVColor::set() const { _platformColor->set(); }
