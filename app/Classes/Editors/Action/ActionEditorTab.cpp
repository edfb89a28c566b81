/*
 * Answers a tab's questions about the action and the editing mode by asking the editor on each
 * call. Nothing is cached, so a changed action shows at once; without an ActionEditor the answers
 * are null or false.
 */
#include "app/Classes/Editors/Action/ActionEditorTab.h"

#include "app/Classes/Editors/Action/ActionEditor.h"

VORN_DEFINE_CLASS(ActionEditorTab, ItemEditorTab)

ActionEditor* ActionEditorTab::actionEditor() const { return cast<ActionEditor>(itemEditor()); }

NSObject* ActionEditorTab::action() const { return actionEditor() ? actionEditor()->action() : nullptr; }

TQMTask* ActionEditorTab::liveAction() const { return actionEditor() ? actionEditor()->liveAction() : nullptr; }

bool ActionEditorTab::isDatabaseStillLoading() const {
    return actionEditor() && actionEditor()->isDatabaseStillLoading();
}

bool ActionEditorTab::isEditingNewAction() const { return actionEditor() && actionEditor()->isEditingNewAction(); }
