#pragma once
// The item editor as a task row sees it: whether one is on screen, whether it shows a given task,
// and opening the editor of a task. Kept apart so that the rows follow the editors as they grow.
class TQMTask;

namespace ActionRowEditing {

bool isItemEditorShown();
bool itemEditorShowsTask(TQMTask* task);
// Opens the task's editor, animated.
void presentEditorForTask(TQMTask* task);

}  // namespace ActionRowEditing
