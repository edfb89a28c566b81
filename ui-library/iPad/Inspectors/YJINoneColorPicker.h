#pragma once
// The choice of no colour. Switching to it takes the colour from the objects; switching away
// from it gives them the slice's default colour, which the next picker can edit.
#include "styled-text/Color/HVColor.h"
#include "ui-library/iPad/Inspectors/YJIColorPicker.h"
#include "ui-library/iPad/Inspectors/YJIColorValue.h"

class YJINoneColorPicker : public YJIColorPicker, public YJIColorValue {
    VORN_DECLARE_CLASS(YJINoneColorPicker)
public:
    using YJIColorPicker::YJIColorPicker;

    NSString* identifier() const override { return NS("none"); }
    NSUInteger fidelityForSelectionValue(YJIInspectorSelectionValue* value) override;
    void loadView() override;
    void wasSelectedInColorInspectorPane(YJIColorInspectorPane* pane) override;
    void wasDeselectedInColorInspectorPane(YJIColorInspectorPane* pane) override;

    HVColor* selectedColor() const { return _selectedColor; }
    void setSelectedColor(HVColor* color) { _selectedColor = color; }
    HVColor* color() const override { return _selectedColor; }
    bool isContinuousColorChange() const override { return false; }

private:
    Ref<HVColor> _selectedColor;
};
