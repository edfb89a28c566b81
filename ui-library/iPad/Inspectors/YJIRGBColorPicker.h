/*
 * Declares the RGB variant of the component colour picker. The overrides depend on each other:
 * sliders, extraction, colour making and the converter must agree on four components in one order,
 * with opacity at index 3.
 */
#pragma once
// Sliders for red, green, blue and opacity, each from 0 to 255 but opacity.
#include "ui-library/iPad/Inspectors/YJIComponentColorPicker.h"

class YJIRGBColorPicker : public YJIComponentColorPicker {
    VORN_DECLARE_CLASS(YJIRGBColorPicker)
public:
    using YJIComponentColorPicker::YJIComponentColorPicker;
    NSString* identifier() const override { return NS("rgb"); }
    HVColorSpace colorSpace() const override { return HVColorSpaceRGB; }
    Ref<NSArray> makeComponentSliders() override;
    void extractComponents_fromColor(float* components, HVColor* color) override;
    Ref<HVColor> makeColorWithComponents(const float* components) override;
    YJIRGBAComponentConverter rgbaComponentConverter() const override;
};
