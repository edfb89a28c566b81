#pragma once
// The editor of one project: the action editor pointed at the project's task, with the
// project's own Info tab (type, status, folder) in place of the action's. Its content is the
// project; its action is the project's task, and it cannot be given an action of its own. It
// remembers its selected tab apart from the action editor.
#include "app/Classes/Editors/Action/ActionEditor.h"

class TQMProjectInfo;

inline constexpr NSString* ProjectEditorAutosaveName = NS("ProjectEditor");

class ProjectEditor : public ActionEditor {
    VORN_DECLARE_CLASS(ProjectEditor)
public:
    ProjectEditor() = default;

    static Ref<ProjectEditor> projectEditorWithProject(TQMProjectInfo* project);
    static std::span<const EditorTabSpec> projectTabSpecs();

    TQMProjectInfo* project() const;
    void setProject(TQMProjectInfo* project);
    // The project's task.
    NSObject* action() const override;
    // A programmer error: the project editor edits its project's task only.
    [[noreturn]] void setAction(NSObject* action) override;

    std::span<const EditorTabSpec> tabSpecs() const override { return projectTabSpecs(); }
    Class* editedObjectClass() const override;
    NSString* localizedConfirmDeletionButtonTitle() override;
    void viewDidLoad() override;
};
