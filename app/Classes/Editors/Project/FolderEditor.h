#pragma once
// The editor of one folder of projects: beside the name field, its status (Active or Dropped)
// chosen in a popover, and a move button that opens the folder move picker. Every choice is
// written at once inside the editor's undo group.
#include "app/Classes/Editors/FolderReorganizeController.h"
#include "app/Classes/Editors/ItemEditor.h"
#include "app/Classes/Editors/LabeledValueButton.h"
#include "platform/UIKit/UIPopoverController.h"

class TQMFolder;
class UIButton;
class UIImage;

inline constexpr NSString* FolderEditorNibName = NS("FolderEditor");

class FolderEditor : public ItemEditor, public FolderReorganizeControllerDelegate {
    VORN_DECLARE_CLASS(FolderEditor)
public:
    FolderEditor() : ItemEditor(FolderEditorNibName, nullptr) {}
    ~FolderEditor() override;

    static Ref<FolderEditor> folderEditorWithFolder(TQMFolder* folder);

    TQMFolder* folder() const;
    void setFolder(TQMFolder* folder);

    // Outlets.
    UIView* contentView() const { return _contentView.get(); }
    void setContentView(UIView* view) { _contentView = view; }
    LabeledValueButton* folderStatusButton() const { return _folderStatusButton.get(); }
    void setFolderStatusButton(LabeledValueButton* button) { _folderStatusButton = button; }
    UIButton* moveButton() const { return _moveButton.get(); }
    void setMoveButton(UIButton* button) { _moveButton = button; }
    UIPopoverController* folderStatusPopover() const { return _folderStatusPopover.get(); }
    UIPopoverController* movePopover() const { return _movePopover.get(); }

    Class* editedObjectClass() const override;
    NSString* localizedConfirmDeletionButtonTitle() override;
    void viewDidLoad() override;
    void contentDidChange() override;

    // "Active" or "Dropped" (any other status reads "Active", without an image); none without a
    // folder.
    Ref<NSString> folderStatusString() const;
    Ref<UIImage> folderStatusImage() const;

    void showFolderStatusPopover(NSObject* sender);
    void showMovePopover(NSObject* sender);
    void changeFolderStatus(NSObject* picker);

    void folderReorganizeController_didMoveObjectToFolder(FolderReorganizeController* picker,
                                                          TQMFolder* folder) override;
    void hideNonmodalPopovers(NSInteger reason) override;
    void popoverControllerDidDismissPopover(UIPopoverController* popover) override;

private:
    Ref<UIView> _contentView;
    Ref<LabeledValueButton> _folderStatusButton;
    Ref<UIButton> _moveButton;
    Ref<UIPopoverController> _folderStatusPopover;
    Ref<UIPopoverController> _movePopover;
};
