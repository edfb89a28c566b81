#pragma once
// Tests of the colour pickers and slices: colours by their components, a colour's RGBA text (or
// "none"), and a receiver of "changeColor:" that notes what each sender reported.
#include <string>
#include <vector>

#include "platform/Foundation/MessageSend.h"
#include "styled-text/Color/HVColor.h"
#include "ui-library/iPad/Inspectors/YJIColorValue.h"
#include "ui-library/iPad/Inspectors/YJIComponentColorPicker.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSelectionValue.h"

namespace color_test {

inline Ref<HVColor> rgbColor(float r, float g, float b, float a = 1) {
    return HVColor::colorWithRed_green_blue_alpha(r, g, b, a);
}

inline std::string describe(HVColor* color) {
    return color ? color->rgbaString()->UTF8String() : "none";
}

inline YJIColorComponentSlider* sliderOf(YJIComponentColorPicker* picker, NSUInteger index) {
    return cast<YJIColorComponentSlider>(picker->componentSliders()->objectAtIndex(index));
}

inline Ref<YJIInspectorSelectionValue> selectionOf(HVColor* color) {
    return YJIInspectorSelectionValue::selectionValueWithValue(color);
}

// One report: the colour and "~" for a continuous change, "=" for a final one. Answers
// "changeColor:" (registered with the colour picker tests).
class ColorChangeRecorder : public NSObject {
    VORN_DECLARE_CLASS(ColorChangeRecorder)
public:
    std::vector<std::string> changes;
    std::vector<NSObject*> senders;
    void changeColor(NSObject* sender) {
        auto* value = dynamic_cast<YJIColorValue*>(sender);
        changes.push_back((value && value->isContinuousColorChange() ? "~" : "=") +
                          describe(value ? value->color() : nullptr));
        senders.push_back(sender);
    }
};

}  // namespace color_test
