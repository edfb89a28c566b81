#pragma once
// An item editor whose fields sit on tabs chosen by a column (or row) of tab buttons beside the
// panel. Each concrete editor supplies its table of tabs; the tabs and buttons are built once,
// with the panel, and live as long as the editor. Switching tabs cross-fades their views. The
// editor's events reach the selected tab (view events, keyboard, rotation, popovers) or every
// tab (will dismiss, cancel, save). The selected tab is remembered in the user defaults under
// "TabbedItemEditor Selected Tab: <autosave name>".
#include <span>

#include "app/Classes/Editors/EditorTabButton.h"
#include "app/Classes/Editors/ItemEditor.h"
#include "app/Classes/Editors/ItemEditorTab.h"
#include "app/Classes/Editors/TabbedItemEditorBorderView.h"


struct EditorTabSpec {
    const char* className;
    const char* nibName;
    const char* identifier;
    NSInteger tag;
    const char* title;
    const char* imageName;
    const char* selectedImageName;
};

inline constexpr NSString* TabbedItemEditorSelectedTabKeyFormat = NS("TabbedItemEditor Selected Tab: %@");

class TabbedItemEditor : public ItemEditor {
    VORN_DECLARE_CLASS(TabbedItemEditor)
public:
    static constexpr CGSize ColumnButtonSize = {112, 76};
    static constexpr CGFloat ColumnButtonStep = 60;
    static constexpr CGFloat RowButtonHeight = 44;

    using ItemEditor::ItemEditor;
    ~TabbedItemEditor() override;

    // The concrete editor's table of tabs.
    virtual std::span<const EditorTabSpec> tabSpecs() const = 0;

    void viewDidLoad() override;

    // Outlets of the interface file.
    TabbedItemEditorBorderView* editorBorderView() const { return _editorBorderView.get(); }
    void setEditorBorderView(TabbedItemEditorBorderView* view) { _editorBorderView = view; }
    UIView* tabButtonContainerView() const { return _tabButtonContainerView.get(); }
    void setTabButtonContainerView(UIView* view) { _tabButtonContainerView = view; }
    UIView* tabContainerView() const { return _tabContainerView.get(); }
    void setTabContainerView(UIView* view) { _tabContainerView = view; }

    NSArray* tabButtons() const { return _tabButtons.get(); }
    NSArray* editorTabs() const { return _editorTabs.get(); }
    ItemEditorTab* selectedEditorTab() const { return _selectedEditorTab.get(); }
    ItemEditorTab* editorTabBeingAnimatedOut() const { return _editorTabBeingAnimatedOut.get(); }
    ItemEditorTab* editorTabWithTag(NSInteger tag) const;

    void tabButtonAction(NSObject* sender);
    void selectEditorTab_animated(ItemEditorTab* tab, bool animated);
    void selectEditorTabWithIdentifier_animated(NSString* identifier, bool animated);
    void selectEditorTabWithTag_animated(NSInteger tag, bool animated);
    void swapSelectedEditorTabAnimationDidStop_finished_context(NSString*, NSNumber*, const void*);
    void saveSelectedTab();
    virtual void restoreSelectedTab();
    void layoutTabButtons();
    void TabbedItemEditor_applicationWillTerminate(NSNotification* notification);

    void editorWillAppear(bool animated) override;
    void editorDidAppear(bool animated) override;
    void editorWillDisappear(bool animated) override;
    void editorDidDisappear(bool animated) override;
    void commitInProgressEdits() override;
    void editorWillDismiss() override;
    void editorWillCancel() override;
    void editorWillSave() override;
    void willRotateToInterfaceOrientation_duration(UIInterfaceOrientation orientation, NSTimeInterval duration) override;
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation) override;
    void willAnimateRotationToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                            NSTimeInterval duration) override;
    void keyboardWillHide(NSNotification* notification) override;
    void keyboardDidHide(NSNotification* notification) override;
    void keyboardWillShow(NSNotification* notification) override;
    void keyboardDidShow(NSNotification* notification) override;
    void hideNonmodalPopovers(NSInteger reason) override;

private:
    void buildTabs();
    template <class Call>
    void forEachTab(Call call);
    void finishCrossFade();

    Ref<TabbedItemEditorBorderView> _editorBorderView;
    Ref<UIView> _tabButtonContainerView;
    Ref<UIView> _tabContainerView;
    Ref<NSArray> _tabButtons;
    Ref<NSArray> _editorTabs;
    Ref<ItemEditorTab> _selectedEditorTab;
    Ref<ItemEditorTab> _editorTabBeingAnimatedOut;
};
