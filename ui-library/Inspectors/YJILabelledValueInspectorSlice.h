#pragma once
// A slice whose view is one well with the slice's label and the value its appropriate objects
// share, read anew at every update. Subclasses say which objects they take, their label and the
// text of each object's value.
#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIInspectorTextWell.h"

class YJILabelledValueInspectorSlice : public YJIInspectorSlice {
    VORN_DECLARE_CLASS(YJILabelledValueInspectorSlice)
public:
    using YJIInspectorSlice::YJIInspectorSlice;

    virtual Ref<NSString> valueLabel();
    virtual Ref<NSString> valueTextForObject(NSObject* object);

    void loadView() override;
    void viewDidUnload() override;
    void updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) override;
    YJIInspectorTextWell* valueWell() const { return _valueWell; }

private:
    Ref<YJIInspectorTextWell> _valueWell;
};
