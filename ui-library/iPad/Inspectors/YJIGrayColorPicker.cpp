/*
 * Splits a colour into white and opacity and builds it back. Slot 0 is white and slot 1 is opacity
 * in all four methods, so the order must change in all of them together.
 */
#include "ui-library/iPad/Inspectors/YJIGrayColorPicker.h"

VORN_DEFINE_CLASS(YJIGrayColorPicker, YJIComponentColorPicker)

Ref<NSArray> YJIGrayColorPicker::makeComponentSliders() {
    return NSArray::arrayWithObjects({makeSlider(NS("<white title+value>"), NS("White: %d%%"), 100), makeOpacitySlider()});
}

void YJIGrayColorPicker::extractComponents_fromColor(float* components, HVColor* color) {
    components[0] = color ? color->whiteComponent() : 0;
    components[1] = color ? color->alphaComponent() : 0;
}

Ref<HVColor> YJIGrayColorPicker::makeColorWithComponents(const float* components) {
    return HVColor::colorWithWhite_alpha(components[0], components[1]);
}

YJIRGBAComponentConverter YJIGrayColorPicker::rgbaComponentConverter() const {
    // White 0.5 at full opacity becomes 0.5, 0.5, 0.5, 1.
    return [](const float* c) { return HVLinearRGBA{c[0], c[0], c[0], c[1]}; };
}
