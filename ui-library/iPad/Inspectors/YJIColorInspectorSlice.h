#pragma once
// The swatch slice for objects that answer YJIColorInspection: they give and take the colour and
// name the preference that keeps their kind's recent colours.
#include "ui-library/iPad/Inspectors/YJIColorSwatchPickerInspectorSlice.h"

class YJIColorInspectorSlice : public YJIColorSwatchPickerInspectorSlice {
    VORN_DECLARE_CLASS(YJIColorInspectorSlice)
public:
    using YJIColorSwatchPickerInspectorSlice::YJIColorSwatchPickerInspectorSlice;

    bool isAppropriateForInspectedObject(NSObject* object) override;
    Ref<HVColor> colorForObject(NSObject* object) override;
    void setColor_forObject(HVColor* color, NSObject* object) override;
    void loadColorSwatchesForObject(NSObject* object) override;
};
