/*
 * Holds a colour as clamped hue, saturation, value and alpha, and derives everything else from
 * them through RKHSVToRGB. Conversion, luma and the platform colour each repeat that step, while
 * equality and hash work on the stored bits.
 */
#include "styled-text/Color/RKHSVAColor.h"

#include <bit>
#include <cstring>

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/Class.h"
#include "styled-text/Color/RKRGBAColor.h"
#include "styled-text/Color/RKWhiteColor.h"

VORN_DEFINE_CLASS(RKHSVAColor, HVColor)

RKHSVAColor::RKHSVAColor(RKHSV hsva)
    : _hsva{HVColorClampComponent(hsva.h), HVColorClampComponent(hsva.s), HVColorClampComponent(hsva.v),
            HVColorClampComponent(hsva.a)} {
    // Called in the constructor body, when _hsva is set and virtual calls already reach this
    // class; from the base constructor, toColor() would not.
    keepPlatformColor();
}

Ref<HVColor> RKHSVAColor::colorUsingColorSpace(HVColorSpace space) {
    switch (space) {
    case HVColorSpaceRGB:
        return make<RKRGBAColor>(RKHSVToRGB(_hsva));
    case HVColorSpaceWhite:
        return make<RKWhiteColor>(whiteComponent(), _hsva.a);
    case HVColorSpaceHSV:
        return this;
    }
    // Reached only for a space code outside the three cases, since each case returns.
    KZRaiseAbstract(this, "colorUsingColorSpace:");
}

Ref<HVColor> RKHSVAColor::colorWithAlphaComponent(float alpha) {
    return make<RKHSVAColor>(RKHSV{_hsva.h, _hsva.s, _hsva.v, alpha});
}

float RKHSVAColor::whiteComponent() const {
    const HVLinearRGBA rgba = RKHSVToRGB(_hsva);
    return HVColorLuma(rgba.r, rgba.g, rgba.b);
}

// The cast is unchecked, so the caller must have established that other is an RKHSVAColor.
bool RKHSVAColor::isEqualToColorInSameColorSpace(HVColor* other) const {
    return std::memcmp(&_hsva, &static_cast<RKHSVAColor*>(other)->_hsva, sizeof _hsva) == 0;
}

// Uses the same bits as the equality above, so equal colours hash alike, not-a-numbers included.
NSUInteger RKHSVAColor::hash() {
    return std::bit_cast<uint32_t>(_hsva.h) ^ std::bit_cast<uint32_t>(_hsva.s) ^ std::bit_cast<uint32_t>(_hsva.v) ^
           std::bit_cast<uint32_t>(_hsva.a);
}

Ref<UIColor> RKHSVAColor::toColor() const {
    const HVLinearRGBA rgba = RKHSVToRGB(_hsva);
    return UIColor::colorWithRed_green_blue_alpha(rgba.r, rgba.g, rgba.b, rgba.a);
}

Ref<NSString> RKHSVAColor::shortDescription() {
    return NSString::stringWithFormat(NS("<HSVA: %f %f %f %f>"), double(_hsva.h), double(_hsva.s), double(_hsva.v),
                                      double(_hsva.a));
}
