/*
 * Offers no colour as a choice in the colour inspector pane. Selection and deselection both store
 * the new colour first and send the change second, so color() already returns the new value when
 * the change goes out.
 */
#include "ui-library/iPad/Inspectors/YJINoneColorPicker.h"

#include "platform/Foundation/NSBundle.h"
#include "ui-library/iPad/Inspectors/YJIColorInspectorPane.h"
#include "ui-library/iPad/Inspectors/YJIInspectorLook.h"

VORN_DEFINE_CLASS(YJINoneColorPicker, YJIColorPicker)

NSUInteger YJINoneColorPicker::fidelityForSelectionValue(YJIInspectorSelectionValue* value) {
    // A null selection value, or a first value that is not an HVColor, counts as no colour, which
    // this picker represents exactly.
    const bool hasColor = value && cast<HVColor>(value->firstValue());
    return hasColor ? YJIColorPickerFidelityNone : YJIColorPickerFidelityExact;
}

void YJINoneColorPicker::loadView() {
    Ref<YJIInspectorLabel> label = make<YJIInspectorLabel>(CGRectMake(0, 0, 320, 5));
    label->setText(NSBundle::mainBundle()->localizedStringForKey_value_table(NS("No color selected"), nullptr,
                                                                             NS("YJIInspectors")));
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setBackgroundColor(nullptr);
    label->setOpaque(false);
    label->setNumberOfLines(0);
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    label->sizeToFit();
    setView(label);
}

void YJINoneColorPicker::wasSelectedInColorInspectorPane(YJIColorInspectorPane* pane) {
    _selectedColor = nullptr;
    sendChangeColor(pane, this);
}

void YJINoneColorPicker::wasDeselectedInColorInspectorPane(YJIColorInspectorPane* pane) {
    YJIColorInspectorPaneParentSlice* slice = pane->colorParentSlice();
    HVColor* defaultColor = slice ? slice->defaultColor() : nullptr;
    // White is the fallback when the pane has no parent slice or the slice has no default colour.
    _selectedColor = defaultColor ? defaultColor : HVColor::whiteColor();
    sendChangeColor(pane, this);
}
