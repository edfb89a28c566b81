#include "app/Controllers/ActionRowEditing.h"

#include "app/Classes/Editors/Action/ActionEditor.h"
#include "model/TQMTask.h"

bool ActionRowEditing::isItemEditorShown() { return ItemEditor::currentItemEditor() != nullptr; }

bool ActionRowEditing::itemEditorShowsTask(TQMTask* task) {
    ItemEditor* editor = ItemEditor::currentItemEditor();
    return editor && task && editor->content() == task;
}

void ActionRowEditing::presentEditorForTask(TQMTask* task) {
    ActionEditor* editor = ActionEditor::sharedActionEditor();
    editor->setAction(task);
    editor->presentEditorAnimated(true);
}
