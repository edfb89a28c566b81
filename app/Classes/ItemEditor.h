#pragma once
// The floating item editor, as far as the shell needs one: a panel over the content with a name
// field and Done. One editor is on screen at a time; when it is dismissed it tells its delegate
// and posts ItemEditorDidDismissNotification with itself. While shown it dims the split view
// behind it and hears the device turn as a rotation client. The full editors take its place.
#include "app/Classes/VornSplitViewController.h"
#include "platform/Foundation/NSObject.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UITextField.h"
#include "platform/UIKit/UIViewController.h"

class ItemEditor;

inline constexpr NSString* ItemEditorDidDismissNotification = NS("ItemEditorDidDismissNotification");

class ItemEditorDelegate {
public:
    virtual ~ItemEditorDelegate() = default;
    virtual void itemEditorDidDismiss(ItemEditor*) {}
};

class ItemEditor : public UIViewController, public VornSplitViewControllerRotationClient {
    VORN_DECLARE_CLASS(ItemEditor)
public:
    static constexpr CGFloat PanelWidth = 540;
    static constexpr CGFloat PanelHeight = 160;
    static constexpr NSTimeInterval ShieldFadeDuration = 0.2;

    ~ItemEditor() override;

    // The editor on screen, or null.
    static ItemEditor* currentItemEditor();

    void setDelegate(ItemEditorDelegate* delegate) { _delegate = delegate; }
    void setUsesNameEditFieldAsInitialFirstResponder(bool uses) { _nameFieldFirst = uses; }
    // Floats the panel in over the application's window.
    void presentEditorAnimated(bool animated);
    bool isEditorVisible() const;
    void hideNonmodalPopovers(bool) {}
    void presentItemEditorAfterHandlingMemoryWarning(bool animated);
    bool respondsToWillRotate() const override { return true; }
    void willRotateToInterfaceOrientation_duration(UIInterfaceOrientation, NSTimeInterval) override {}

    void loadView() override;
    UITextField* nameField() const { return _nameField.get(); }
    UIButton* doneButton() const { return _doneButton.get(); }
    // Done: takes the panel away and tells the delegate.
    void done(NSObject* sender);

protected:
    // What the name field holds when Done is tapped.
    virtual void finishWithName(NSString*) {}

private:
    void dismissEditor();

    ItemEditorDelegate* _delegate = nullptr;
    bool _nameFieldFirst = false;
    Ref<UITextField> _nameField;
    Ref<UIButton> _doneButton;
};
