/*
 * Ties the tab's controls to the popovers and sheets they open, with the tab itself as delegate.
 * The outlets are set first, setup then prepares them, and actionChanged redraws them from the
 * action. A show or go-to method opens something and keeps it in a member; when it is answered or
 * closed, that member is emptied again.
 */
#pragma once
// The action editor's Info tab: the action's type (sequential or parallel, for an action with
// children), project and context (chosen or created in a search-or-create picker), flag, and
// the move picker that moves the action or turns it into a project; the go-to buttons leave the
// editor for the project or context. Each change is written at once, names its undo step and
// redraws the tab. While a picker is open the editor's panel does not follow the keyboard;
// every way a picker closes turns that back on.
#include "app/Classes/Editors/Action/ActionEditorTab.h"
#include "app/Classes/Editors/ActionReorganizeController.h"
#include "app/Classes/Editors/LabeledValueButton.h"
#include "app/Classes/Editors/ToOneRelationshipController.h"
#include "platform/UIKit/UIActionSheet.h"
#include "platform/UIKit/UIPopoverController.h"

class OptionPickerController;
class UIButton;
class UIImage;

inline constexpr NSString* ActionEditorInfoTabNibName = NS("ActionEditorInfoTab");

// One object answers for two relationship pickers, four popovers and two sheets, so the callbacks
// they share have to work out by identity which one is calling.
class ActionEditorInfoTab : public ActionEditorTab,
                            public ToOneRelationshipControllerDelegate,
                            public ActionReorganizeControllerDelegate,
                            public UIActionSheetDelegate,
                            public UIPopoverControllerDelegate {
    VORN_DECLARE_CLASS(ActionEditorInfoTab)
public:
    // The least width and the fixed height of the project and context popovers. A picker whose
    // longest name needs 410 gets 410 by 374; one that needs 250 gets 320 by 374.
    static constexpr CGSize ToOnePopoverSize = {320, 374};
    // Rows' y positions: with children (type row shown) and without.
    static constexpr CGFloat ContextRowY = 19, ProjectRowY = 101;
    // The type row pushes context down by 55 (19 to 74) but project by only 28 (101 to 129), so
    // the rows stand closer together when it shows.
    static constexpr CGFloat ContextRowYWithType = 74, ProjectRowYWithType = 129;

    ActionEditorInfoTab() = default;
    ~ActionEditorInfoTab() override;

    // Outlets.
    LabeledValueButton* actionGroupTypeButton() const { return _actionGroupTypeButton.get(); }
    // setup, actionChanged and layoutTab skip outlets that are not set. The project, context and
    // move popovers are anchored to their own buttons, so those must be set before the popovers
    // are shown.
    void setActionGroupTypeButton(LabeledValueButton* button) { _actionGroupTypeButton = button; }
    LabeledValueButton* projectButton() const { return _projectButton.get(); }
    void setProjectButton(LabeledValueButton* button) { _projectButton = button; }
    LabeledValueButton* contextButton() const { return _contextButton.get(); }
    void setContextButton(LabeledValueButton* button) { _contextButton = button; }
    UIButton* goToProjectButton() const { return _goToProjectButton.get(); }
    void setGoToProjectButton(UIButton* button) { _goToProjectButton = button; }
    UIButton* goToContextButton() const { return _goToContextButton.get(); }
    void setGoToContextButton(UIButton* button) { _goToContextButton = button; }
    UIButton* flagButton() const { return _flagButton.get(); }
    void setFlagButton(UIButton* button) { _flagButton = button; }
    UIButton* moveButton() const { return _moveButton.get(); }
    void setMoveButton(UIButton* button) { _moveButton = button; }

    // Null while that popover is closed, since closing empties the member.
    UIPopoverController* actionGroupTypePopover() const { return _actionGroupTypePopover.get(); }
    UIPopoverController* projectPopover() const { return _projectPopover.get(); }
    UIPopoverController* contextPopover() const { return _contextPopover.get(); }
    UIPopoverController* movePopover() const { return _movePopover.get(); }
    UIActionSheet* confirmGoToProjectActionSheet() const { return _confirmGoToProjectActionSheet.get(); }
    UIActionSheet* confirmGoToContextActionSheet() const { return _confirmGoToContextActionSheet.get(); }

    void setup() override;
    void actionChanged() override;
    // Runs at the end of actionChanged. An override has to place both rows and their go-to buttons
    // or call this version, as nothing else here sets their y.
    virtual void layoutTab();

    void showActionGroupTypePopover(NSObject* sender);
    void showProjectPopover(NSObject* sender);
    void showContextPopover(NSObject* sender);
    virtual void showMovePopover(NSObject* sender);
    void goToProject(NSObject* sender);
    void goToContext(NSObject* sender);
    void toggleFlaggedStatus(NSObject* sender);
    void clearContext(NSObject* sender);
    void clearProject(NSObject* sender);
    // The argument is the option picker and not a button: the choice is read from its selected
    // index.
    void changeActionGroupType(NSObject* picker);
    void hideNonmodalPopovers(NSInteger reason) override;

    void toOneRelationshipController_didChangeRelationshipOnObject(ToOneRelationshipController* picker,
                                                                   NSObject* object) override;
    void actionReorganizeController_didMoveActionToParentAction(ActionReorganizeController* picker,
                                                                TQMTask* parent) override;
    void actionReorganizeControllerWillConvertActionToProject(ActionReorganizeController* picker) override;
    // Follows the WillConvert report and closes the whole editor, not just the popover.
    void actionReorganizeController_didConvertActionToProject(ActionReorganizeController* picker,
                                                              TQMProjectInfo* project) override;
    void actionSheet_clickedButtonAtIndex(UIActionSheet* sheet, NSInteger index) override;
    void actionSheetCancel(UIActionSheet* sheet) override;
    void popoverControllerDidDismissPopover(UIPopoverController* popover) override;

private:
    Ref<UIPopoverController> presentPicker(UIViewController* picker, UIView* from, NSUInteger arrows);
    // Pass the member itself and not a copy, because emptying it is part of closing.
    void closePopover(Ref<UIPopoverController>& popover);
    void restoreNameFieldKeyboard();
    // The flag chooses the project row when true and the context row when false; the popover is
    // anchored to that row's button, whatever the sender.
    void showToOnePicker(NSObject* sender, bool project);
    void updateRow(LabeledValueButton* button, UIButton* goTo, NSString* value, bool loading);
    void navigateTo(NSObject* container);
    Ref<UIActionSheet> confirmGoTo(NSObject* sender, NSString* title, NSString* button);
    Ref<NSString> currentActionGroupTypeString();
    Ref<UIImage> currentActionGroupTypeImage();

    Ref<LabeledValueButton> _actionGroupTypeButton;
    Ref<LabeledValueButton> _projectButton;
    Ref<LabeledValueButton> _contextButton;
    Ref<UIButton> _goToProjectButton;
    Ref<UIButton> _goToContextButton;
    Ref<UIButton> _flagButton;
    Ref<UIButton> _moveButton;
    // UIKit does not keep a presented UIPopoverController alive, so these references must last as
    // long as the popover is on screen.
    Ref<UIPopoverController> _actionGroupTypePopover;
    Ref<UIPopoverController> _projectPopover;
    Ref<UIPopoverController> _contextPopover;
    Ref<UIPopoverController> _movePopover;
    // Non-null while a question is waiting for its answer; the click handler needs both members to
    // know which destination was confirmed.
    Ref<UIActionSheet> _confirmGoToProjectActionSheet;
    Ref<UIActionSheet> _confirmGoToContextActionSheet;
    // Set anew each time a project or context picker opens, and reset when the name field gets its
    // focus back.
    bool _wasEditingNameBeforePresentingPopover = false;
};
