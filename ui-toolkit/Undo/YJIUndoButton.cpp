/*
 * Titles the toolbar button with the localized word "Undo" for its normal state.
 */
#include "ui-toolkit/Undo/YJIUndoButton.h"

#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJIUndoButton, YJIToolbarButton)

YJIUndoButton::YJIUndoButton(CGRect frame) : YJIToolbarButton(frame) {
    setTitle_forState(YJILocalizedString(NS("Undo")).get(), UIControlStateNormal);
}
