/*
 * Declares a picker for the white colour space with two components. The sliders, the split of a
 * colour, its rebuilding and the RGBA conversion must use the same component order, white and then
 * opacity.
 */
#pragma once
// Sliders for white and opacity.
#include "ui-library/iPad/Inspectors/YJIComponentColorPicker.h"

class YJIGrayColorPicker : public YJIComponentColorPicker {
    VORN_DECLARE_CLASS(YJIGrayColorPicker)
public:
    using YJIComponentColorPicker::YJIComponentColorPicker;
    NSString* identifier() const override { return NS("gray"); }
    HVColorSpace colorSpace() const override { return HVColorSpaceWhite; }
    Ref<NSArray> makeComponentSliders() override;
    void extractComponents_fromColor(float* components, HVColor* color) override;
    Ref<HVColor> makeColorWithComponents(const float* components) override;
    YJIRGBAComponentConverter rgbaComponentConverter() const override;
};
