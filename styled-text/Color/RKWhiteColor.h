/*
 * Answers the component questions of a grey directly from its two stored floats: the level serves
 * as white, red, green, blue and brightness, and hue and saturation are constants.
 */
#pragma once
// A grey of white and alpha (colour space 1).
#include "styled-text/Color/HVColor.h"

class RKWhiteColor : public HVColor {
    VORN_DECLARE_CLASS(RKWhiteColor)
public:
    // The components are clamped.
    RKWhiteColor(float white, float alpha);

    HVColorSpace colorSpace() const override { return HVColorSpaceWhite; }
    Ref<HVColor> colorUsingColorSpace(HVColorSpace space) override;
    Ref<HVColor> colorWithAlphaComponent(float alpha) override;
    float whiteComponent() const override { return _white; }
    float redComponent() const override { return _white; }
    float greenComponent() const override { return _white; }
    float blueComponent() const override { return _white; }
    // A grey has no hue; 0 is also what RKRGBToHSV gives for three equal components, so a
    // converted colour agrees.
    float hueComponent() const override { return 0; }
    float saturationComponent() const override { return 0; }
    float brightnessComponent() const override { return _white; }
    float alphaComponent() const override { return _alpha; }
    HVLinearRGBA toRGBA() const override { return HVLinearRGBA{_white, _white, _white, _alpha}; }
    // Built without going through RGB, with the level as the value: white 0.25 at alpha 0.5 gives
    // 0 0 0.25 0.5.
    RKHSV toHSV() const override { return RKHSV{0, 0, _white, _alpha}; }
    // White and alpha equal as floats.
    bool isEqualToColorInSameColorSpace(HVColor* other) const override;
    NSUInteger hash() override;
    Ref<UIColor> toColor() const override;
    // "<WHITE: %f %f>".
    Ref<NSString> shortDescription() override;

private:
    float _white;
    float _alpha;
};
