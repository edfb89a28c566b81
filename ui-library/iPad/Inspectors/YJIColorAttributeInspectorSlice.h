#pragma once
// A colour slice shown as a well titled with its label; tapping the well opens the colour pane.
#include "ui-library/iPad/Inspectors/YJIAbstractColorInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIColorAttributeInspectorWell.h"

class YJIColorAttributeInspectorSlice : public YJIAbstractColorInspectorSlice {
    VORN_DECLARE_CLASS(YJIColorAttributeInspectorSlice)
public:
    using YJIAbstractColorInspectorSlice::YJIAbstractColorInspectorSlice;
    void initWithLabel(NSString* label) { setTitle(label); }
    NSString* label() const { return title(); }

    // Made with the view.
    YJIColorAttributeInspectorWell* textWell() const { return _textWell; }
    void setTextWell(YJIColorAttributeInspectorWell* well) { _textWell = well; }

    void loadView() override;
    void viewDidUnload() override;
    void updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) override;

private:
    Ref<YJIColorAttributeInspectorWell> _textWell;
};
