#pragma once
// The contents of the undo popover: Undo and Redo buttons (from the interface "YJIUndoMenu")
// that act on the target and stay up, enabled by what the target can do. The popover and its
// navigation controller are made on the first show and dropped after a memory warning.
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UIPopoverController.h"
#include "ui-toolkit/Undo/YJIUndoBarButtonItemTarget.h"

class UIBarButtonItem;

inline constexpr NSString* YJIUndoPopoverWillShowNotification = NS("YJIUndoPopoverWillShowNotification");
inline constexpr NSString* YJIUndoMenuNibName = NS("YJIUndoMenu");

class YJIUndoButtonController : public UIViewController, public UIPopoverControllerDelegate {
    VORN_DECLARE_CLASS(YJIUndoButtonController)
public:
    // The interface "YJIUndoMenu", whatever name and bundle are asked for.
    YJIUndoButtonController(NSString* nibName = nullptr, NSBundle* bundle = nullptr);

    YJIUndoBarButtonItemTarget* undoBarButtonItemTarget() const { return _target; }
    void setUndoBarButtonItemTarget(YJIUndoBarButtonItemTarget* target) { _target = target; }
    UIButton* undoButton() const { return _undoButton.get(); }
    void setUndoButton(UIButton* button) { _undoButton = button; }
    UIButton* redoButton() const { return _redoButton.get(); }
    void setRedoButton(UIButton* button) { _redoButton = button; }
    UIPopoverController* menuPopoverController() const { return _menuPopoverController.get(); }

    void showUndoMenuFromItem(UIBarButtonItem* item);
    // True when a visible popover was dismissed (animated).
    bool dismissUndoMenu();
    bool isMenuVisible() const;

    // Lets go of the popover and the navigation controller, which holds this one as its root:
    // after a memory warning, and when the owner of this controller is done with it.
    void dropMenuControllers();

    void undoButtonAction(NSObject* sender);
    void redoButtonAction(NSObject* sender);

    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) override { return true; }

private:
    void updateButtonStates();

    Ref<UIPopoverController> _menuPopoverController;
    Ref<UINavigationController> _menuNavigationController;
    Ref<UIButton> _undoButton;
    Ref<UIButton> _redoButton;
    YJIUndoBarButtonItemTarget* _target = nullptr;
};
