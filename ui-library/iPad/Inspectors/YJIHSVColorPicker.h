#pragma once
// Sliders for hue, saturation, brightness and opacity; the hue track is shaded by function.
#include "ui-library/iPad/Inspectors/YJIComponentColorPicker.h"

class YJIHSVColorPicker : public YJIComponentColorPicker {
    VORN_DECLARE_CLASS(YJIHSVColorPicker)
public:
    using YJIComponentColorPicker::YJIComponentColorPicker;
    NSString* identifier() const override { return NS("hsv"); }
    HVColorSpace colorSpace() const override { return HVColorSpaceHSV; }
    Ref<NSArray> makeComponentSliders() override;
    void extractComponents_fromColor(float* components, HVColor* color) override;
    Ref<HVColor> makeColorWithComponents(const float* components) override;
    YJIRGBAComponentConverter rgbaComponentConverter() const override;
};
