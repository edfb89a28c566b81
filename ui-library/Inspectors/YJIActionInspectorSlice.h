#pragma once
// A slice with a title and a text well whose edits send the slice's action to the slice itself.
#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIInspectorTextWell.h"

class YJIActionInspectorSlice : public YJIInspectorSlice {
    VORN_DECLARE_CLASS(YJIActionInspectorSlice)
public:
    using YJIInspectorSlice::YJIInspectorSlice;
    void initWithTitle_action(NSString* title, SEL action);

    YJIInspectorTextWell* textWell();

private:
    Ref<YJIInspectorTextWell> _textWell;
};
