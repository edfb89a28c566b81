#pragma once
// A picker of sliders, one per component of a colour space, the last always opacity. Each slider's
// track shows what the colour would become along that component, and moving a slider makes the
// colour with that component changed and reports it; while a slider is dragged the change is
// continuous.
#include <vector>

#include "styled-text/Color/HVColor.h"
#include "ui-library/iPad/Inspectors/YJIColorComponentSlider.h"
#include "ui-library/iPad/Inspectors/YJIColorPicker.h"
#include "ui-library/iPad/Inspectors/YJIColorValue.h"

// Red, green, blue and alpha for the components of a picker's sliders, in slider order.
using YJIRGBAComponentConverter = HVLinearRGBA (*)(const float* components);

class YJIComponentColorPicker : public YJIColorPicker, public YJIColorValue {
    VORN_DECLARE_CLASS(YJIComponentColorPicker)
public:
    using YJIColorPicker::YJIColorPicker;

    // What each kind of picker supplies.
    virtual HVColorSpace colorSpace() const;
    virtual Ref<NSArray> makeComponentSliders();
    // One float per slider; the colour may be null.
    virtual void extractComponents_fromColor(float* components, HVColor* color);
    virtual Ref<HVColor> makeColorWithComponents(const float* components);
    virtual YJIRGBAComponentConverter rgbaComponentConverter() const;

    NSArray* componentSliders() const { return _componentSliders; }

    HVColor* color() const override { return selectionColor(); }
    bool isContinuousColorChange() const override;

    NSUInteger fidelityForSelectionValue(YJIInspectorSelectionValue* value) override;
    void setSelectionValue(YJIInspectorSelectionValue* value) override;
    void loadView() override;
    void viewDidUnload() override;

    void _componentSliderValueChanged(NSObject* sender);

protected:
    // A slider of the range whose label format is the "YJIInspectors" text for the key.
    static Ref<YJIColorComponentSlider> makeSlider(NSString* formatKey, NSString* defaultFormat, float range);
    // The opacity slider that ends every picker's list.
    static Ref<YJIColorComponentSlider> makeOpacitySlider();

private:
    YJIColorComponentSlider* sliderAt(size_t index) const;
    size_t sliderCount() const;
    void updateSliderValuesFromColor();

    Ref<NSArray> _componentSliders;
};
