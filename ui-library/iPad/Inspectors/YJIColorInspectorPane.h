#pragma once
// The colour pane: a colour-type segmented control over the picker of the chosen type (none,
// palette, HSV, RGB, gray). As it comes on screen it shows the picker that renders the selection
// most faithfully; every "changeColor:" it receives goes on to the slice that opened it.
#include "platform/Foundation/NSNotificationCenter.h"
#include "ui-library/iPad/Inspectors/YJIColorInspectorPaneParentSlice.h"
#include "ui-library/iPad/Inspectors/YJIColorPicker.h"
#include "ui-library/iPad/Inspectors/YJIInspectorPane.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSegmentedControl.h"

// Posted with the pane while on screen when its colour type changes.
inline constexpr NSString* YJIColorTypeChangeNotification = NS("YJIColorTypeChangeNotification");

class YJIColorInspectorPane : public YJISingleViewInspectorPane {
    VORN_DECLARE_CLASS(YJIColorInspectorPane)
public:
    static constexpr NSTimeInterval SwitchDuration = 0.2;
    // Between the control's bottom and the picker's top.
    static constexpr CGFloat PickerGap = 8;

    // Makes the five pickers; they, the control and the divider are the pane's outlets.
    YJIColorInspectorPane();
    ~YJIColorInspectorPane() override;

    YJIColorInspectorPaneParentSlice* colorParentSlice() const;

    YJIInspectorSegmentedControl* colorTypeSegmentedControl() const { return _colorTypeSegmentedControl; }
    void setColorTypeSegmentedControl(YJIInspectorSegmentedControl* control) { _colorTypeSegmentedControl = control; }
    UIView* shadowDivider() const { return _shadowDivider; }
    void setShadowDivider(UIView* view) { _shadowDivider = view; }
    YJIColorPicker* noneColorPicker() const { return _noneColorPicker; }
    void setNoneColorPicker(YJIColorPicker* picker) { _noneColorPicker = picker; }
    YJIColorPicker* paletteColorPicker() const { return _paletteColorPicker; }
    void setPaletteColorPicker(YJIColorPicker* picker) { _paletteColorPicker = picker; }
    YJIColorPicker* hsvColorPicker() const { return _hsvColorPicker; }
    void setHsvColorPicker(YJIColorPicker* picker) { _hsvColorPicker = picker; }
    YJIColorPicker* rgbColorPicker() const { return _rgbColorPicker; }
    void setRgbColorPicker(YJIColorPicker* picker) { _rgbColorPicker = picker; }
    YJIColorPicker* grayColorPicker() const { return _grayColorPicker; }
    void setGrayColorPicker(YJIColorPicker* picker) { _grayColorPicker = picker; }

    YJIColorPicker* currentColorPicker() const { return _currentColorPicker; }
    // NSNotFound for none.
    NSUInteger colorTypeIndex() const { return _colorTypeIndex; }
    bool disableAutoPickingPanes() const { return _disableAutoPickingPanes; }
    void setDisableAutoPickingPanes(bool disable) { _disableAutoPickingPanes = disable; }
    // The identifier of the picker at the colour type index, null when there is none.
    Ref<NSString> selectedColorPickerIdentifier() const;
    // Searches the segments from the last; an unknown identifier changes nothing.
    void setSelectedColorPickerIdentifier(NSString* identifier);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) override;
    void changeColor(NSObject* sender);
    void colorTypeSegmentedControlSelectionChanged(NSObject* sender);

private:
    // The pickers of the segments in order: those of the control once it has them, else the ones
    // it will get.
    std::vector<YJIColorPicker*> segmentPickers() const;
    YJIInspectorSelectionValue* parentSelectionValue() const;
    void setSelectedColorTypeIndex(NSUInteger index);

    Ref<YJIInspectorSegmentedControl> _colorTypeSegmentedControl;
    Ref<UIView> _shadowDivider;
    Ref<YJIColorPicker> _noneColorPicker;
    Ref<YJIColorPicker> _paletteColorPicker;
    Ref<YJIColorPicker> _hsvColorPicker;
    Ref<YJIColorPicker> _rgbColorPicker;
    Ref<YJIColorPicker> _grayColorPicker;
    Ref<YJIColorPicker> _currentColorPicker;
    NSUInteger _colorTypeIndex = 0;
    bool _disableAutoPickingPanes = false;
};
