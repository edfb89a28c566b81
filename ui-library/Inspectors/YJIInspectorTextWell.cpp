/*
 * Stores a typed text and then reports it, in that order, so that an action reading the well finds
 * the new text.
 */
#include "ui-library/Inspectors/YJIInspectorTextWell.h"

VORN_DEFINE_CLASS(YJIInspectorTextWell, UIControl)

void YJIInspectorTextWell::textEdited(NSString* text) {
    // An action may drop the last other reference to the well.
    Ref<YJIInspectorTextWell> hold = this;
    setText(text);
    sendActionsForControlEvents(UIControlEventValueChanged);
}
