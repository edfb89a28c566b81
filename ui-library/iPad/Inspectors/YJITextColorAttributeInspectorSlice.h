#pragma once
// The colour well for one colour attribute (its values CGColors) of the editor's text spans.
#include "ui-library/iPad/Inspectors/YJIColorAttributeInspectorSlice.h"

class YJITextColorAttributeInspectorSlice : public YJIColorAttributeInspectorSlice {
    VORN_DECLARE_CLASS(YJITextColorAttributeInspectorSlice)
public:
    using YJIColorAttributeInspectorSlice::YJIColorAttributeInspectorSlice;
    void initWithLabel_attributeName(NSString* label, NSString* attributeName);

    NSString* attributeName() const { return _attributeName; }

    bool isAppropriateForInspectedObject(NSObject* object) override;
    Ref<HVColor> colorForObject(NSObject* object) override;
    // No colour removes the attribute from the span.
    void setColor_forObject(HVColor* color, NSObject* object) override;

private:
    Ref<NSString> _attributeName;
};
