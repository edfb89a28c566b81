#pragma once
// The floating item editor, as far as the shell needs one: a panel over the content with a name
// field and Done. One editor is on screen at a time; when it is dismissed it tells its delegate
// and posts ItemEditorDidDismissNotification with itself. The full editors take its place.
#include "platform/Foundation/NSObject.h"
#include "platform/UIKit/UIViewController.h"

class UIButton;
class UITextField;
class ItemEditor;

inline constexpr NSString* ItemEditorDidDismissNotification = NS("ItemEditorDidDismissNotification");

class ItemEditorDelegate {
public:
    virtual ~ItemEditorDelegate() = default;
    virtual void itemEditorDidDismiss(ItemEditor*) {}
};

class ItemEditor : public UIViewController {
    VORN_DECLARE_CLASS(ItemEditor)
public:
    static constexpr CGFloat PanelWidth = 540;
    static constexpr CGFloat PanelHeight = 160;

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
    void willRotateToInterfaceOrientation_duration(UIInterfaceOrientation, NSTimeInterval) override {}

    void loadView() override;
    UITextField* nameField() const { return _nameField.get(); }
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
