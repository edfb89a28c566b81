/*
 * Lists the places one action can move to and carries out the chosen move. rebuildCandidates walks
 * the task tree and records each possible new parent with its indentation; the table shows these
 * after a few fixed rows, so a row number minus the fixed count indexes both lists. chooseRow
 * accepts only selectable rows, changes the model, names the undo step and then tells the
 * delegate. Converting to a project takes its own path, which also gives up the action.
 */
#include "app/Classes/Editors/ActionReorganizeController.h"

#include "app/Classes/AppController.h"
#include "app/Classes/Editors/EditorModelAccess.h"
#include "app/Classes/Editors/EditorStrings.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "model/TQMFolder.h"
#include "model/TQMModelKeys.h"
#include "model/TQMPerspective.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMTask.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSPredicate.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UITableViewCell.h"

VORN_DEFINE_CLASS(ActionReorganizeController, ReorganizeController)

namespace {

bool isRemaining(TQMTask* task) {
    // Built on first use and kept for the life of the process, which is why its reference is given
    // away.
    static NSPredicate* remaining = TQMPerspective::remainingTaskFilterPredicate().leakRef();
    return remaining->evaluateWithObject(task);
}

}  // namespace

ActionReorganizeController::ActionReorganizeController() { setTitle(EditorLocalizedString(NS("Move Action")).get()); }

bool ActionReorganizeController::canMoveUpToContainer() {
    if (!_action)
        return false;
    TQMTreeObject* parent = _action->parent();
    // An inbox action at the top level has no parent, so having one means it can move up.
    // Elsewhere the top level is the project's own task, and an action directly under it is
    // already there.
    if (TQMTask::inInbox(_action.get()))
        return parent != nullptr;
    return parent && parent != _action->containingProjectTask();
}

void ActionReorganizeController::addActionsInAction(TQMTask* parent, NSInteger level) {
    Ref<NSArray> actions = EditorSortedActionsOfTask(parent);
    for (NSUInteger index = 0; index < actions->count(); ++index) {
        auto* child = cast<TQMTask>(actions->objectAtIndex(index));
        // Skipping the action also skips everything below it, since the recursion is not entered.
        // That keeps it from being moved inside its own descendant, which would make a loop in the
        // tree. Likewise, children of a task that is not remaining are not offered.
        if (child == _action.get() || !isRemaining(child))
            continue;
        // A parent is added before its children, so the list reads as an outline: A at level 1,
        // its child B at 2, then the next sibling C at 1.
        addCandidate(child, level);
        addActionsInAction(child, level + 1);
    }
}

void ActionReorganizeController::rebuildCandidates() {
    clearCandidates();
    if (!_action)
        return;
    if (!TQMTask::inInbox(_action.get())) {
        // The project's task is not a candidate itself; the row for moving up stands for it.
        addActionsInAction(_action->containingProjectTask(), 1);
        return;
    }
    Ref<NSArray> inbox = application() ? application()->inboxTasks() : NSArray::array();
    for (NSUInteger index = 0; index < inbox->count(); ++index) {
        auto* task = cast<TQMTask>(inbox->objectAtIndex(index));
        // Nested tasks are left out here because the recursion lists them under their parents;
        // otherwise they would appear twice.
        if (task == _action.get() || task->parent() || !isRemaining(task))
            continue;
        addCandidate(task, 1);
        addActionsInAction(task, 2);
    }
}

bool ActionReorganizeController::isRowSelectable(NSInteger row) {
    if (row == HeadingRow)
        return false;
    if (row == MoveUpRow)
        return canMoveUpToContainer();
    // With four candidates the last selectable row is fixedRowCount() + 3.
    return row >= 0 && row < fixedRowCount() + static_cast<NSInteger>(candidates()->count());
}

CGFloat ActionReorganizeController::tableView_heightForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    // No height hides the row but keeps its number, so the rows after it do not shift.
    if (row(indexPath) == MoveUpRow && !canMoveUpToContainer())
        return 0;
    return tableView->rowHeight();
}

Ref<UITableViewCell> ActionReorganizeController::tableView_cellForRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    // The qualifier reaches the free function, which the local variable of the same name hides.
    const NSInteger row = ::row(indexPath);
    Ref<UIColor> actionable = UIColor_VornExtensions::actionableTextLabelColor();
    if (row == ConvertRow)
        return rowCell(EditorLocalizedString(NS("Convert to Project")).get(), actionable.get(), nullptr, 0, true);
    if (row == MoveUpRow) {
        Ref<NSString> container;
        if (_action && TQMTask::inInbox(_action.get()))
            container = EditorLocalizedString(NS("Inbox"));
        else if (TQMTask* project = _action ? _action->containingProjectTask() : nullptr)
            container = cast<NSString>(project->valueForKey(TQMNameKey).get());
        Ref<NSString> title = NSString::stringWithFormat(EditorLocalizedString(NS("Move up to: \u201c%@\u201d")).get(),
                                                         container.get());
        Ref<UITableViewCell> cell = rowCell(title.get(), actionable.get(), nullptr, 0, true);
        cell->setHidden(!canMoveUpToContainer());
        return cell;
    }
    if (row == HeadingRow)
        return rowCell(EditorLocalizedString(NS("Move inside another item:")).get(), UIColor::grayColor().get(), nullptr,
                       0, false);
    // The first row after the fixed ones gives index 0. The name and the indentation are taken at
    // the same index, so the two lists must stay in step.
    const NSUInteger index = static_cast<NSUInteger>(row - fixedRowCount());
    NSObject* candidate = candidates()->objectAtIndex(index);
    return rowCell(cast<NSString>(candidate->valueForKey(TQMNameKey).get()), UIColor::blackColor().get(), nullptr,
                   indentations()[index], true);
}

void ActionReorganizeController::chooseRow(NSInteger row) {
    if (!_action || !isRowSelectable(row))
        return;
    // The delegate may let go of this controller during a callback; this keeps it alive until the
    // method returns, including through the conversion.
    Ref<ActionReorganizeController> hold = this;
    if (row == ConvertRow) {
        convertToProject();
        return;
    }
    TQMTask* destination = nullptr;
    if (row == MoveUpRow) {
        if (TQMTask::inInbox(_action.get())) {
            // The top of the inbox has no task of its own, so the parent is cleared and the inbox
            // flag set. The destination stays null, and the delegate receives that null.
            _action->setValue_forKey(nullptr, TQMParentKey);
            _action->setValue_forKey(NSNumber::numberWithBool(true).get(), TQMInInboxKey);
        } else {
            destination = _action->containingProjectTask();
            EditorMakeLastActionOfTask(_action.get(), destination);
        }
    } else {
        destination = cast<TQMTask>(candidates()->objectAtIndex(static_cast<NSUInteger>(row - fixedRowCount())));
        EditorMakeLastActionOfTask(_action.get(), destination);
    }
    EditorSetUndoActionName(NS("Move Action"));
    if (_delegate)
        _delegate->actionReorganizeController_didMoveActionToParentAction(this, destination);
}

void ActionReorganizeController::convertToProject() {
    // Told while the action is still in place, before anything changes.
    if (_delegate)
        _delegate->actionReorganizeControllerWillConvertActionToProject(this);
    // The local reference keeps the action alive through the conversion, while the controller
    // already holds none, so a further chooseRow does nothing.
    Ref<TQMTask> action = std::move(_action);
    _action = nullptr;
    // The null folder stands for the top level. Using the count as the index puts the project
    // last: with five entries, at index 5.
    Ref<NSMutableArray> topLevel = TQMFolderChildrenSortedByRank(EditorEditingContext(), nullptr);
    Ref<TQMProjectInfo> project = action->becomeProjectInFolder_atIndex_amongSections(nullptr, topLevel->count(), topLevel.get());
    EditorSetUndoActionName(NS("Convert to Project"));
    if (_delegate)
        _delegate->actionReorganizeController_didConvertActionToProject(this, project.get());
    // The message is sent by name, so the receiver is first asked whether it responds. Navigation
    // comes after the delegate has heard of the new project.
    if (AppController* delegate = application(); delegate && respondsToSelector(delegate, "navigateToDetailsForModelObject:"))
        sendMessage<void>(delegate, "navigateToDetailsForModelObject:", static_cast<NSObject*>(project.get()));
}
