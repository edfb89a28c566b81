#pragma once
// A colour slice showing a row of recent colours and a navigation swatch that opens the colour
// pane. The first new colour picked after opening the pane goes in front of the recent colours;
// each later one of the same visit replaces it.
#include "ui-library/iPad/Inspectors/YJIAbstractColorInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIColorSwatchPicker.h"

class YJIColorSwatchPickerInspectorSlice : public YJIAbstractColorInspectorSlice {
    VORN_DECLARE_CLASS(YJIColorSwatchPickerInspectorSlice)
public:
    using YJIAbstractColorInspectorSlice::YJIAbstractColorInspectorSlice;

    // Made with the view.
    YJIColorSwatchPicker* swatchPicker() const { return _swatchPicker; }
    bool hasAddedColorSinceShowingDetail() const { return _hasAddedColorSinceShowingDetail; }
    // Points the swatch picker at the object's recent colours.
    virtual void loadColorSwatchesForObject(NSObject* object);

    void loadView() override;
    void viewDidUnload() override;
    void showDetails(NSObject* sender) override;
    void changeColor(NSObject* sender) override;
    void updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) override;

private:
    Ref<YJIColorSwatchPicker> _swatchPicker;
    bool _hasAddedColorSinceShowingDetail = false;
};
