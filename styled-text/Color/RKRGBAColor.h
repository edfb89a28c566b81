#pragma once
// A colour of red, green, blue and alpha (colour space 0).
#include "styled-text/Color/HVColor.h"

class RKRGBAColor : public HVColor {
    VORN_DECLARE_CLASS(RKRGBAColor)
public:
    // The components are clamped.
    explicit RKRGBAColor(HVLinearRGBA rgba);

    const HVLinearRGBA& rgba() const { return _rgba; }

    HVColorSpace colorSpace() const override { return HVColorSpaceRGB; }
    Ref<HVColor> colorUsingColorSpace(HVColorSpace space) override;
    Ref<HVColor> blendedColorWithFraction_ofColor(float fraction, HVColor* color) override;
    Ref<HVColor> colorWithAlphaComponent(float alpha) override;
    float whiteComponent() const override { return HVColorLuma(_rgba.r, _rgba.g, _rgba.b); }
    float redComponent() const override { return _rgba.r; }
    float greenComponent() const override { return _rgba.g; }
    float blueComponent() const override { return _rgba.b; }
    float hueComponent() const override { return RKRGBToHSV(_rgba).h; }
    float saturationComponent() const override { return RKRGBToHSV(_rgba).s; }
    float brightnessComponent() const override { return RKRGBToHSV(_rgba).v; }
    float alphaComponent() const override { return _rgba.a; }
    HVLinearRGBA toRGBA() const override { return _rgba; }
    RKHSV toHSV() const override { return RKRGBToHSV(_rgba); }
    // The records' bytes alike, so two not-a-numbers of the same bits are equal.
    bool isEqualToColorInSameColorSpace(HVColor* other) const override;
    NSUInteger hash() override;
    Ref<UIColor> toColor() const override;
    // "<RGBA: %f %f %f %f>".
    Ref<NSString> shortDescription() override;

private:
    HVLinearRGBA _rgba;
};
