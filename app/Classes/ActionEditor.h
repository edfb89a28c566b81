#pragma once
// The editor of a new inbox action, as the shell opens it: the item editor's panel.
#include "app/Classes/ItemEditor.h"

class TQMTask;

class ActionEditor : public ItemEditor {
    VORN_DECLARE_CLASS(ActionEditor)
public:
    // An editor of the new inbox action, which it keeps.
    static Ref<ActionEditor> actionEditorForNewInboxTask(TQMTask* action);
    TQMTask* action() const { return _action.get(); }

private:
    Ref<TQMTask> _action;
};
