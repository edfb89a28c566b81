/*
 * Sets the slice's title and routes the text well's value-changed event to an action on the slice,
 * creating the well on first use.
 */
#include "ui-library/Inspectors/YJIActionInspectorSlice.h"

VORN_DEFINE_CLASS(YJIActionInspectorSlice, YJIInspectorSlice)

void YJIActionInspectorSlice::initWithTitle_action(NSString* title, SEL action) {
    setTitle(title);
    textWell()->addTarget_action_forControlEvents(this, action, UIControlEventValueChanged);
}

YJIInspectorTextWell* YJIActionInspectorSlice::textWell() {
    if (!_textWell)
        _textWell = make<YJIInspectorTextWell>();
    return _textWell;
}
