#pragma once
// The text inspector's slice of font attributes, for objects that answer the font inspection
// protocol: it shows the underline and strikethrough the objects share and sets either on all
// of them.
#include "ui-library/Inspectors/YJILabelledValueInspectorSlice.h"

class YJIFontAttributesInspectorSlice : public YJILabelledValueInspectorSlice {
    VORN_DECLARE_CLASS(YJIFontAttributesInspectorSlice)
public:
    using YJILabelledValueInspectorSlice::YJILabelledValueInspectorSlice;

    bool isAppropriateForInspectedObject(NSObject* object) override;
    Ref<NSString> valueLabel() override { return NS("Style"); }
    Ref<NSString> valueTextForObject(NSObject* object) override;

    void setUnderlineStyle(NSInteger style);
    void setStrikethroughStyle(NSInteger style);
};
