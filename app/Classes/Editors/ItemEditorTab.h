#pragma once
// One tab of a tabbed item editor: its view (from its own interface file) and the editor's
// events, which the tabbed editor passes on. The hooks are empty here; tabs override them.
#include "app/Classes/VornSplitViewController.h"
#include "platform/Foundation/NSObject.h"

class ItemEditor;
class NSNotification;
class UIView;

class ItemEditorTab : public NSObject, public VornSplitViewControllerRotationClient {
    VORN_DECLARE_CLASS(ItemEditorTab)
public:
    ItemEditorTab() = default;
    ~ItemEditorTab() override;

    // Keeps the editor (not owned) and the view; then setup.
    void initWithItemEditor_view(ItemEditor* editor, UIView* view);
    // Keeps the editor and loads the interface file with the tab as owner; then setup.
    void initWithItemEditor_nibName(ItemEditor* editor, NSString* nibName);

    ItemEditor* itemEditor() const { return _itemEditor; }
    UIView* view() const { return _view.get(); }
    void setView(UIView* view);
    NSString* title() const { return _title.get(); }
    void setTitle(NSString* title);
    NSString* identifier() const { return _identifier.get(); }
    void setIdentifier(NSString* identifier);
    NSInteger tag() const { return _tag; }
    void setTag(NSInteger tag) { _tag = tag; }

    virtual void setup();

    virtual void commitInProgressEdits() {}
    virtual void editorWillDismiss() {}
    virtual void editorWillCancel() {}
    virtual void editorWillSave() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}
    virtual void hideNonmodalPopovers(NSInteger) {}
    virtual void keyboardWillHide(NSNotification*) {}
    virtual void keyboardDidHide(NSNotification*) {}
    virtual void keyboardWillShow(NSNotification*) {}
    virtual void keyboardDidShow(NSNotification*) {}

    bool respondsToWillRotate() const override { return true; }
    bool respondsToDidRotate() const override { return true; }
    bool respondsToWillAnimateRotation() const override { return true; }

private:
    void setupView();

    ItemEditor* _itemEditor = nullptr;
    Ref<UIView> _view;
    Ref<NSString> _title;
    Ref<NSString> _identifier;
    NSInteger _tag = 0;
};
