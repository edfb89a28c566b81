#pragma once
// The project editor's Info tab: the action info tab's context, flag and move rows, with the
// project's type (Sequential, Parallel or Single Actions) and status (Active, On Hold,
// Completed or Dropped) chosen in popovers, and a move button that opens the folder move picker,
// from which the project can also become an action again (which closes the editor).
#include "app/Classes/Editors/Action/ActionEditorInfoTab.h"
#include "app/Classes/Editors/FolderReorganizeController.h"

class ProjectEditor;
class TQMProjectInfo;

inline constexpr NSString* ProjectEditorInfoTabNibName = NS("ProjectEditorInfoTab");

class ProjectEditorInfoTab : public ActionEditorInfoTab, public FolderReorganizeControllerDelegate {
    VORN_DECLARE_CLASS(ProjectEditorInfoTab)
public:
    enum ProjectType : NSInteger { Sequential = 0, Parallel = 1, SingleActions = 2 };

    ProjectEditorInfoTab() = default;
    ~ProjectEditorInfoTab() override;

    // Outlets.
    LabeledValueButton* projectTypeButton() const { return _projectTypeButton.get(); }
    void setProjectTypeButton(LabeledValueButton* button) { _projectTypeButton = button; }
    LabeledValueButton* projectStatusButton() const { return _projectStatusButton.get(); }
    void setProjectStatusButton(LabeledValueButton* button) { _projectStatusButton = button; }

    UIPopoverController* projectTypePopover() const { return _projectTypePopover.get(); }
    UIPopoverController* projectStatusPopover() const { return _projectStatusPopover.get(); }
    UIPopoverController* projectMovePopover() const { return _projectMovePopover.get(); }
    TQMProjectInfo* project() const;
    ProjectEditor* projectEditor() const;

    ProjectType currentProjectType() const;
    Ref<NSString> currentProjectTypeString() const;
    Ref<UIImage> currentProjectTypeImage() const;
    // Any status but the four reads "Active", without an image; none without a project.
    Ref<NSString> currentProjectStatusString() const;
    Ref<UIImage> currentProjectStatusImage() const;

    void setup() override;
    void actionChanged() override;
    // The interface file's layout stays as it is.
    void layoutTab() override {}

    void showProjectTypePopover(NSObject* sender);
    void showProjectStatusPopover(NSObject* sender);
    void showMovePopover(NSObject* sender) override;
    void changeProjectType(NSObject* picker);
    void changeProjectStatus(NSObject* picker);
    void hideNonmodalPopovers(NSInteger reason) override;
    void popoverControllerDidDismissPopover(UIPopoverController* popover) override;

    void folderReorganizeController_didMoveObjectToFolder(FolderReorganizeController* picker,
                                                          TQMFolder* folder) override;
    void folderReorganizeControllerWillConvertObjectToAction(FolderReorganizeController* picker) override;
    void folderReorganizeController_didConvertObjectToAction(FolderReorganizeController* picker,
                                                             TQMTask* task) override;

private:
    Ref<LabeledValueButton> _projectTypeButton;
    Ref<LabeledValueButton> _projectStatusButton;
    Ref<UIPopoverController> _projectTypePopover;
    Ref<UIPopoverController> _projectStatusPopover;
    Ref<UIPopoverController> _projectMovePopover;
};
