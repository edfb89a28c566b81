#pragma once
// The action editor's Note and Attachments tabs, each an empty page of its own interface
// file until its fields are built.
#include "app/Classes/Editors/Action/ActionEditorTab.h"

class ActionEditorNoteTab : public ActionEditorTab {
    VORN_DECLARE_CLASS(ActionEditorNoteTab)
};

class ActionEditorAttachmentsTab : public ActionEditorTab {
    VORN_DECLARE_CLASS(ActionEditorAttachmentsTab)
};
