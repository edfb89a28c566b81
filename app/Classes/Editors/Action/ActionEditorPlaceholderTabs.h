#pragma once
// The action editor's Dates tab, an empty page of its own interface
// file until its fields are built.
#include "app/Classes/Editors/Action/ActionEditorTab.h"

class ActionEditorDateTab : public ActionEditorTab {
    VORN_DECLARE_CLASS(ActionEditorDateTab)
};
