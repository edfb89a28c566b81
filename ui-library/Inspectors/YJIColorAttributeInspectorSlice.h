#pragma once
// A colour slice titled with its label, whose colour well opens the colour pane.
#include "ui-library/Inspectors/YJIAbstractColorInspectorSlice.h"

class YJIColorAttributeInspectorSlice : public YJIAbstractColorInspectorSlice {
    VORN_DECLARE_CLASS(YJIColorAttributeInspectorSlice)
public:
    using YJIAbstractColorInspectorSlice::YJIAbstractColorInspectorSlice;
    void initWithLabel(NSString* label) { setTitle(label); }
    NSString* label() const { return title(); }
};
