/*
 * Shows a project's type and status on two buttons and writes new choices back to the model. A
 * button opens a picker in a popover, the picker calls a change method with itself as sender, and
 * that method writes the value, names the undo action, closes the popover and refreshes the
 * buttons through actionChanged. The three popover references are the tab's shared state:
 * presenting fills one, and closing by code or by the user empties it. The project is fetched
 * through the editor at each use, so clearing it there takes effect here at once.
 */
#include "app/Classes/Editors/Project/ProjectEditorInfoTab.h"

#include "app/Classes/Editors/EditorModelAccess.h"
#include "app/Classes/Editors/EditorStrings.h"
#include "app/Classes/Editors/OptionPickerController.h"
#include "app/Classes/Editors/Project/ProjectEditor.h"
#include "app/Classes/Editors/Project/StatusOptionPopover.h"
#include "model/NSObject+TQMExtensions.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMTask.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"

VORN_DEFINE_CLASS(ProjectEditorInfoTab, ActionEditorInfoTab)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool projectInfoTabOperationsRegistered = [] {
    // The nib and the pickers name these methods by string, so a selector renamed here must be
    // renamed there too. The registration runs as the initializer of a static.
    Class* cls = ProjectEditorInfoTab::classObject();
    registerMethod<&ProjectEditorInfoTab::showProjectTypePopover>(cls, "showProjectTypePopover:");
    registerMethod<&ProjectEditorInfoTab::showProjectStatusPopover>(cls, "showProjectStatusPopover:");
    registerMethod<&ProjectEditorInfoTab::changeProjectType>(cls, "changeProjectType:");
    return registerMethod<&ProjectEditorInfoTab::changeProjectStatus>(cls, "changeProjectStatus:");
}();
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// One picker row. The status is null for project types, which are told apart by position.
struct StatusLook {
    NSString* status;
    NSString* title;
    NSString* image;
};

// The rows of the status popover, in order. The marked row is found by the status's index in
// allowedStatuses, so this order has to agree with that list.
constexpr StatusLook StatusLooks[] = {
    {TQMStatusActive, NS("Active"), NS("Project-active.png")},
    {TQMStatusInactive, NS("On Hold"), NS("Project-inactive.png")},
    {TQMStatusDone, NS("Completed"), NS("Project-done.png")},
    {TQMStatusDropped, NS("Dropped"), NS("Project-dropped.png")},
};

// Indexed by ProjectType: 0 is Sequential, 1 Parallel and 2 SingleActions. Reordering the enum or
// the table alone would mislabel projects.
constexpr StatusLook TypeLooks[] = {
    {nullptr, NS("Sequential"), NS("Sequential.png")},
    {nullptr, NS("Parallel"), NS("Parallel.png")},
    {nullptr, NS("Single Actions"), NS("Project-singleton.png")},
};

// A missing object, or a value that does not come out as a number, counts as false.
bool boolForKey(NSObject* object, NSString* key) {
    auto* number = object ? cast<NSNumber>(object->valueForKey(key).get()) : nullptr;
    return number && number->boolValue();
}

// Null for no project, no status or a status outside the table. Callers choose their own fallback:
// the title falls back to "Active", the image to none.
const StatusLook* lookForStatus(TQMProjectInfo* project) {
    auto* status = project ? cast<NSString>(project->valueForKey(TQMStatusKey).get()) : nullptr;
    for (const StatusLook& look : StatusLooks)
        if (status && status->isEqualToString(look.status))
            return &look;
    return nullptr;
}

}  // namespace

// The popovers have this tab as their delegate, so it is detached from those still held; one that
// outlives the tab then has no destroyed delegate to call.
ProjectEditorInfoTab::~ProjectEditorInfoTab() {
    for (UIPopoverController* popover :
         {_projectTypePopover.get(), _projectStatusPopover.get(), _projectMovePopover.get()})
        if (popover)
            popover->setDelegate(nullptr);
}

ProjectEditor* ProjectEditorInfoTab::projectEditor() const { return cast<ProjectEditor>(actionEditor()); }

TQMProjectInfo* ProjectEditorInfoTab::project() const {
    ProjectEditor* editor = projectEditor();
    return editor ? editor->project() : nullptr;
}

// Sets the fixed captions only. The current values are filled in by actionChanged.
void ProjectEditorInfoTab::setup() {
    ActionEditorInfoTab::setup();
    if (_projectTypeButton)
        _projectTypeButton->setTitle_forState(EditorLocalizedString(NS("type")).get(), UIControlStateNormal);
    if (_projectStatusButton)
        _projectStatusButton->setTitle_forState(EditorLocalizedString(NS("status")).get(), UIControlStateNormal);
}

// The current values.

ProjectEditorInfoTab::ProjectType ProjectEditorInfoTab::currentProjectType() const {
    // The type is spread over two objects: the single-actions flag is on the project, the
    // sequential flag on its task. The first one wins, so a project with both set reads as
    // SingleActions. Without a project both read false and the result is Parallel, which is why
    // the title and image methods check for a project first.
    TQMProjectInfo* project = this->project();
    if (boolForKey(project, TQMContainsSingletonActionsKey))
        return SingleActions;
    return boolForKey(project ? project->task() : nullptr, TQMSequentialKey) ? Sequential : Parallel;
}

Ref<NSString> ProjectEditorInfoTab::currentProjectTypeString() const {
    return project() ? EditorLocalizedString(TypeLooks[currentProjectType()].title) : nullptr;
}

Ref<UIImage> ProjectEditorInfoTab::currentProjectTypeImage() const {
    return project() ? UIImage::imageNamed(TypeLooks[currentProjectType()].image) : nullptr;
}

Ref<NSString> ProjectEditorInfoTab::currentProjectStatusString() const {
    if (!project())
        return nullptr;
    const StatusLook* look = lookForStatus(project());
    return EditorLocalizedString(look ? look->title : NS("Active"));
}

Ref<UIImage> ProjectEditorInfoTab::currentProjectStatusImage() const {
    const StatusLook* look = lookForStatus(project());
    return look ? UIImage::imageNamed(look->image) : nullptr;
}

void ProjectEditorInfoTab::actionChanged() {
    ActionEditorInfoTab::actionChanged();
    if (_projectTypeButton) {
        // Without a project the title and image are both passed as null.
        _projectTypeButton->setValueTitle_forState(currentProjectTypeString().get(), UIControlStateNormal);
        _projectTypeButton->setValueImage_forState(currentProjectTypeImage().get(), UIControlStateNormal);
    }
    if (_projectStatusButton) {
        _projectStatusButton->setValueTitle_forState(currentProjectStatusString().get(), UIControlStateNormal);
        _projectStatusButton->setValueImage_forState(currentProjectStatusImage().get(), UIControlStateNormal);
    }
}

// Pickers.

void ProjectEditorInfoTab::showProjectTypePopover(NSObject* sender) {
    auto* from = cast<UIView>(sender);
    // The options carry no value, so changeProjectType works from the row's position. A sender
    // that is not a view leaves the type button as the anchor.
    _projectTypePopover = EditorPresentStatusOptions({{TypeLooks[0].title, TypeLooks[0].image, nullptr},
                                                      {TypeLooks[1].title, TypeLooks[1].image, nullptr},
                                                      {TypeLooks[2].title, TypeLooks[2].image, nullptr}},
                                                     currentProjectType(), this, "changeProjectType:", this,
                                                     from ? from : _projectTypeButton.get());
}

void ProjectEditorInfoTab::showProjectStatusPopover(NSObject* sender) {
    TQMProjectInfo* project = this->project();
    auto* status = project ? cast<NSString>(project->valueForKey(TQMStatusKey).get()) : nullptr;
    // A status missing from the allowed list gives NSNotFound, as does having no status; the
    // popover then opens with no row marked.
    const NSInteger selected =
        status ? static_cast<NSInteger>(allowedStatuses(TQMProjectInfo::classObject())->indexOfObject(status))
               : NSNotFound;
    auto* from = cast<UIView>(sender);
    _projectStatusPopover = EditorPresentStatusOptions(
        {{StatusLooks[0].title, StatusLooks[0].image, StatusLooks[0].status},
         {StatusLooks[1].title, StatusLooks[1].image, StatusLooks[1].status},
         {StatusLooks[2].title, StatusLooks[2].image, StatusLooks[2].status},
         {StatusLooks[3].title, StatusLooks[3].image, StatusLooks[3].status}},
        selected, this, "changeProjectStatus:", this, from ? from : _projectStatusButton.get());
}

// Row 0 stores single-actions false and sequential true, row 1 stores false for both, and row 2
// stores single-actions true. Any other index, such as NSNotFound without a picker, writes
// nothing, but the popover still closes.
void ProjectEditorInfoTab::changeProjectType(NSObject* sender) {
    auto* picker = cast<OptionPickerController>(sender);
    const NSInteger index = picker ? picker->selectedItemIndex() : NSNotFound;
    if (TQMProjectInfo* project = this->project()) {
        if (index == Sequential || index == Parallel) {
            // The single-actions flag has to be cleared as well, since currentProjectType looks at
            // it first and would otherwise go on reporting SingleActions.
            project->setValue_forKey(NSNumber::numberWithBool(false).get(), TQMContainsSingletonActionsKey);
            project->task()->setValue_forKey(NSNumber::numberWithBool(index == Sequential).get(), TQMSequentialKey);
        } else if (index == SingleActions) {
            // The task's sequential flag is left as it was; it has no effect on the type shown
            // while this flag is set.
            project->setValue_forKey(NSNumber::numberWithBool(true).get(), TQMContainsSingletonActionsKey);
        }
    }
    EditorSetUndoActionName(NS("Change Project Type"));
    EditorClosePopover(_projectTypePopover, true);
    actionChanged();
}

void ProjectEditorInfoTab::changeProjectStatus(NSObject* sender) {
    auto* picker = cast<OptionPickerController>(sender);
    OptionPickerItem* item = picker ? picker->selectedItem() : nullptr;
    // The row carries the status value itself, so its position does not matter here. The item
    // comes from the picker, so it is used before the popover showing that picker is closed.
    if (TQMProjectInfo* project = this->project(); project && item)
        project->setValue_forKey(item->representedObject(), TQMStatusKey);
    EditorSetUndoActionName(NS("Set Status"));
    EditorClosePopover(_projectStatusPopover, true);
    actionChanged();
}

// Unlike the type and status pickers, this one sits in a navigation controller. The tab is
// delegate twice: of the picker, to hear about a move or conversion, and of the popover, to hear
// of its dismissal. The move button must be connected, since its bounds place the popover.
void ProjectEditorInfoTab::showMovePopover(NSObject*) {
    Ref<FolderReorganizeController> picker = make<FolderReorganizeController>();
    picker->setContainer(project());
    picker->setDelegate(static_cast<FolderReorganizeControllerDelegate*>(this));
    Ref<UINavigationController> navigation = make<UINavigationController>(picker.get());
    Ref<UIPopoverController> popover = make<UIPopoverController>(navigation.get());
    popover->setDelegate(this);
    // Kept in the member before presenting, so the popover lives on after this method returns.
    _projectMovePopover = popover;
    UIButton* from = moveButton();
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(
        from->bounds(), from, UIPopoverArrowDirectionLeft | UIPopoverArrowDirectionRight, true);
}

void ProjectEditorInfoTab::folderReorganizeController_didMoveObjectToFolder(FolderReorganizeController*, TQMFolder*) {
    EditorClosePopover(_projectMovePopover, true);
}

// Comes before the conversion, so editing ends while the editor still has its project.
void ProjectEditorInfoTab::folderReorganizeControllerWillConvertObjectToAction(FolderReorganizeController*) {
    if (ActionEditor* editor = actionEditor())
        editor->endEditing_avoidKeyboardAnimation(true, true);
}

void ProjectEditorInfoTab::folderReorganizeController_didConvertObjectToAction(FolderReorganizeController*, TQMTask*) {
    // Closing the popover and dismissing the editor can drop the last outside references to the
    // tab and the editor, so both are held until the method returns.
    Ref<ProjectEditorInfoTab> hold = this;
    Ref<ProjectEditor> editor = projectEditor();
    // The project has become an action, so it is taken out of the editor first. The steps after
    // it, ending the editing and dismissing, then run with no project to act on.
    if (editor)
        editor->setProject(nullptr);
    EditorClosePopover(_projectMovePopover, true);
    if (!editor)
        return;
    editor->endEditing_avoidKeyboardAnimation(true, true);
    editor->editorWillDismiss();
    editor->dismissEditorAnimated(true);
}

// Popovers closing.

void ProjectEditorInfoTab::hideNonmodalPopovers(NSInteger reason) {
    ActionEditorInfoTab::hideNonmodalPopovers(reason);
    // Closed without animation. EditorClosePopover accepts empty slots, so there is no need to
    // know which popover is open.
    for (Ref<UIPopoverController>* slot : {&_projectTypePopover, &_projectStatusPopover, &_projectMovePopover})
        EditorClosePopover(*slot, false);
}

void ProjectEditorInfoTab::popoverControllerDidDismissPopover(UIPopoverController* popover) {
    // The popover is matched by identity with the three slots; one that belongs to none of them is
    // passed to the base class.
    for (Ref<UIPopoverController>* slot : {&_projectTypePopover, &_projectStatusPopover, &_projectMovePopover}) {
        if (popover != slot->get())
            continue;
        // Emptying the slot may release the popover, so its delegate is cleared while the pointer
        // is still good.
        popover->setDelegate(nullptr);
        *slot = nullptr;
        return;
    }
    ActionEditorInfoTab::popoverControllerDidDismissPopover(popover);
}
