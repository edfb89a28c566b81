/*
 * Edits one folder, which is held as the base editor's content rather than in a field of its own.
 * The status button and the move button each open a popover that this editor owns and is delegate
 * of. A status choice comes back as the changeFolderStatus: message and is written to the folder
 * here, while a move is reported through the reorganize delegate call. Both paths close their
 * popover, and a dismissal by the user drops the reference instead, so that the next opening
 * starts with a new popover.
 */
#include "app/Classes/Editors/Project/FolderEditor.h"

#include "app/Classes/Editors/EditorModelAccess.h"
#include "app/Classes/Editors/EditorStrings.h"
#include "app/Classes/Editors/ItemEditorNameEditField.h"
#include "app/Classes/Editors/OptionPickerController.h"
#include "app/Classes/Editors/Project/StatusOptionPopover.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "model/NSObject+TQMExtensions.h"
#include "model/TQMFolder.h"
#include "model/TQMModelKeys.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UINavigationItem.h"

VORN_DEFINE_CLASS(FolderEditor, ItemEditor)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool folderEditorOperationsRegistered = [] {
    // These strings are the selectors that the interface builder and the status picker send, so
    // they must match those used there exactly, colon included. A renamed method needs its string
    // changed in each place.
    Class* cls = FolderEditor::classObject();
    registerMethod<&FolderEditor::showFolderStatusPopover>(cls, "showFolderStatusPopover:");
    registerMethod<&FolderEditor::showMovePopover>(cls, "showMovePopover:");
    return registerMethod<&FolderEditor::changeFolderStatus>(cls, "changeFolderStatus:");
}();
VORN_LOAD_TIME_REGISTRATION_END

FolderEditor::~FolderEditor() {
    // A popover may outlive the editor if something else still holds it, and its delegate pointer
    // would then refer to a destroyed object.
    for (UIPopoverController* popover : {_folderStatusPopover.get(), _movePopover.get()})
        if (popover)
            popover->setDelegate(nullptr);
}

Ref<FolderEditor> FolderEditor::folderEditorWithFolder(TQMFolder* folder) {
    Ref<FolderEditor> editor = make<FolderEditor>();
    editor->setFolder(folder);
    return editor;
}

TQMFolder* FolderEditor::folder() const { return cast<TQMFolder>(content()); }

void FolderEditor::setFolder(TQMFolder* folder) { setContent(folder); }

Class* FolderEditor::editedObjectClass() const { return TQMFolder::classObject(); }

NSString* FolderEditor::localizedConfirmDeletionButtonTitle() {
    // The lookup runs once, and the leaked reference keeps the string alive for the rest of the
    // program, so the raw pointer can be returned to callers.
    static NSString* title = EditorLocalizedString(NS("Delete Folder")).leakRef();
    return title;
}

void FolderEditor::viewDidLoad() {
    ItemEditor::viewDidLoad();
    if (_contentView)
        _contentView->setBackgroundColor(UIColor_VornExtensions::itemEditorBackgroundColor().get());
    navigationItem()->setTitle(EditorLocalizedString(NS("Folder")).get());
    nameEditField()->setPlaceholder(EditorLocalizedString(NS("folder name")).get());
    if (_folderStatusButton)
        _folderStatusButton->setTitle_forState(EditorLocalizedString(NS("status")).get(), UIControlStateNormal);
    if (_moveButton)
        _moveButton->setTitle_forState(EditorLocalizedString(NS("Move")).get(), UIControlStateNormal);
}

void FolderEditor::contentDidChange() {
    ItemEditor::contentDidChange();
    // The content can change before the interface has been built, when there is no button to
    // update yet. Once there is one, title and image are both derived again from the folder.
    if (!_folderStatusButton)
        return;
    _folderStatusButton->setValueTitle_forState(folderStatusString().get(), UIControlStateNormal);
    _folderStatusButton->setValueImage_forState(folderStatusImage().get(), UIControlStateNormal);
}

Ref<NSString> FolderEditor::folderStatusString() const {
    TQMFolder* folder = this->folder();
    if (!folder)
        return nullptr;
    NSString* status = folder->status();
    // A null status also reads as Active; only an exact match with the dropped value gives the
    // other title.
    return EditorLocalizedString(status && status->isEqualToString(TQMStatusDropped) ? NS("Dropped") : NS("Active"));
}

Ref<UIImage> FolderEditor::folderStatusImage() const {
    TQMFolder* folder = this->folder();
    NSString* status = folder ? folder->status() : nullptr;
    if (!status)
        return nullptr;
    if (status->isEqualToString(TQMStatusActive))
        return UIImage::imageNamed(NS("Folder-active.png"));
    if (status->isEqualToString(TQMStatusDropped))
        return UIImage::imageNamed(NS("Folder-dropped.png"));
    return nullptr;
}

void FolderEditor::showFolderStatusPopover(NSObject* sender) {
    TQMFolder* folder = this->folder();
    NSArray* statuses = allowedStatuses(TQMFolder::classObject());
    // The index comes from the model's list of allowed statuses but marks a row in the list
    // written out below, so the two must keep the same order: active 0, dropped 1. A status
    // outside the allowed list gives NSNotFound, which survives the cast and marks no row.
    const NSInteger selected =
        folder && folder->status() ? static_cast<NSInteger>(statuses->indexOfObject(folder->status())) : NSNotFound;
    // A sender that is not a view cannot anchor the popover, so the status button stands in for
    // it.
    auto* from = cast<UIView>(sender);
    _folderStatusPopover = EditorPresentStatusOptions(
        {{NS("Active"), NS("Folder-status-active.png"), TQMStatusActive},
         {NS("Dropped"), NS("Folder-status-dropped.png"), TQMStatusDropped}},
        selected, this, "changeFolderStatus:", this, from ? from : _folderStatusButton.get());
}

void FolderEditor::changeFolderStatus(NSObject* sender) {
    auto* picker = cast<OptionPickerController>(sender);
    OptionPickerItem* item = picker ? picker->selectedItem() : nullptr;
    // The value written is the one carried by the chosen item, not one worked out from its row
    // number. With no folder or no chosen item the model is left untouched.
    if (TQMFolder* folder = this->folder(); folder && item)
        folder->setValue_forKey(item->representedObject(), TQMStatusKey);
    EditorSetUndoActionName(NS("Set Status"));
    EditorClosePopover(_folderStatusPopover, true);
    // Refreshes the button's title and image from the status just written.
    contentDidChange();
}

void FolderEditor::showMovePopover(NSObject*) {
    Ref<FolderReorganizeController> picker = make<FolderReorganizeController>();
    // The folder being edited is what the picker moves; the destination is chosen inside the
    // picker, which reports back to this editor as its delegate.
    picker->setContainer(folder());
    picker->setDelegate(this);
    Ref<UINavigationController> navigation = make<UINavigationController>(picker.get());
    Ref<UIPopoverController> popover = make<UIPopoverController>(navigation.get());
    popover->setDelegate(this);
    // The member keeps the popover alive after this method returns and lets the later callbacks
    // recognise it.
    _movePopover = popover;
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(
        _moveButton->bounds(), _moveButton.get(), UIPopoverArrowDirectionLeft | UIPopoverArrowDirectionRight, true);
}

void FolderEditor::folderReorganizeController_didMoveObjectToFolder(FolderReorganizeController*, TQMFolder*) {
    EditorClosePopover(_movePopover, true);
}

void FolderEditor::hideNonmodalPopovers(NSInteger reason) {
    // Both popovers are closed without animation, after the base class has dealt with its own.
    ItemEditor::hideNonmodalPopovers(reason);
    EditorClosePopover(_folderStatusPopover, false);
    EditorClosePopover(_movePopover, false);
}

void FolderEditor::popoverControllerDidDismissPopover(UIPopoverController* popover) {
    if (popover == _folderStatusPopover.get() || popover == _movePopover.get()) {
        // The delegate is cleared while the member still holds the popover, because setting the
        // member to null may release the last reference to it.
        popover->setDelegate(nullptr);
        (popover == _movePopover.get() ? _movePopover : _folderStatusPopover) = nullptr;
        return;
    }
    // Popovers this class did not open belong to the base editor, which does its own clean-up for
    // them.
    ItemEditor::popoverControllerDidDismissPopover(popover);
}
