/*
 * Drives the panel that edits one action, either an existing one or a new one that the user may
 * still throw away. The flag _editingNewInboxAction decides the buttons, the autosave name, the
 * opening tab and what happens at termination, so the factories set it before the view loads. A
 * content change passes from the base class to the tabs through actionChanged. The closing
 * commands first end text editing, or announce the dismissal, and only then dismiss. Steps that
 * need the model are skipped while isDatabaseStillLoading is true.
 */
#include "app/Classes/Editors/Action/ActionEditor.h"

#include "app/Classes/AppController.h"
#include "app/Classes/Editors/Action/ActionEditorInfoTab.h"
#include "app/Classes/Editors/EditorStrings.h"
#include "app/Classes/Editors/ItemEditorNameEditField.h"
#include "model/TQMTask.h"
#include "object-database/VYVEditingContext.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/MessageUI/MFMailComposeViewController.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UINavigationItem.h"

VORN_DEFINE_CLASS(ActionEditor, TabbedItemEditor)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool actionEditorOperationsRegistered =
    registerMethod<&ActionEditor::sendActionViaEmail>(ActionEditor::classObject(), "sendActionViaEmail:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// The block does nothing; its captured reference is the point. The run loop holds the block until
// a later pass, so the object outlives the calls now on the stack even if its owner lets go of it
// meanwhile.
void keepUntilEndOfEvent(NSObject* object) {
    Ref<NSObject> held = object;
    NSRunLoop::currentRunLoop()->performBlock([held] {});
}

AppController* application() { return cast<AppController>(AppController_Common::appController()); }

}  // namespace

std::span<const EditorTabSpec> ActionEditor::actionTabSpecs() {
    // Static storage keeps the returned span valid after the call. The order matters:
    // restoreSelectedTab opens a new action on the first entry, tag 1.
    static constexpr EditorTabSpec specs[] = {
        {"ActionEditorInfoTab", "ActionEditorInfoTab", "Info Tab", 1, "Info", "InfoEditorUnselected.png",
         "InfoEditorSelected.png"},
        {"ActionEditorDateTab", "ActionEditorDateTab", "Dates Tab", 2, "Dates", "DateEditorUnselected.png",
         "DateEditorSelected.png"},
        {"ActionEditorNoteTab", "ActionEditorNoteTab", "Note Tab", 3, "Note", "NoteEditorUnselected.png",
         "NoteEditorSelected.png"},
        {"ActionEditorAttachmentsTab", "ActionEditorAttachmentsTab", "Attachments Tab", 4, "Attachments",
         "AttachmentEditorUnselected.png", "AttachmentEditorSelected.png"},
    };
    return specs;
}

ActionEditor* ActionEditor::sharedActionEditor() {
    // leakRef gives up the owning reference without releasing it, so the editor is never destroyed
    // and the plain pointer stays valid.
    static ActionEditor* shared = make<ActionEditor>().leakRef();
    return shared;
}

Ref<ActionEditor> ActionEditor::actionEditorNewTask(TQMTask* action) {
    Ref<ActionEditor> editor = make<ActionEditor>();
    // The mode comes before the content, so whatever setAction triggers already sees a new action,
    // and viewDidLoad later picks Cancel and Save instead of Done.
    editor->setEditingNewAction(true);
    editor->setAction(action);
    return editor;
}

Ref<ActionEditor> ActionEditor::actionEditorForNewInboxTask(TQMTask* action) {
    Ref<ActionEditor> editor = actionEditorNewTask(action);
    editor->setAppearsOverDetailView(false);
    return editor;
}

bool ActionEditor::isValidActionEditorContent(NSObject* content) {
    // No content counts as valid. The last test lets in other objects that can be written by key,
    // which is how the tabs store their values.
    return !content || cast<TQMTask>(content) || cast<NSDictionary>(content) ||
           respondsToSelector(content, "setValue:forKey:");
}

// Also null when the content is a dictionary or absent, so callers must check the result even with
// the database open.
TQMTask* ActionEditor::liveAction() const { return isDatabaseStillLoading() ? nullptr : cast<TQMTask>(action()); }

void ActionEditor::setEditingNewAction(bool editing) {
    // An editor starts with the flag false, so setting false on a fresh one returns here without
    // giving it an autosave name; viewDidLoad sets the name for that case.
    if (editing == _editingNewInboxAction)
        return;
    _editingNewInboxAction = editing;
    setAutosaveName(editing ? ActionEditorNewActionAutosaveName : ActionEditorAutosaveName);
}

void ActionEditor::restoreSelectedTab() {
    if (_editingNewInboxAction)
        selectEditorTabWithTag_animated(actionTabSpecs().front().tag, false);
    else
        TabbedItemEditor::restoreSelectedTab();
}

Class* ActionEditor::editedObjectClass() const { return TQMTask::classObject(); }

NSString* ActionEditor::localizedConfirmDeletionButtonTitle() {
    static NSString* title = EditorLocalizedString(NS("Delete Action")).leakRef();
    return title;
}

void ActionEditor::viewDidLoad() {
    TabbedItemEditor::viewDidLoad();
    nameEditField()->setDrawsBottomBorder(false);
    nameEditField()->setPlaceholder(EditorLocalizedString(NS("action title")).get());
    // Set again here because setEditingNewAction names the editor only when the mode changes.
    setAutosaveName(_editingNewInboxAction ? ActionEditorNewActionAutosaveName : ActionEditorAutosaveName);
    UINavigationItem* item = navigationItem();
    if (_editingNewInboxAction) {
        item->setLeftBarButtonItem(
            UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemCancel, this, "cancel:").get());
        item->setRightBarButtonItem(
            UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemSave, this, "save:").get());
        item->setTitle(EditorLocalizedString(NS("New Item")).get());
        setInitialFirstResponder(nameEditField());
    } else {
        item->setRightBarButtonItem(
            UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemDone, this, "done:").get());
        item->setTitle(EditorLocalizedString(NS("Action")).get());
    }
}

void ActionEditor::contentDidChange() {
    TabbedItemEditor::contentDidChange();
    // The tabs may not exist yet; a null array counts as zero and the loop is skipped.
    NSArray* tabs = editorTabs();
    for (NSUInteger index = 0, count = tabs ? tabs->count() : 0; index < count; ++index)
        if (auto* tab = cast<ActionEditorTab>(tabs->objectAtIndex(index)))
            tab->actionChanged();
}

void ActionEditor::validateToolbarItems(NSArray* items) {
    TabbedItemEditor::validateToolbarItems(items);
    // The mail item is recognised by its action's name, so this string must match the one
    // registered for sendActionViaEmail.
    for (NSUInteger index = 0, count = items ? items->count() : 0; index < count; ++index)
        if (auto* item = cast<UIBarButtonItem>(items->objectAtIndex(index)); item && item->action() == "sendActionViaEmail:")
            item->setEnabled(MFMailComposeViewController::canSendMail());
}

void ActionEditor::sendActionViaEmail(NSObject*) {
    editorWillDismiss();
    // The completion runs after the panel has gone, so it carries its own reference to the editor,
    // from which it reads the action.
    Ref<ActionEditor> self = this;
    dismissEditorAnimated_completion(true, [self] {
        AppController* delegate = application();
        if (!delegate)
            return;
        // Pending changes are saved first, so the mail is made from an action whose last edits are
        // already stored.
        delegate->saveTransactionIfNeeded();
        delegate->mailAction(cast<TQMTask>(self->action()));
    });
}

void ActionEditor::done(NSObject*) {
    setDismissing(true);
    // A reference local to this function would end with it; this one also covers callers further
    // up the stack that still use the editor after the dismissal.
    keepUntilEndOfEvent(this);
    endEditing_avoidKeyboardAnimation(true, true);
    editorWillDismiss();
    dismissEditorAnimated(true);
}

void ActionEditor::save(NSObject*) {
    Ref<ActionEditor> hold = this;
    endEditing_avoidKeyboardAnimation(true, true);
    // Announces a save, where done announces only a dismissal; the action itself stays in place.
    editorWillSave();
    dismissEditorAnimated(true);
}

void ActionEditor::cancel(NSObject*) {
    Ref<ActionEditor> hold = this;
    // Editing ends while the action is still the content, so a field that writes its text on
    // losing focus still has an object to write to.
    endEditing_avoidKeyboardAnimation(true, true);
    editorWillCancel();
    if (!isDatabaseStillLoading()) {
        Ref<NSObject> action = this->action();
        // The deleted action stays in memory until the event is over, for code up the stack that
        // may still point to it.
        keepUntilEndOfEvent(action.get());
        // Detached before the deletion, so the editor and its tabs no longer show the object when
        // it is deleted.
        setAction(nullptr);
        if (auto* task = cast<TQMTask>(action.get())) {
            // The links to the project are undone while the task still exists. A failed deletion
            // is only logged, and the panel closes regardless.
            task->recursivelyDisassociateFromProject();
            Ref<NSError> error;
            if (VYVEditingContext* context = task->editingContext(); context && !context->deleteObject_error(task, &error))
                NSLog(NS("Error deleting task: %@"), error ? error->localizedDescription().get() : nullptr);
        }
    }
    dismissEditorAnimated(true);
}

void ActionEditor::applicationWillTerminate(NSNotification* notification) {
    // An existing action needs only the base class's handling. A new one is treated as if Save had
    // been pressed, without the dismissal, and is then written out at once because the process is
    // about to end.
    if (!_editingNewInboxAction) {
        TabbedItemEditor::applicationWillTerminate(notification);
        return;
    }
    endEditing_avoidKeyboardAnimation(true, true);
    editorWillSave();
    if (AppController* delegate = application())
        delegate->saveTransactionIfNeeded();
}

void ActionEditor::beginUndoGrouping() {
    // While the database is loading, the edits go to a dictionary rather than to the model, so no
    // undo group is opened for them.
    if (!isDatabaseStillLoading())
        TabbedItemEditor::beginUndoGrouping();
}

void ActionEditor::endUndoGrouping() {
    if (!isDatabaseStillLoading())
        TabbedItemEditor::endUndoGrouping();
}
