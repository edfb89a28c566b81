#pragma once
// The editor of one action: its name in the panel's name field and the Info, Dates, Note and
// Attachments tabs.
//
// To edit an existing action, present the shared editor:
//     ActionEditor* editor = ActionEditor::sharedActionEditor();
//     editor->setAction(action);
//     editor->presentEditorAnimated(true);
// (only when ItemEditor::currentItemEditor() is null). It shows "Action" with Done.
//
// A new inbox action gets an editor of its own in new-action mode ("New Item" with Cancel and
// Save; the name field takes the keyboard at once). Cancel deletes the action again; Save and the
// application's termination keep it. The caller keeps the editor until itemEditorDidDismiss.
//
// The content is a TQMTask, a dictionary (quick entry, while the database is not open) or none;
// tabs read and write it by key only, and reach the model through liveAction.
#include <span>

#include "app/Classes/Editors/TabbedItemEditor.h"

class TQMTask;
class UIToolbar;

inline constexpr NSString* ActionEditorNibName = NS("ActionEditor");
inline constexpr NSString* ActionEditorAutosaveName = NS("ActionEditor");
inline constexpr NSString* ActionEditorNewActionAutosaveName = NS("QuickEntryEditor");

class ActionEditor : public TabbedItemEditor {
    VORN_DECLARE_CLASS(ActionEditor)
public:
    ActionEditor() : TabbedItemEditor(ActionEditorNibName, nullptr) {}

    // The one editor for existing actions, kept for the life of the process.
    static ActionEditor* sharedActionEditor();
    // A new editor in new-action mode for the action, centred over the whole screen.
    static Ref<ActionEditor> actionEditorForNewInboxTask(TQMTask* action);
    // The same, centred over the detail area in landscape.
    static Ref<ActionEditor> actionEditorNewTask(TQMTask* action);
    // Whether the object can be an action editor's content.
    static bool isValidActionEditorContent(NSObject* content);

    // The project editor edits its project's task.
    virtual NSObject* action() const { return content(); }
    virtual void setAction(NSObject* action) { setContent(action); }
    // The action when the database is open; null while it is still loading.
    TQMTask* liveAction() const;
    virtual bool isDatabaseStillLoading() const { return false; }
    bool isEditingNewAction() const { return _editingNewInboxAction; }
    // A new action opens on Info, where its context, project and flag are; an existing one on the
    // tab used last.
    void restoreSelectedTab() override;
    void setEditingNewAction(bool editing);
    UIToolbar* projectLeftToolbar() const { return _projectLeftToolbar.get(); }
    void setProjectLeftToolbar(UIToolbar* toolbar) { _projectLeftToolbar = toolbar; }

    static std::span<const EditorTabSpec> actionTabSpecs();
    std::span<const EditorTabSpec> tabSpecs() const override { return actionTabSpecs(); }
    Class* editedObjectClass() const override;
    NSString* localizedConfirmDeletionButtonTitle() override;

    void viewDidLoad() override;
    void contentDidChange() override;
    void validateToolbarItems(NSArray* items) override;
    void sendActionViaEmail(NSObject* sender);
    void done(NSObject* sender) override;
    void save(NSObject* sender) override;
    void cancel(NSObject* sender) override;
    void applicationWillTerminate(NSNotification* notification) override;
    void beginUndoGrouping() override;
    void endUndoGrouping() override;

private:
    bool _editingNewInboxAction = false;
    Ref<UIToolbar> _projectLeftToolbar;
};
