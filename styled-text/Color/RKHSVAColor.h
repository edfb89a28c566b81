#pragma once
// A colour of hue, saturation, value and alpha (colour space 3).
#include "styled-text/Color/HVColor.h"

class RKHSVAColor : public HVColor {
    VORN_DECLARE_CLASS(RKHSVAColor)
public:
    // The components are clamped.
    explicit RKHSVAColor(RKHSV hsva);

    const RKHSV& hsva() const { return _hsva; }

    HVColorSpace colorSpace() const override { return HVColorSpaceHSV; }
    Ref<HVColor> colorUsingColorSpace(HVColorSpace space) override;
    Ref<HVColor> colorWithAlphaComponent(float alpha) override;
    float whiteComponent() const override;
    float redComponent() const override { return RKHSVToRGB(_hsva).r; }
    float greenComponent() const override { return RKHSVToRGB(_hsva).g; }
    float blueComponent() const override { return RKHSVToRGB(_hsva).b; }
    float hueComponent() const override { return _hsva.h; }
    float saturationComponent() const override { return _hsva.s; }
    float brightnessComponent() const override { return _hsva.v; }
    float alphaComponent() const override { return _hsva.a; }
    HVLinearRGBA toRGBA() const override { return RKHSVToRGB(_hsva); }
    RKHSV toHSV() const override { return _hsva; }
    // The records' bytes alike, so two not-a-numbers of the same bits are equal.
    bool isEqualToColorInSameColorSpace(HVColor* other) const override;
    NSUInteger hash() override;
    Ref<UIColor> toColor() const override;
    // "<HSVA: %f %f %f %f>".
    Ref<NSString> shortDescription() override;

private:
    RKHSV _hsva;
};
