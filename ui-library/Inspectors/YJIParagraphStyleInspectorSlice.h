#pragma once
// The text inspector's paragraph slice, for objects that answer the paragraph inspection
// protocol: it shows the alignment the objects share and sets one on all of them.
#include "ui-library/Inspectors/YJILabelledValueInspectorSlice.h"

class YJIParagraphStyleInspectorSlice : public YJILabelledValueInspectorSlice {
    VORN_DECLARE_CLASS(YJIParagraphStyleInspectorSlice)
public:
    using YJILabelledValueInspectorSlice::YJILabelledValueInspectorSlice;

    bool isAppropriateForInspectedObject(NSObject* object) override;
    Ref<NSString> valueLabel() override { return NS("Alignment"); }
    Ref<NSString> valueTextForObject(NSObject* object) override;

    // A CoreText alignment; the rest of each paragraph style stays.
    void setAlignment(uint32_t alignment);
};
