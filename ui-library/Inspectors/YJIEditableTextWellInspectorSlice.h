#pragma once
// An action slice whose text well the user edits; it may stand for an untitled value, whose
// text is left to the user until an edit.
#include "ui-library/Inspectors/YJIActionInspectorSlice.h"

class YJIEditableTextWellInspectorSlice : public YJIActionInspectorSlice {
    VORN_DECLARE_CLASS(YJIEditableTextWellInspectorSlice)
public:
    using YJIActionInspectorSlice::YJIActionInspectorSlice;

    bool isUntitled() const { return _untitled; }
    void setIsUntitled(bool untitled) { _untitled = untitled; }

private:
    bool _untitled = false;
};
