#pragma once
// The base of the action editor's tabs: the editor's action and mode, read from the editor, and
// actionChanged, which the editor sends every tab whenever its action changes and each tab sends
// itself after its own edits.
#include "app/Classes/Editors/ItemEditorTab.h"

class ActionEditor;
class TQMTask;

class ActionEditorTab : public ItemEditorTab {
    VORN_DECLARE_CLASS(ActionEditorTab)
public:
    ActionEditor* actionEditor() const;
    NSObject* action() const;
    TQMTask* liveAction() const;
    bool isDatabaseStillLoading() const;
    bool isEditingNewAction() const;

    virtual void actionChanged() {}
};
