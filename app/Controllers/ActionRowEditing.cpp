#include "app/Controllers/ActionRowEditing.h"

#include "app/Classes/ActionEditor.h"
#include "platform/Foundation/NSString.h"
#include "model/TQMTask.h"
#include "platform/UIKit/UITextField.h"

// The item editor of this tree is a panel with a name field: it shows the task's name and keeps
// no task of its own.

bool ActionRowEditing::isItemEditorShown() { return ItemEditor::currentItemEditor() != nullptr; }

bool ActionRowEditing::itemEditorShowsTask(TQMTask*) { return false; }

void ActionRowEditing::presentEditorForTask(TQMTask* task) {
    Ref<ActionEditor> editor = make<ActionEditor>();
    editor->view();
    editor->nameField()->setText(cast<NSString>(task->valueForKey(NS("name"))).get());
    editor->presentEditorAnimated(true);
}
