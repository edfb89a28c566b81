#pragma once
// An action slice whose well shows the title as its label and an editable value; an edit sends
// the action. It may stand for an untitled value, whose text is left to the user until an edit.
#include "ui-library/iPad/Inspectors/YJIActionInspectorSlice.h"

class YJIEditableTextWellInspectorSlice : public YJIActionInspectorSlice {
    VORN_DECLARE_CLASS(YJIEditableTextWellInspectorSlice)
public:
    using YJIActionInspectorSlice::YJIActionInspectorSlice;

    int textWellStyle() const override { return YJIInspectorTextWellStyleLabelAndValue; }
    NSInteger textWellBackgroundType() const override { return YJIInspectorWellBackgroundTypeNormal; }
    NSUInteger textWellControlEvents() const override { return UIControlEventValueChanged; }

    bool isUntitled() const { return _untitled; }
    void setIsUntitled(bool untitled) { _untitled = untitled; }

    void viewDidLoad() override;

private:
    bool _untitled = false;
};
