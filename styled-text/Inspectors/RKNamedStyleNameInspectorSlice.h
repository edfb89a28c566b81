#pragma once
// A text field that renames the inspected named style. An empty field leaves the name alone.
#include "ui-library/iPad/Inspectors/YJIEditableTextWellInspectorSlice.h"

class RKNamedStyle;
class NSBundle;

class RKNamedStyleNameInspectorSlice : public YJIEditableTextWellInspectorSlice {
    VORN_DECLARE_CLASS(RKNamedStyleNameInspectorSlice)
public:
    RKNamedStyleNameInspectorSlice() = default;
    // The nib and bundle are not used: the slice is titled "Name" and edits send _valueChanged:.
    void initWithNibName_bundle(NSString* nibName, NSBundle* bundle);

    bool isAppropriateForInspectedObject(NSObject* object) override;
    // The first appropriate inspected object, or null.
    RKNamedStyle* inspectedNamedStyle();
    void updateInterfaceFromInspectedObjects(NSUInteger reason) override;
    void _valueChanged(NSObject* sender);
};
