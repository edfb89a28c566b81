/*
 * Turns a colour into hue, saturation, brightness and alpha, and back, for four sliders. All four
 * methods use that order of slots.
 */
#include "ui-library/iPad/Inspectors/YJIHSVColorPicker.h"

VORN_DEFINE_CLASS(YJIHSVColorPicker, YJIComponentColorPicker)

Ref<NSArray> YJIHSVColorPicker::makeComponentSliders() {
    Ref<YJIColorComponentSlider> hue = makeSlider(NS("<hue title+value>"), NS("Hue: %d\u00b0"), 360);
    // Both ends of the hue track are red, so a plain blend between the end colours would show none
    // of the hues between.
    hue->setNeedsShading(true);
    return NSArray::arrayWithObjects({hue, makeSlider(NS("<saturation title+value>"), NS("Saturation: %d%%"), 100),
                                      makeSlider(NS("<brightness title+value>"), NS("Brightness: %d%%"), 100),
                                      makeOpacitySlider()});
}

void YJIHSVColorPicker::extractComponents_fromColor(float* components, HVColor* color) {
    // No colour gives zero in every slot, which is transparent black.
    const RKHSV hsv = color ? color->toHSV() : RKHSV{0, 0, 0, 0};
    components[0] = hsv.h;
    components[1] = hsv.s;
    components[2] = hsv.v;
    components[3] = hsv.a;
}

Ref<HVColor> YJIHSVColorPicker::makeColorWithComponents(const float* components) {
    return HVColor::colorWithHue_saturation_brightness_alpha(components[0], components[1], components[2],
                                                             components[3]);
}

YJIRGBAComponentConverter YJIHSVColorPicker::rgbaComponentConverter() const {
    return [](const float* c) { return RKHSVToRGB(RKHSV{c[0], c[1], c[2], c[3]}); };
}
