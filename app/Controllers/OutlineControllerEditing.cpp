// The list's editing commands: the "+" menu and the new folders, projects, contexts and actions it
// makes, cut, copy and paste of action rows through the pasteboard's tasks form, deleting by swipe
// and in edit mode (saved when edit mode ends), and dragging actions within and between projects.
// Each command names its undo action; outside edit mode a change saves at once and the list
// updates with animation.
#include "app/Controllers/OutlineController.h"

#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/Editors/Action/ActionEditor.h"
#include "app/Classes/Editors/OptionPickerController.h"
#include "app/Classes/Editors/OptionPickerItem.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Controllers/ActionCell.h"
#include "app/Controllers/ContainerEditorOpening.h"
#include "app/Controllers/FlattenedSection.h"
#include "app/Controllers/InboxOutlineNode.h"
#include "model/NSArray+TQMExtensions.h"
#include "model/TQMContext.h"
#include "model/TQMEditingContext.h"
#include "model/TQMFolder.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMRankSortDescriptors.h"
#include "model/TQMTask.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIMenuController.h"
#include "platform/UIKit/UIPasteboard.h"
#include "sync/TQMTask+Pasteboard.h"
#include "sync/XMLData/PasteboardXMLExporter.h"
#include "sync/XMLData/XMLDataStore.h"

namespace {

AppController* editingApplication() { return AppController_Common::appController(); }

// Null while there is no application object, so a command checks the result before it inserts or
// deletes anything.
TQMEditingContext* editingContext() {
    AppController* app = editingApplication();
    return app ? app->editingContext() : nullptr;
}

// The name is passed as its untranslated key and localized here, so callers must not localize it
// first.
void nameUndo(NSString* name) { AppController::sharedUndoManager()->setActionName(AppLocalizedString(name)); }

// The callers count on a plain no for null and for objects outside the model, which lets them test
// a candidate parent without checking it first.
bool isLive(NSObject* object) {
    auto* model = cast<TQMObject>(object);
    return model && !model->hasBeenDeletedOrInvalidated();
}

// Read by key, so one helper serves folders and contexts alike.
NSString* hierarchicalName(NSObject* object) { return cast<NSString>(object->valueForKey(NS("hierarchicalName")).get()); }

// The title is localized here, but the detail text is taken as it comes: callers localize it or
// build it from names first. Picking the item sends the action selector to the target.
Ref<OptionPickerItem> menuItem(NSObject* target, NSString* title, NSString* imageName, SEL action, NSString* detail) {
    Ref<OptionPickerItem> item = make<OptionPickerItem>(AppLocalizedString(title).get());
    item->setImage(UIImage::imageNamed(imageName).get());
    item->setTarget(target);
    item->setAction(action);
    item->setDetailText(detail);
    return item;
}

// The folder a new folder or project goes into: the sender node's, expanded to show it, else the
// list's; none (the top level) unless that is a folder still there.
TQMFolder* folderForNewObject(NSObject* sender, NSObject* topLevelObject) {
    // The sender is an outline node when the command comes from a row, and something else, such as
    // a menu item, otherwise. A node's object wins even when it is no folder: for a project's node
    // the list's own folder isn't tried, and the new object goes to the top level.
    auto* node = cast<OutlineNode>(sender);
    NSObject* candidate = node && node->representedObject() ? node->representedObject() : nullptr;
    if (!candidate && cast<TQMFolder>(topLevelObject))
        candidate = topLevelObject;
    // A folder deleted in the meantime counts as no folder, so nothing is added beneath an object
    // that is gone.
    auto* parent = isLive(candidate) ? cast<TQMFolder>(candidate) : nullptr;
    if (parent && node)
        node->setExpanded(true);
    return parent;
}

}  // namespace

// The "+" menu.

void OutlineController::plusButton(NSObject*) {
    // A tap while a popover is up closes it. If that popover was this menu, the tap ends there, so
    // the button works as a toggle; if it was another picker, the menu opens in its place. The tag
    // is read first because the answer is needed after the picker has been dismissed.
    if (_viewPickerPopover) {
        const bool menuWasOpen = _optionPicker && _optionPicker->tag() == PlusMenuTag;
        dismissModalPickers(true);
        if (menuWasOpen)
            return;
    }
    dismissSearchControllerAnimated(true);

    Ref<NSMutableArray> items = NSMutableArray::array();
    // Built ahead because three branches may add it, each at its own place in the order.
    Ref<OptionPickerItem> addAction =
        menuItem(this, NS("New Action"), NS("NewAction.png"), "newAction:", addActionDetailText().get());
    NSObject* top = _topLevelObject;
    if (onlyShowAddAction()) {
        if (shouldShowAddAction())
            items->addObject(addAction);
    } else if (_showProjectsAtTopLevel) {
        // The detail tells where the new object will land: a folder named Work gives "in “Work”".
        // A deleted folder reads "at top level", which agrees with folderForNewObject, as that
        // then answers null.
        Ref<NSString> where = cast<TQMFolder>(top) && isLive(top)
                                  ? NSString::stringWithFormat(AppLocalizedString(NS(u"in \u201c%@\u201d")).get(),
                                                               hierarchicalName(top))
                                  : AppLocalizedString(NS("at top level"));
        // A list standing on something other than a folder, a single project for example, has no
        // place for projects or folders, so both items are left out.
        if (!top || cast<TQMFolder>(top)) {
            items->addObject(menuItem(this, NS("New Project"), NS("NewProject.png"), "newProject:", where));
            items->addObject(menuItem(this, NS("New Folder"), NS("NewFolder.png"), "newFolder:", where));
        }
        if (shouldShowAddAction())
            items->addObject(addAction);
    } else {
        Ref<NSString> where = cast<TQMContext>(top) && isLive(top)
                                  ? NSString::stringWithFormat(NS("%@ %@"),
                                                               AppLocalizedString(NS("Create a new context under")).get(),
                                                               hierarchicalName(top))
                                  : AppLocalizedString(NS("at top level"));
        // Offered whatever the list stands on: when that is no live context, newContext makes one
        // at the top level, as the detail text says.
        items->addObject(menuItem(this, NS("New Context"), NS("NewContext.png"), "newContext:", where));
        if (shouldShowAddAction())
            items->addObject(addAction);
    }
    // Added after all three branches, so the menu has at least this item even when no other
    // applies.
    items->addObject(menuItem(this, NS("Quick Entry"), NS("NewQuickEntry.png"), "showQuickEntry:",
                              AppLocalizedString(NS("in Inbox"))));

    Ref<OptionPickerController> picker = make<OptionPickerController>(UITableViewStylePlain);
    // The tag is how the next tap on the button recognizes this menu among the other pickers.
    picker->setTag(PlusMenuTag);
    picker->setItems(items);
    picker->tableView()->setScrollEnabled(false);
    customToolbar();
    presentOptionPicker_fromItem(picker.get(), _plusItem);
}

// New objects.

void OutlineController::newFolder(NSObject* sender) {
    dismissModalPickers(true);
    TQMEditingContext* context = editingContext();
    if (!context)
        return;
    Ref<VYVObject> folder = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext(TQMFolderEntityName, context);
    TQMFolder* parent = folderForNewObject(sender, _topLevelObject);
    // A null parent stands for the top level. The folder is placed before the list is updated, so
    // that its row appears where it belongs.
    TQMAddObjectAtEndOfFolder(context, parent, folder);
    nameUndo(NS("New Folder"));
    // The row has to exist before the list can scroll to it, so the update runs first and without
    // animation.
    updateOutlineWithAnimation(false);
    // The row is looked up by the object's persistent identifier, since its index isn't known
    // after the update.
    _scrollToIdentifier_animated(cast<NSString>(folder->valueForKey(NS("persistentIdentifier")).get()), false);
    ContainerEditorOpening::presentEditorForObject(folder.get(), true);
}

void OutlineController::newProject(NSObject* sender) {
    dismissModalPickers(true);
    TQMEditingContext* context = editingContext();
    if (!context)
        return;
    // The folder is settled before anything is made, because the call below creates the project
    // and places it in one step, unlike newFolder, which inserts first and then adds.
    TQMFolder* parent = folderForNewObject(sender, _topLevelObject);
    Ref<TQMProjectInfo> project = TQMProjectInfo::addProjectAtEndOfFolder_editingContext(parent, context);
    project->setStatus(TQMStatusActive);
    nameUndo(NS("New Project"));
    updateOutlineWithAnimation(false);
    _scrollToIdentifier_animated(cast<NSString>(project->valueForKey(NS("persistentIdentifier")).get()), false);
    ContainerEditorOpening::presentEditorForObject(project.get(), true);
}

void OutlineController::newContext(NSObject* sender) {
    dismissModalPickers(true);
    TQMEditingContext* context = editingContext();
    if (!context)
        return;
    // A node counts here if it stands for a context; for any other node the list's own object is
    // tried next. This differs from folderForNewObject, where any object of the node shuts out the
    // list's.
    auto* node = cast<OutlineNode>(sender);
    NSObject* candidate = node ? node->representedObject() : nullptr;
    if (!cast<TQMContext>(candidate))
        candidate = _topLevelObject;
    // With no live context to go under, the parent is null and the new context joins the top
    // level.
    auto* parent = isLive(candidate) ? cast<TQMContext>(candidate) : nullptr;
    Ref<TQMContext> made =
        cast<TQMContext>(VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext(TQMContextEntityName, context).get());
    made->becomeLastChildOf(parent);
    nameUndo(NS("New Context"));
    ContainerEditorOpening::presentEditorForObject(made.get(), true);
    // The application can't be null here, as the editing context came from it. It is asked by
    // selector whether it can focus on a container; if it can, the new context is brought up that
    // way instead of by scrolling this list.
    NSObject* app = editingApplication();
    if (respondsToSelector(app, "focusOnContainer:"))
        sendMessage<void>(app, "focusOnContainer:", static_cast<NSObject*>(made.get()));
}

void OutlineController::newAction(NSObject* sender) {
    dismissModalPickers(true);
    TQMEditingContext* context = editingContext();
    auto* node = cast<OutlineNode>(sender);
    NSObject* from = node ? node->representedObject() : nullptr;
    // An action can be made in a project or under a context. A node for something else, or no
    // node, falls back to what the list stands on.
    if (!cast<TQMProjectInfo>(from) && !cast<TQMContext>(from))
        from = _topLevelObject;
    // Without a usable place the command turns into Quick Entry, so the tap still gives the user
    // somewhere to type. A deleted project or context ends up here too, and so does a missing
    // editing context if there is an application to ask.
    if (!context || !(cast<TQMProjectInfo>(from) || cast<TQMContext>(from)) || !isLive(from)) {
        if (AppController* app = editingApplication())
            app->showQuickEntry(true);
        return;
    }
    if (node)
        node->setExpanded(true);
    Ref<TQMTask> action;
    // In a project the action becomes the last child of the project's root task. Under a context
    // it has no project to belong to, so it is made at the end of the inbox and then given the
    // context.
    if (auto* project = cast<TQMProjectInfo>(from)) {
        action = TQMTask::createActionInParent_editingContext(project, context);
        action->becomeLastChildOf(project->task());
    } else {
        action = TQMTask::createInboxInEditingContext_movingToEndOfInbox(context, true);
        action->setValue_forKey(from, TQMContextKey);
    }
    setPropertiesOnNewAction(action);
    // A name keeps the new row from being taken for an empty one while the list scrolls to it.
    action->setValue_forKey(NS(" "), NS("name"));
    nameUndo(NS("New Action"));
    // This update and the scroll after it must run while the name set above is in place.
    updateOutlineWithAnimation(false);
    _scrollToIdentifier_animated(cast<NSString>(action->valueForKey(NS("persistentIdentifier")).get()), false);
    ActionEditor* editor = ActionEditor::sharedActionEditor();
    editor->setAction(action);
    action->setValue_forKey(NS(""), NS("name"));
    // Set before the editor is presented, so that the name field has the keyboard as soon as it
    // appears.
    editor->setUsesNameEditFieldAsInitialFirstResponder(true);
    editor->presentEditorAnimated(true);
}

// The clipboard.

void OutlineController::copyActionCell(ActionCell* cell) {
    AppController* app = editingApplication();
    if (cell && cell->action() && app)
        writeToPasteboard_withDataStore(cell->action(), UIPasteboard::generalPasteboard(), app->dataStore());
}

void OutlineController::cutActionCell(ActionCell* cell) {
    if (!cell || !cell->action())
        return;
    copyActionCell(cell);
    // Only a pasteboard that holds the whole task may stand for the deleted one: when its XML
    // could not be made, the name alone would be there and the rest of the task lost.
    if (!UIPasteboard::generalPasteboard()->containsPasteboardTypes(NSArray::arrayWithObject(TQMPasteboardTypeTasks)))
        return;
    _deleteTask(cell->action());
    nameUndo(NS("Cut"));
    _saveAndUpdate();
}

// Builds a new task in the editing context from the pasteboard, or returns null when that yields
// neither a task nor a project. The task has no chosen place yet: the caller must set its inbox
// flag, parent and rank, and then save.
Ref<TQMTask> OutlineController::_taskFromPasteboard() {
    AppController* app = editingApplication();
    TQMEditingContext* context = editingContext();
    if (!app || !context)
        return nullptr;
    Ref<VYVObject> pasted = TQMTask_Pasteboard::createFromPasteboard_inEditingContext_withDataStore(
        UIPasteboard::generalPasteboard(), context, app->dataStore());
    // Rows, parents and ranks are handled through tasks, so a project is represented by its root
    // task.
    if (auto* project = cast<TQMProjectInfo>(pasted.get()))
        return project->task();
    return cast<TQMTask>(pasted.get());
}

void OutlineController::pasteActionCell(ActionCell* cell) {
    TQMTask* near = cell ? cell->action() : nullptr;
    if (!near)
        return;
    Ref<TQMTask> pasted = _taskFromPasteboard();
    if (!pasted)
        return;
    // Beside an inbox task the pasted one drops its context, as it does in pasteActionIntoInbox.
    // Its inbox flag, parent and rank are left to the move below, which puts it right after the
    // cell's action.
    if (auto* inInbox = cast<NSNumber>(near->valueForKey(TQMInInboxKey).get()); inInbox && inInbox->boolValue())
        pasted->setValue_forKey(nullptr, TQMContextKey);
    moveTask_nearTask_shouldPlaceBefore(pasted, near, false);
    nameUndo(NS("Paste"));
    _saveAndUpdate();
}

void OutlineController::pasteActionIntoInbox() {
    Ref<TQMTask> pasted = _taskFromPasteboard();
    AppController* app = editingApplication();
    if (!pasted || !app)
        return;
    pasted->setValue_forKey(NSNumber::numberWithBool(true), TQMInInboxKey);
    pasted->setParent(nullptr);
    pasted->setValue_forKey(nullptr, TQMContextKey);
    // Index 0 ranks the pasted task ahead of those already in the inbox.
    moveObjects_toIndex_inArraySortedByIntegerKey(app->inboxTasks(), NSArray::arrayWithObject(pasted), 0, TQMRankKey);
    nameUndo(NS("Paste"));
    _saveAndUpdate();
}

void OutlineController::pasteActionIntoProject(TQMProjectInfo* project) {
    AppController* app = editingApplication();
    // Without a project the pasteboard isn't read at all; otherwise a task would be created with
    // nowhere to put it.
    Ref<TQMTask> pasted = project ? _taskFromPasteboard() : nullptr;
    if (!pasted || !app)
        return;
    pasted->setValue_forKey(NSNumber::numberWithBool(false), TQMInInboxKey);
    TQMTask* root = project->task();
    // The children are taken before the pasted task gets its parent and put in rank order, so that
    // index 0 means the top of the project as the user sees it.
    Ref<NSArray> children = root->childrenArray()->sortedArrayUsingDescriptors(TQMRankSortDescriptors());
    moveObjects_toIndex_inArraySortedByIntegerKey(children, NSArray::arrayWithObject(pasted), 0, TQMRankKey);
    pasted->setParent(root);
    nameUndo(NS("Paste"));
    _saveAndUpdate();
}

void OutlineController::deleteActionCell(ActionCell* cell) {
    if (!cell || !cell->action())
        return;
    _deleteTask(cell->action());
    nameUndo(NS("Delete"));
    _saveAndUpdate();
}

// Saves first and then animates the list to the new state. The cell commands end here, after the
// undo action has been named; deletions made through the table wait for setEditing_animated
// instead.
void OutlineController::_saveAndUpdate() {
    if (AppController* app = editingApplication())
        app->saveTransactionIfNeeded();
    updateOutlineWithAnimation(true);
}

void OutlineController::_deleteTask(TQMTask* task) {
    TQMEditingContext* context = editingContext();
    if (!task || !context)
        return;
    // This must come before the deletion, since it needs the task still in place to detach it.
    task->recursivelyDisassociateFromProject();
    Ref<NSError> error;
    // A failed deletion is logged and not passed on: callers get no result to test.
    if (!context->deleteObject_error(task, &error))
        NSLog(NS("Error deleting task: %@"), error ? error->localizedDescription().get() : nullptr);
}

void OutlineController::moveTask_nearTask_shouldPlaceBefore(TQMTask* task, TQMTask* near, bool before) {
    // Order by hand belongs to the lists of projects. In a list of contexts the call leaves the
    // task as it is.
    if (!_showProjectsAtTopLevel || !task || !near)
        return;
    // A missing flag counts as not being in the inbox.
    auto inInbox = [](TQMTask* which) {
        auto* flag = cast<NSNumber>(which->valueForKey(TQMInInboxKey).get());
        return flag && flag->boolValue();
    };
    // The task first takes over the neighbour's home. Beside a project's task it leaves the inbox
    // and shares that parent, whose summaries are then recomputed; beside an inbox task it enters
    // the inbox and loses its parent. When both are in the inbox already, the rank alone changes.
    if (!inInbox(near)) {
        task->setValue_forKey(NSNumber::numberWithBool(false), TQMInInboxKey);
        TQMTreeObject* parent = near->parent();
        task->setParent(parent);
        if (parent)
            parent->updateSummaries();
    } else if (!inInbox(task)) {
        task->setValue_forKey(NSNumber::numberWithBool(true), TQMInInboxKey);
        task->setParent(nullptr);
    }
    // Read after the home has changed, because the index counts within the neighbour's group. With
    // the neighbour at index 2, "before" gives 2 and "after" gives 3. If it isn't found, the task
    // goes to the end; with no peers at all, the index is 0 in an empty array.
    Ref<NSMutableArray> peers = near->rankSortedPeers();
    NSUInteger index = peers ? peers->indexOfObjectIdenticalTo(near) : NSNotFound;
    index = index == NSNotFound ? (peers ? peers->count() : 0) : index + (before ? 0 : 1);
    moveObjects_toIndex_inArraySortedByIntegerKey(peers ? peers.get() : NSArray::array().get(),
                                                  NSArray::arrayWithObject(task), index, TQMRankKey);
}

// Edit mode and the table's editing.

void OutlineController::setEditing_animated(bool editing, bool animated) {
    // Row deletions raise this flag without saving, so a whole round of them is written in one go
    // when the mode changes. The flag is cleared after the save and the update, and a change of
    // mode with nothing pending skips both.
    if (_hasMadeChanges) {
        if (AppController* app = editingApplication())
            app->saveTransactionIfNeeded();
        updateOutlineWithAnimation(animated);
        _hasMadeChanges = false;
    }
    VornViewController::setEditing_animated(editing, animated);
    // The table keeps an edit mode of its own, which has to follow the controller's for the delete
    // and drag controls to show.
    if (_tableView)
        _tableView->setEditing_animated(editing, animated);
    if (AppController* app = editingApplication())
        if (VornContentViewController* content = app->contentViewController())
            content->updateToolbarAnimated(animated);
}

// Another table that uses this controller gets a no, as do rows that stand for something other
// than a task, such as projects.
bool OutlineController::tableView_canEditRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    return tableView == _tableView.get() && cast<TQMTask>(_modelObjectAtIndexPath_inTableView(indexPath, tableView).get());
}

UITableViewCellEditingStyle OutlineController::tableView_editingStyleForRowAtIndexPath(UITableView* tableView,
                                                                                      NSIndexPath* indexPath) {
    return tableView_canEditRowAtIndexPath(tableView, indexPath) ? UITableViewCellEditingStyleDelete
                                                                 : UITableViewCellEditingStyleNone;
}

// The style isn't looked at, because deleting is the one edit that
// tableView_editingStyleForRowAtIndexPath offers.
void OutlineController::tableView_commitEditingStyle_forRowAtIndexPath(UITableView* tableView,
                                                                      UITableViewCellEditingStyle,
                                                                      NSIndexPath* indexPath) {
    nameUndo(NS("Delete Action"));
    if (auto* task = cast<TQMTask>(_modelObjectAtIndexPath_inTableView(indexPath, tableView).get()))
        _deleteTask(task);
    // Leaves the save and the list update to setEditing_animated.
    _hasMadeChanges = true;
}

// Stricter than editing: in a list of contexts a task can be deleted but not dragged, since
// moveTask_nearTask_shouldPlaceBefore does nothing there.
bool OutlineController::tableView_canMoveRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    return _showProjectsAtTopLevel && tableView_canEditRowAtIndexPath(tableView, indexPath);
}

// While the finger moves, the table asks where the row may land. The search starts at the proposed
// place and steps upwards until _validateProposal accepts one, possibly adjusted by a row. It ends
// at the latest above the first row of the first section, and the row then goes back to where it
// came from.
Ref<NSIndexPath> OutlineController::tableView_targetIndexPathForMoveFromRowAtIndexPath_toProposedIndexPath(
    UITableView* tableView, NSIndexPath* source, NSIndexPath* proposal) {
    Ref<TQMTask> task = cast<TQMTask>(_modelObjectAtIndexPath_inTableView(source, tableView).get());
    Ref<NSIndexPath> place = proposal;
    while (place) {
        if (Ref<NSIndexPath> valid = _validateProposal_forTableView_sourcePath_sourceTask(place, tableView, source, task))
            return valid;
        place = _decrementPath_forTableView(place, tableView);
    }
    return source;
}

Ref<NSIndexPath> OutlineController::_validateProposal_forTableView_sourcePath_sourceTask(NSIndexPath* proposal,
                                                                                       UITableView* tableView,
                                                                                       NSIndexPath* source,
                                                                                       TQMTask* task) {
    // Going back to the starting place is fine whatever is there, so it is answered before the
    // other tests.
    if (proposal == source || (proposal && source && proposal->isEqual(source)))
        return source;
    const NSInteger sectionIndex = section(proposal);
    if (sectionIndex < 0 || static_cast<NSUInteger>(sectionIndex) >= _flattenedSections->count())
        return nullptr;
    auto* flattened = cast<FlattenedSection>(_flattenedSections->objectAtIndex(sectionIndex));
    // Row 0 is judged by the section's own node. Caps refuse the drop; a project or the inbox
    // accepts it, and a folder's node does not.
    if (row(proposal) == 0) {
        if (flattened->sectionCap() || flattened->folderCap())
            return nullptr;
        OutlineNode* node = flattened->outlineNode();
        const bool accepts = node && (cast<TQMProjectInfo>(node->representedObject()) || InboxOutlineNode::isInboxOutlineNode(node));
        return accepts ? Ref<NSIndexPath>(proposal) : nullptr;
    }
    id object = _modelObjectAtIndexPath_inTableView(proposal, tableView);
    // A task can't be dropped among its own descendants, as it would then become its own ancestor.
    if (auto* target = cast<TQMTask>(object.get()))
        return task && target->isDescendantOfObject(task) ? nullptr : Ref<NSIndexPath>(proposal);
    if (!cast<TQMProjectInfo>(object.get()))
        return nullptr;
    // The task should land just below a project's row. Dragged down within a section, it leaves a
    // gap that shifts the project up: from row 2 to a project at row 6, the project ends at 5 and
    // the task at 6, so the proposal stands. Dragged up from row 5 to a project at row 3, nothing
    // above shifts and the answer must be row 4.
    if (section(proposal) == section(source) && row(proposal) >= row(source))
        return proposal;
    return indexPathForRow_inSection(row(proposal) + 1, section(proposal));
}

// One step up. From row 0 it goes to the place after the last row of the section above: if that
// section has 4 rows, numbered 0 to 3, the result is row 4, where a drop would append. Null means
// the top of the table was reached.
Ref<NSIndexPath> OutlineController::_decrementPath_forTableView(NSIndexPath* path, UITableView* tableView) {
    if (row(path) > 0)
        return indexPathForRow_inSection(row(path) - 1, section(path));
    if (section(path) > 0)
        return indexPathForRow_inSection(tableView_numberOfRowsInSection(tableView, section(path) - 1), section(path) - 1);
    return nullptr;
}

void OutlineController::tableView_moveRowAtIndexPath_toIndexPath(UITableView* tableView, NSIndexPath* source,
                                                                 NSIndexPath* destination) {
    if (source->isEqual(destination))
        return;
    Ref<TQMTask> task = cast<TQMTask>(_modelObjectAtIndexPath_inTableView(source, tableView).get());
    if (!task)
        return;
    Ref<NSIndexPath> place = destination;
    // The task still stands above a place lower in its own section.
    if (section(place) == section(source) && row(place) >= row(source))
        place = indexPathForRow_inSection(row(place) + 1, section(place));
    id near = _modelObjectAtIndexPath_inTableView(place, tableView);
    // A task found at the place itself is the one being pushed down, so the moved task goes before
    // it.
    bool before = true;
    // Where no task stands, as past the end of a section, the search goes upwards, and the moved
    // task is then placed after the first task it meets.
    while (!cast<TQMTask>(near.get())) {
        if (row(place) == 0) {
            NSObject* sectionObject = _outlineNodeForSectionIndex(static_cast<NSUInteger>(section(place)))
                                          ? _outlineNodeForSectionIndex(static_cast<NSUInteger>(section(place)))->representedObject()
                                          : nullptr;
            // At row 0 the section's own object ends the search, so the drop doesn't run on into
            // the section above. A project takes the task as its first child; for a folder neither
            // branch below applies and nothing moves.
            if (cast<TQMProjectInfo>(sectionObject) || cast<TQMFolder>(sectionObject)) {
                near = sectionObject;
                break;
            }
        }
        place = _decrementPath_forTableView(place, tableView);
        if (!place)
            return;
        near = _modelObjectAtIndexPath_inTableView(place, tableView);
        before = false;
    }
    if (auto* nearTask = cast<TQMTask>(near.get())) {
        moveTask_nearTask_shouldPlaceBefore(task, nearTask, before);
    } else if (auto* project = cast<TQMProjectInfo>(near.get())) {
        task->setValue_forKey(NSNumber::numberWithBool(false), TQMInInboxKey);
        task->setParent(project->task());
        project->task()->updateSummaries();
        // The peers are read once the task has its new parent, so they are the project's children,
        // and index 0 puts the task at their head.
        Ref<NSMutableArray> peers = task->rankSortedPeers();
        moveObjects_toIndex_inArraySortedByIntegerKey(peers ? peers.get() : NSArray::array().get(),
                                                      NSArray::arrayWithObject(task), 0, TQMRankKey);
    }
}

// The shared menu stays at one spot on the screen, so it would be left pointing at the wrong row
// once the list scrolls.
void OutlineController::scrollViewWillBeginDragging(UIScrollView*) {
    UIMenuController::sharedMenuController()->setMenuVisible_animated(false, true);
}
