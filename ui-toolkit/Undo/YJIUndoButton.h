#pragma once
// The undo item's button: a toolbar button titled "Undo" (from the string table "TarvelUI").
#include "ui-toolkit/Buttons/YJIToolbarButton.h"

class YJIUndoButton : public YJIToolbarButton {
    VORN_DECLARE_CLASS(YJIUndoButton)
public:
    explicit YJIUndoButton(CGRect frame = CGRectZero);
};
