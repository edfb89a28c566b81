#pragma once
// The text inspector's font slice, for objects that answer the font inspection protocol: it
// shows the font and size the objects share and sets the size on all of them.
#include "ui-library/Inspectors/YJILabelledValueInspectorSlice.h"

class YJIFontInspectorSlice : public YJILabelledValueInspectorSlice {
    VORN_DECLARE_CLASS(YJIFontInspectorSlice)
public:
    using YJILabelledValueInspectorSlice::YJILabelledValueInspectorSlice;

    bool isAppropriateForInspectedObject(NSObject* object) override;
    Ref<NSString> valueLabel() override { return NS("Font"); }
    Ref<NSString> valueTextForObject(NSObject* object) override;

    void setFontSize(float size);
};
