#pragma once
// The floating panel in which one object is edited. It zooms in over the split view with the
// sidebar dimmed behind it, keeps its centre at a third of the screen's height (over the detail
// area in landscape), moves up out of the keyboard's way and fades out again.
//
// One editor is on screen at a time (currentItemEditor); each visit is one undo group on the
// application's undo manager, opened when the panel is presented and closed when it has gone, so
// the application saves the whole visit as one transaction. The editor owns its panel (loaded
// from the interface file named at creation), the popover or delete sheet it has open, and the
// name field's commits ("Edit Name"; an empty name is never stored).
//
// Subclasses supply the edited object's class, the delete button's title and, for Save-style
// editors, save: and cancel:. The hooks below are called in the order the comments give.
#include <functional>

#include "app/Classes/Editors/ItemEditorNameEditField.h"
#include "app/Classes/VornSplitViewController.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSObject.h"
#include "platform/UIKit/UIActionSheet.h"
#include "platform/UIKit/UINavigationBar.h"
#include "platform/UIKit/UIPopoverController.h"
#include "platform/UIKit/UITextField.h"
#include "platform/UIKit/UIToolbar.h"

class ItemEditor;
class NSNotification;
class UIBarButtonItem;
class UINavigationItem;
class UIResponder;
class UIView;
class UIViewController;

inline constexpr NSString* ItemEditorWillAppearNotification = NS("ItemEditorWillAppearNotification");
inline constexpr NSString* ItemEditorDidDismissNotification = NS("ItemEditorDidDismissNotification");

class ItemEditorDelegate {
public:
    virtual ~ItemEditorDelegate() = default;
    virtual void itemEditorDidDismiss(ItemEditor*) {}
};

// Why popovers are being hidden.
enum ItemEditorHidePopoversReason : NSInteger {
    ItemEditorHidePopoversAnotherScreen = 0,
    ItemEditorHidePopoversDismissing = 1,
    ItemEditorHidePopoversKeyboardHiding = 2,
    ItemEditorHidePopoversRotating = 4,
};

class ItemEditor : public NSObject,
                   public UITextFieldDelegate,
                   public UIPopoverControllerDelegate,
                   public UIActionSheetDelegate,
                   public VornSplitViewControllerRotationClient {
    VORN_DECLARE_CLASS(ItemEditor)
public:
    static constexpr NSTimeInterval ShowAnimationDuration = 0.15;
    static constexpr NSTimeInterval HideAnimationDuration = 0.15;
    static constexpr NSTimeInterval ZoomStepDuration = 0.1;
    static constexpr NSTimeInterval ShieldShowDuration = 0.2;
    static constexpr CGFloat NavigationBarHeight = 44;

    ItemEditor() : ItemEditor(nullptr, nullptr) {}
    ItemEditor(NSString* nibName, NSBundle* nibBundle);
    ~ItemEditor() override;

    // The editor on screen, or null. Setting a different editor lets go of the old one at the
    // end of the current event.
    static ItemEditor* currentItemEditor();
    static void setCurrentItemEditor(ItemEditor* editor);
    static NSTimeInterval editorAnimationDuration() { return 0.15; }

    // Content.
    NSObject* content() const { return _content.get(); }
    void setContent(NSObject* content);
    virtual void contentDidChange();
    // The class of the edited objects.
    virtual Class* editedObjectClass() const = 0;

    // The panel, loaded on first use.
    UIView* view();
    bool isViewLoaded() const { return _view != nullptr; }
    virtual void loadView();
    virtual void viewDidLoad();
    // Outlets the interface file connects.
    void setView(UIView* view) { _view = view; }
    UINavigationBar* navigationBar() const { return _navigationBar.get(); }
    void setNavigationBar(UINavigationBar* bar) { _navigationBar = bar; }
    ItemEditorNameEditField* nameEditField() const { return _nameEditField.get(); }
    void setNameEditField(ItemEditorNameEditField* field);
    UIToolbar* leftToolbar() const { return _leftToolbar.get(); }
    void setLeftToolbar(UIToolbar* toolbar) { _leftToolbar = toolbar; }
    UINavigationItem* navigationItem();
    NSString* title();
    void setTitle(NSString* title);

    NSString* nibName() const { return _nibName.get(); }
    bool appearsOverDetailView() const { return _appearsOverDetailView; }
    void setAppearsOverDetailView(bool over) { _appearsOverDetailView = over; }
    NSInteger verticalPosition() const { return _verticalPosition; }
    UIResponder* initialFirstResponder() const { return _initialFirstResponder.get(); }
    void setInitialFirstResponder(UIResponder* responder);
    bool usesNameEditFieldAsInitialFirstResponder() const { return _usesNameEditFieldAsInitialFirstResponder; }
    void setUsesNameEditFieldAsInitialFirstResponder(bool uses);
    NSString* autosaveName() const { return _autosaveName.get(); }
    virtual void setAutosaveName(NSString* name);
    ItemEditorDelegate* delegate() const { return _delegate; }
    void setDelegate(ItemEditorDelegate* delegate) { _delegate = delegate; }
    void setDidAppearCompletionBlock(std::function<void()> block) { _didAppearCompletionBlock = std::move(block); }
    void setDidDismissCompletionBlock(std::function<void()> block) { _didDismissCompletionBlock = std::move(block); }
    bool isDismissing() const { return _isDismissing; }
    bool isKeyboardVisible() const { return _keyboardVisible; }
    CGRect keyboardFrame() const { return _keyboardFrame; }
    bool keyboardAnimationEnabled() const { return _keyboardAnimationEnabled; }
    void setKeyboardAnimationEnabled(bool enabled) { _keyboardAnimationEnabled = enabled; }
    bool avoidKeyboardAnimationDuringEndEditing() const { return _avoidKeyboardAnimationDuringEndEditing; }
    UIPopoverController* currentPopoverController() const { return _currentPopoverController.get(); }
    UIActionSheet* confirmDeleteActionSheet() const { return _confirmDeleteActionSheet.get(); }
    VornSplitViewController* splitViewController() const;

    // Presentation.
    void presentEditorAnimated(bool animated) { presentEditorAnimated_completion(animated, nullptr); }
    void presentEditorAnimated_completion(bool animated, std::function<void()> completion);
    void dismissEditorAnimated(bool animated) { dismissEditorAnimated_completion(animated, nullptr); }
    // Nothing at all, the block not run, when the panel is not on screen.
    void dismissEditorAnimated_completion(bool animated, std::function<void()> completion);
    bool isEditorVisible() const;
    void presentItemEditorAfterHandlingMemoryWarning(bool animated);
    CGRect editorFrame();
    CGRect editorFrameForInterfaceOrientation(UIInterfaceOrientation orientation);

    // Hooks.
    virtual void editorWillAppear(bool animated);
    virtual void editorDidAppear(bool animated);
    virtual void editorWillDisappear(bool animated);
    virtual void editorDidDisappear(bool animated);
    virtual void editorWillDismiss() {}
    virtual void editorWillCancel() {}
    virtual void editorWillSave() {}
    bool endEditing(bool force) { return endEditing_avoidKeyboardAnimation(force, false); }
    bool endEditing_avoidKeyboardAnimation(bool force, bool avoid);
    virtual void commitInProgressEdits();
    virtual void nameEditFieldDidEndEditing();
    virtual void validateToolbarButtons();
    virtual void validateToolbarItems(NSArray*) {}
    virtual NSString* localizedConfirmDeletionButtonTitle() = 0;
    virtual void hideNonmodalPopovers(NSInteger reason);
    virtual void beginUndoGrouping();
    virtual void endUndoGrouping();

    // Notifications, each observed while the editor is shown.
    virtual void keyboardWillShow(NSNotification* notification);
    virtual void keyboardDidShow(NSNotification*) {}
    virtual void keyboardWillHide(NSNotification* notification);
    virtual void keyboardDidHide(NSNotification* notification);
    virtual void applicationWillTerminate(NSNotification* notification);
    virtual void applicationDidEnterBackground(NSNotification* notification);
    virtual void applicationWillEnterForeground(NSNotification*) {}
    void nameFieldTextDidChange(NSNotification* notification);

    // Rotation, as a client of the split view.
    bool respondsToWillRotate() const override { return true; }
    bool respondsToDidRotate() const override { return true; }
    bool respondsToWillAnimateRotation() const override { return true; }
    void willRotateToInterfaceOrientation_duration(UIInterfaceOrientation orientation, NSTimeInterval duration) override;
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation) override {}
    void willAnimateRotationToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                            NSTimeInterval duration) override;

    // Buttons.
    virtual void done(NSObject* sender);
    virtual void save(NSObject* sender);
    virtual void cancel(NSObject* sender);
    void deleteInspectedItem(NSObject* sender);
    // The Escape key: closes the open popover, else the editor as its Cancel button does (as
    // Done where it has no Cancel).
    void escapeKeyPressed();

    // Popovers.
    void showControllerInPopover_inView_withSize(UIViewController* controller, UIView* view, CGSize size);
    void showControllerInPopover_fromRect_inView_withSize(UIViewController* controller, CGRect rect, UIView* view,
                                                          CGSize size);
    void dismissPopoverAnimated(bool animated);
    void popoverControllerDidDismissPopover(UIPopoverController* popover) override;

    // The name field's delegate.
    void textFieldDidEndEditing(UITextField* field) override;
    bool textFieldShouldReturn(UITextField* field) override;

    // The delete sheet's delegate.
    void actionSheet_didDismissWithButtonIndex(UIActionSheet* sheet, NSInteger index) override;
    void actionSheetCancel(UIActionSheet* sheet) override;

    // Animation reports (the panel's fade and zoom).
    void presentEditorAnimationDidStop_finished_context(NSString*, NSNumber*, const void*);
    void presentEditorZoomUpAnimationDidStop_finished_context(NSString*, NSNumber*, const void*);
    void presentEditorZoomDownAnimationDidStop_finished_context(NSString*, NSNumber*, const void*);
    void presentEditorZoomUnitScaleAnimationDidStop_finished_context(NSString*, NSNumber*, const void*);
    void dismissEditorAnimationWillStart_context(NSString*, const void*);
    void dismissEditorAnimationDidStop_finished_context(NSString*, NSNumber*, const void*);

protected:
    void registerForNotifications();
    void unregisterForNotifications();
    void setDismissing(bool dismissing) { _isDismissing = dismissing; }
    void reloadOutlineView();
    // Deletes the content through the application's editing context.
    void deleteContent();

private:
    void startZoom();
    using ZoomStepDidStop = void (ItemEditor::*)(NSString*, NSNumber*, const void*);
    void zoomTo(CGFloat scale, SEL name, ZoomStepDidStop didStop);
    void makeInitialFirstResponder();
    void finishDismissingEditor(bool animated);
    void placeViewOverSplitView(CGRect frame);
    void ignoreInteractionDuringKeyboardAnimation(NSNotification* notification);

    Ref<NSObject> _content;
    bool _isDismissing = false;
    bool _keyboardVisible = false;
    CGRect _keyboardFrame = CGRectZero;
    Ref<NSString> _nibName;
    Ref<NSBundle> _nibBundle;
    bool _appearsOverDetailView = true;
    NSInteger _verticalPosition = 0;
    Ref<UIView> _view;
    Ref<UINavigationItem> _navigationItem;
    Ref<UIResponder> _initialFirstResponder;
    bool _usesNameEditFieldAsInitialFirstResponder = false;
    Ref<NSString> _autosaveName;
    ItemEditorDelegate* _delegate = nullptr;
    std::function<void()> _didAppearCompletionBlock;
    std::function<void()> _didDismissCompletionBlock;
    Ref<UINavigationBar> _navigationBar;
    Ref<ItemEditorNameEditField> _nameEditField;
    Ref<UIToolbar> _leftToolbar;
    bool _avoidKeyboardAnimationDuringEndEditing = false;
    bool _keyboardAnimationEnabled = true;
    Ref<UIPopoverController> _currentPopoverController;
    Ref<UIActionSheet> _confirmDeleteActionSheet;
    NSObject* _snippetExpansionDelegate = nullptr;
    bool _observingNameField = false;
};
