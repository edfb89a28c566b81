/*
 * Holds a colour as clamped red, green, blue and alpha, and is the form in which blending is done.
 * Conversions to the other spaces make new objects, and a request for RGB answers the colour
 * itself.
 */
#include "styled-text/Color/RKRGBAColor.h"

#include <bit>
#include <cstring>

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/Class.h"
#include "styled-text/Color/RKHSVAColor.h"
#include "styled-text/Color/RKWhiteColor.h"

VORN_DEFINE_CLASS(RKRGBAColor, HVColor)

RKRGBAColor::RKRGBAColor(HVLinearRGBA rgba)
    : _rgba{HVColorClampComponent(rgba.r), HVColorClampComponent(rgba.g), HVColorClampComponent(rgba.b),
            HVColorClampComponent(rgba.a)} {
    keepPlatformColor();
}

Ref<HVColor> RKRGBAColor::colorUsingColorSpace(HVColorSpace space) {
    switch (space) {
    case HVColorSpaceRGB:
        return this;
    case HVColorSpaceWhite:
        return make<RKWhiteColor>(whiteComponent(), _rgba.a);
    case HVColorSpaceHSV:
        return make<RKHSVAColor>(RKRGBToHSV(_rgba));
    }
    KZRaiseAbstract(this, "colorUsingColorSpace:");
}

Ref<HVColor> RKRGBAColor::blendedColorWithFraction_ofColor(float fraction, HVColor* color) {
    // The argument is converted before the fraction is looked at, so a null colour gives null even
    // at fraction 0, where the receiver would otherwise be the answer.
    Ref<HVColor> converted = color ? color->colorUsingColorSpace(HVColorSpaceRGB) : nullptr;
    if (!converted)
        return nullptr;
    if (fraction <= 0)
        return this;
    // Answers the argument as it was passed, in its own space, and not the converted colour.
    if (fraction >= 1)
        return color;
    const HVLinearRGBA other = converted->toRGBA();
    // The weights add up to 1: at 0.25 the argument counts a quarter and the receiver 0.75. A
    // not-a-number fraction fails both tests above and ends up in the components.
    const float keep = 1 - fraction;
    return make<RKRGBAColor>(HVLinearRGBA{other.r * fraction + _rgba.r * keep, other.g * fraction + _rgba.g * keep,
                                          other.b * fraction + _rgba.b * keep, other.a * fraction + _rgba.a * keep});
}

Ref<HVColor> RKRGBAColor::colorWithAlphaComponent(float alpha) {
    return make<RKRGBAColor>(HVLinearRGBA{_rgba.r, _rgba.g, _rgba.b, alpha});
}

// The cast is unchecked, so other must already be known to be an RKRGBAColor.
bool RKRGBAColor::isEqualToColorInSameColorSpace(HVColor* other) const {
    return std::memcmp(&_rgba, &static_cast<RKRGBAColor*>(other)->_rgba, sizeof _rgba) == 0;
}

// Matches the byte equality. The order of components does not count, so red and blue at the same
// alpha share a hash without being equal.
NSUInteger RKRGBAColor::hash() {
    return std::bit_cast<uint32_t>(_rgba.r) ^ std::bit_cast<uint32_t>(_rgba.g) ^ std::bit_cast<uint32_t>(_rgba.b) ^
           std::bit_cast<uint32_t>(_rgba.a);
}

Ref<UIColor> RKRGBAColor::toColor() const { return UIColor::colorWithRed_green_blue_alpha(_rgba.r, _rgba.g, _rgba.b, _rgba.a); }

Ref<NSString> RKRGBAColor::shortDescription() {
    return NSString::stringWithFormat(NS("<RGBA: %f %f %f %f>"), double(_rgba.r), double(_rgba.g), double(_rgba.b),
                                      double(_rgba.a));
}
