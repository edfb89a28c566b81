#pragma once
// A colour of a space that no class of the library has (the space code is the test's), opaque
// black as a platform colour, converting to the RGB colour 0.25 0.5 0.75 at half opacity as a
// foreign colour would; every other component is 0.
#include "styled-text/Color/HVColor.h"

namespace vorn_test {

class OtherSpaceColor : public HVColor {
public:
    explicit OtherSpaceColor(int32_t space) : _space(space) { keepPlatformColor(); }
    HVColorSpace colorSpace() const override { return static_cast<HVColorSpace>(_space); }
    Ref<HVColor> colorUsingColorSpace(HVColorSpace) override {
        return HVColor::colorWithRed_green_blue_alpha(0.25f, 0.5f, 0.75f, 0.5f);
    }
    Ref<HVColor> colorWithAlphaComponent(float) override { return this; }
    float whiteComponent() const override { return 0; }
    float redComponent() const override { return 0; }
    float greenComponent() const override { return 0; }
    float blueComponent() const override { return 0; }
    float hueComponent() const override { return 0; }
    float saturationComponent() const override { return 0; }
    float brightnessComponent() const override { return 0; }
    float alphaComponent() const override { return 0.5f; }
    HVLinearRGBA toRGBA() const override { return {}; }
    RKHSV toHSV() const override { return {}; }
    bool isEqualToColorInSameColorSpace(HVColor*) const override { return true; }
    Ref<UIColor> toColor() const override { return UIColor::blackColor(); }

private:
    int32_t _space;
};

}  // namespace vorn_test
