/*
 * Turns the swatch slice's per-object calls into YJIColorInspection calls on the inspected object,
 * passing the slice itself along. An object without that interface reads as having no colour and
 * ignores a new one.
 */
#include "ui-library/iPad/Inspectors/YJIColorInspectorSlice.h"

#include "styled-text/Text/YJIInspection.h"

VORN_DEFINE_CLASS(YJIColorInspectorSlice, YJIColorSwatchPickerInspectorSlice)

bool YJIColorInspectorSlice::isAppropriateForInspectedObject(NSObject* object) {
    return YJIShouldBeInspectedByInspectorSlice<YJIColorInspection>(object, this);
}

Ref<HVColor> YJIColorInspectorSlice::colorForObject(NSObject* object) {
    auto* inspection = dynamic_cast<YJIColorInspection*>(object);
    return inspection ? inspection->colorForInspectorSlice(this) : nullptr;
}

void YJIColorInspectorSlice::setColor_forObject(HVColor* color, NSObject* object) {
    if (auto* inspection = dynamic_cast<YJIColorInspection*>(object))
        inspection->setColor_fromInspectorSlice(color, this);
}

void YJIColorInspectorSlice::loadColorSwatchesForObject(NSObject* object) {
    auto* inspection = dynamic_cast<YJIColorInspection*>(object);
    // Without a swatch picker there is nothing to give the key to, so the call has no effect.
    if (!inspection || !swatchPicker())
        return;
    swatchPicker()->setPalettePreferenceKey(inspection->preferenceKeyForInspectorSlice(this));
}
