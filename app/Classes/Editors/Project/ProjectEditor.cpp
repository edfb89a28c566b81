/*
 * Turns the action editor into a project editor by keeping the project as the editor's content and
 * deriving the action from it. Inherited code that asks for the action gets the project's task, so
 * the two cannot drift apart. A project is put in through setProject, while setAction raises a
 * programmer error. The tab list is the action editor's own with its first entry replaced.
 */
#include "app/Classes/Editors/Project/ProjectEditor.h"

#include <algorithm>
#include <array>

#include "app/Classes/Editors/EditorStrings.h"
#include "app/Classes/Editors/ItemEditorNameEditField.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMTask.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UIToolbar.h"

VORN_DEFINE_CLASS(ProjectEditor, ActionEditor)

// The action editor's tabs with the project's own Info tab first.
std::span<const EditorTabSpec> ProjectEditor::projectTabSpecs() {
    static const auto specs = [] {
        // std::copy does not check the room: actionTabSpecs() may give at most four specs, and
        // fewer would leave empty entries that the returned span still covers.
        std::array<EditorTabSpec, 4> table{};
        std::span<const EditorTabSpec> actionTabs = actionTabSpecs();
        std::copy(actionTabs.begin(), actionTabs.end(), table.begin());
        table[0].className = "ProjectEditorInfoTab";
        table[0].nibName = "ProjectEditorInfoTab";
        return table;
    }();
    // The span points into the static table, so it stays valid after the call.
    return specs;
}

Ref<ProjectEditor> ProjectEditor::projectEditorWithProject(TQMProjectInfo* project) {
    Ref<ProjectEditor> editor = make<ProjectEditor>();
    editor->setProject(project);
    return editor;
}

TQMProjectInfo* ProjectEditor::project() const { return cast<TQMProjectInfo>(content()); }

void ProjectEditor::setProject(TQMProjectInfo* project) { setContent(project); }

NSObject* ProjectEditor::action() const {
    TQMProjectInfo* project = this->project();
    // Null once the project has been cleared, as happens when it is converted to an action.
    return project ? project->task() : nullptr;
}

void ProjectEditor::setAction(NSObject*) { KZRaiseUnused(this, "setAction:"); }

Class* ProjectEditor::editedObjectClass() const { return TQMProjectInfo::classObject(); }

NSString* ProjectEditor::localizedConfirmDeletionButtonTitle() {
    // leakRef hands the reference to the static pointer, so the title is looked up once and never
    // released.
    static NSString* title = EditorLocalizedString(NS("Delete Project")).leakRef();
    return title;
}

void ProjectEditor::viewDidLoad() {
    ActionEditor::viewDidLoad();
    setAutosaveName(ProjectEditorAutosaveName);
    navigationItem()->setTitle(EditorLocalizedString(NS("Project")).get());
    nameEditField()->setPlaceholder(EditorLocalizedString(NS("project name")).get());
    if (UIToolbar* toolbar = projectLeftToolbar())
        navigationItem()->setLeftBarButtonItem(UIBarButtonItem::itemWithCustomView(toolbar).get());
}
