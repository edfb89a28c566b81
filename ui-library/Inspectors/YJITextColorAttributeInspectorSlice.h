#pragma once
// A colour slice for one colour attribute of the editable frame's text: it reads and writes the
// attribute over each inspected span through the span's frame, as a CGColor there and an HVColor
// here. Its well shows the label and the colour the spans share.
#include "ui-library/Inspectors/YJIColorAttributeInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIInspectorTextWell.h"

class YJITextColorAttributeInspectorSlice : public YJIColorAttributeInspectorSlice {
    VORN_DECLARE_CLASS(YJITextColorAttributeInspectorSlice)
public:
    using YJIColorAttributeInspectorSlice::YJIColorAttributeInspectorSlice;
    void initWithLabel_attributeName(NSString* label, NSString* attributeName);
    NSString* attributeName() const { return _attributeName; }

    bool isAppropriateForInspectedObject(NSObject* object) override;
    Ref<HVColor> colorForObject(NSObject* object) override;
    void setColor_forObject(HVColor* color, NSObject* object) override;

    void loadView() override;
    void viewDidUnload() override;
    void updateInterfaceFromInspectedObjects(NSUInteger reason) override;
    YJIInspectorTextWell* colorWell() const { return _colorWell; }

private:
    Ref<NSString> _attributeName;
    Ref<YJIInspectorTextWell> _colorWell;
};
