/*
 * Supplies the RGB parts of a component colour picker: its sliders and the conversions between a
 * colour and an array of four floats. The array order is red, green, blue, opacity throughout, and
 * the sliders are listed in that same order, so a change to one method must be made in all.
 */
#include "ui-library/iPad/Inspectors/YJIRGBColorPicker.h"

VORN_DEFINE_CLASS(YJIRGBColorPicker, YJIComponentColorPicker)

Ref<NSArray> YJIRGBColorPicker::makeComponentSliders() {
    return NSArray::arrayWithObjects({makeSlider(NS("<red title+value>"), NS("Red: %d"), 255),
                                      makeSlider(NS("<green title+value>"), NS("Green: %d"), 255),
                                      makeSlider(NS("<blue title+value>"), NS("Blue: %d"), 255), makeOpacitySlider()});
}

void YJIRGBColorPicker::extractComponents_fromColor(float* components, HVColor* color) {
    // No colour gives four zeros, which is fully transparent black.
    const HVLinearRGBA rgba = color ? color->toRGBA() : HVLinearRGBA{0, 0, 0, 0};
    components[0] = rgba.r;
    components[1] = rgba.g;
    components[2] = rgba.b;
    components[3] = rgba.a;
}

Ref<HVColor> YJIRGBColorPicker::makeColorWithComponents(const float* components) {
    return HVColor::colorWithRed_green_blue_alpha(components[0], components[1], components[2], components[3]);
}

YJIRGBAComponentConverter YJIRGBColorPicker::rgbaComponentConverter() const {
    return [](const float* c) { return HVLinearRGBA{c[0], c[1], c[2], c[3]}; };
}
