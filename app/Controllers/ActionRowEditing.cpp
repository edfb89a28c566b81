/*
 * Picks the editor that a task row opens, the project editor or the shared action editor, and
 * compares tasks with what the current item editor holds.
 */
#include "app/Controllers/ActionRowEditing.h"

#include "app/Classes/Editors/Action/ActionEditor.h"
#include "app/Classes/Editors/Project/ProjectEditor.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMTask.h"

bool ActionRowEditing::isItemEditorShown() { return ItemEditor::currentItemEditor() != nullptr; }

bool ActionRowEditing::itemEditorShowsTask(TQMTask* task) {
    ItemEditor* editor = ItemEditor::currentItemEditor();
    // A project's root task also matches when the editor holds the project; a null task or no
    // editor gives false.
    return editor && task && (editor->content() == task || (task->projectInfo() && editor->content() == task->projectInfo()));
}

// A project's root task opens the project editor, which the editor on screen keeps.
void ActionRowEditing::presentEditorForTask(TQMTask* task) {
    if (TQMProjectInfo* project = task ? task->projectInfo() : nullptr) {
        ProjectEditor::projectEditorWithProject(project)->presentEditorAnimated(true);
        return;
    }
    ActionEditor* editor = ActionEditor::sharedActionEditor();
    // The shared editor is reused, so it takes the new task before appearing.
    editor->setAction(task);
    editor->presentEditorAnimated(true);
}
