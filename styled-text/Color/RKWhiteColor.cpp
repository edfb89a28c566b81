/*
 * Holds a grey as one clamped level and an alpha. Its RGB form repeats the level three times, and
 * the HSV form is computed from that RGB form.
 */
#include "styled-text/Color/RKWhiteColor.h"

#include <bit>

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/Class.h"
#include "styled-text/Color/RKHSVAColor.h"
#include "styled-text/Color/RKRGBAColor.h"

VORN_DEFINE_CLASS(RKWhiteColor, HVColor)

RKWhiteColor::RKWhiteColor(float white, float alpha)
    : _white(HVColorClampComponent(white)), _alpha(HVColorClampComponent(alpha)) {
    keepPlatformColor();
}

Ref<HVColor> RKWhiteColor::colorUsingColorSpace(HVColorSpace space) {
    switch (space) {
    case HVColorSpaceRGB:
        return make<RKRGBAColor>(toRGBA());
    case HVColorSpaceWhite:
        return this;
    case HVColorSpaceHSV:
        return make<RKHSVAColor>(RKRGBToHSV(toRGBA()));
    }
    KZRaiseAbstract(this, "colorUsingColorSpace:");
}

Ref<HVColor> RKWhiteColor::colorWithAlphaComponent(float alpha) { return make<RKWhiteColor>(_white, alpha); }

bool RKWhiteColor::isEqualToColorInSameColorSpace(HVColor* other) const {
    auto* white = static_cast<RKWhiteColor*>(other);
    // Compares floats, so a colour with a not-a-number component is unequal even to itself.
    return white->_white == _white && white->_alpha == _alpha;
}

// Equal floats need equal bits here. The two zeros are equal with different bits, but the clamp
// stores only the positive one, so equality and hash agree.
NSUInteger RKWhiteColor::hash() { return std::bit_cast<uint32_t>(_white) ^ std::bit_cast<uint32_t>(_alpha); }

Ref<UIColor> RKWhiteColor::toColor() const { return UIColor::colorWithWhite_alpha(_white, _alpha); }

Ref<NSString> RKWhiteColor::shortDescription() {
    return NSString::stringWithFormat(NS("<WHITE: %f %f>"), double(_white), double(_alpha));
}
