#pragma once
// The editor of a new inbox action, as the shell opens it: the item editor's panel.
#include "app/Classes/ItemEditor.h"

class ActionEditor : public ItemEditor {
    VORN_DECLARE_CLASS(ActionEditor)
};
