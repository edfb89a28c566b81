/*
 * Answers what kind of task an object is and what may be done with it: whether it lies in the
 * inbox, where it ranks, how it is called without a name, and whether deleting it would lose
 * anything. The answers come from stored values and from the chain of parents; the inbox answer is
 * also kept in a memo of the editing context, when the task has one. Two walks go down the
 * children: one renews the effective flags, parents first, and the other deletes empty tasks,
 * children first.
 */
#include "model/TQMTask.h"

#include <vector>

#include "foundation/Base/KZProgrammerErrors.h"
#include "model/TQMEditingContext.h"
#include "model/TQMErrors.h"
#include "model/TQMIsTrue.h"
#include "model/TQMLoadedSlot.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMVisitedSet.h"
#include "object-database/VYVEditingContext.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSSet.h"

VORN_DEFINE_CLASS(TQMTask, TQMTreeObject)
VYV_CLASS_OPERATIONS(TQMTask, TQMTaskClassOperations)

void TQMTaskClassOperations::addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) {
    TQMTreeObjectClassOperations::addDerivedPropertyNames_withEntity(names, entity);
    for (NSString* name :
         {TQMContainingProjectInfoKey, TQMNextTaskOfProjectInfoKey, TQMChildrenCountAvailableKey,
          TQMChildrenCountCompletedKey, TQMHasCompletedDescendantKey, TQMHasFlaggedTaskInTreeKey,
          TQMMinimumEstimateInTreeKey, TQMMaximumEstimateInTreeKey, TQMHasUnestimatedLeafTaskInTreeKey, TQMBlockedKey,
          TQMBlockedByFutureStartDateKey, TQMIsDueSoonKey, TQMIsOverdueKey, TQMContainsNextTaskKey,
          TQMContainingProjectContainsSingletonsKey, TQMEffectiveDateToStartKey, TQMEffectiveDateDueKey,
          TQMEffectiveFlaggedKey, TQMEffectiveInInboxKey, TQMEffectiveContainingProjectInfoActiveKey,
          TQMEffectiveContainingProjectInfoRemainingKey})
        names->addObject(name);
}

bool TQMTask::inInbox(NSObject* object) {
    auto* first = cast<TQMTask>(object);
    // An inbox item answers at once, with nothing worth remembering.
    if (first && first->ownInInbox())
        return true;
    auto* context = first ? cast<TQMEditingContext>(first->editingContext()) : nullptr;
    // Without a TQMEditingContext there is no memo, and each call walks the parents anew.
    std::unordered_map<TQMTreeObject*, bool>* memo = context ? context->taskInInboxMemo() : nullptr;
    // The tasks walked over are not in the inbox themselves: they share the answer.
    std::vector<TQMTreeObject*> walked;
    bool answer = false;
    TQMVisitedSet<TQMTask> seen;
    // A parent met twice ends the walk with the answer still false, so a cycle cannot loop
    // forever.
    for (TQMTask* task = first; task && seen.insert(task); task = cast<TQMTask>(task->parent())) {
        if (memo) {
            if (auto known = memo->find(task); known != memo->end()) {
                answer = known->second;
                break;
            }
            // The task is listed before its own mark is read, so one that ends the walk by its
            // mark is remembered too: for A under B under C, with C marked, all three are stored
            // as true. A task found in the memo ends the walk before it is listed.
            walked.push_back(task);
        }
        if (task->ownInInbox()) {
            answer = true;
            break;
        }
    }
    for (TQMTreeObject* member : walked)
        memo->emplace(member, answer);
    return answer;
}

bool TQMTask::isAction(NSObject* object) {
    auto* task = cast<TQMTask>(object);
    if (!task || inInbox(task))
        return false;
    // A task below the root has no project info of its own, so it counts as an action even in a
    // single-actions project.
    TQMProjectInfo* project = task->projectInfo();
    return !project || !TQMIsTrue(project->valueForKey(TQMContainsSingletonActionsKey));
}

TQMProjectInfo* TQMTask::projectInfo() {
    // The context keeps its registered objects, so the borrowed pointer stays valid.
    return cast<TQMProjectInfo>(TQMPrimitiveValue(this, TQMProjectInfoKey));
}

bool TQMTask::ownInInbox() { return TQMIsTrue(TQMPrimitiveValue(this, TQMInInboxKey)); }

NSObject* TQMTask::rankContainer() {
    if (ownInInbox())
        return nullptr;
    if (TQMTreeObject* container = parent())
        return container;
    TQMProjectInfo* project = projectInfo();
    if (!project)
        return nullptr;
    id folder = project->valueForKey(TQMFolderKey);
    return cast<TQMNamedObject>(folder.get());
}

Ref<NSString> TQMTask::computedHierarchicalName() {
    return projectInfo() ? TQMTreeObject::computedHierarchicalName() : Ref<NSString>(NS(""));
}

Ref<NSString> TQMTask::displayStringForEmptyName() {
    if (projectInfo())
        return TQMLocalizedString(NS("untitled project"));
    return TQMLocalizedString(inInbox(this) ? NS("untitled item") : NS("untitled action"));
}

void TQMTask::_updateEffectiveFlaggedIfNeeded(bool onlyIfNeeded) {
    // Walks down without revisiting, so a cycle of parents ends.
    TQMVisitedSet<TQMTask> seen;
    std::vector<Ref<TQMTask>> pending{this};
    while (!pending.empty()) {
        Ref<TQMTask> task = std::move(pending.back());
        pending.pop_back();
        if (!seen.insert(task.get()))
            continue;
        bool effective = TQMIsTrue(TQMPrimitiveValue(task, TQMFlaggedKey));
        if (!effective) {
            // The parent's stored effective flag is read, not worked out again, so the parent must
            // be up to date first; the walk sees to that by adding children only after their
            // parent is stored.
            TQMTreeObject* above = task->parent();
            effective = above && TQMIsTrue(TQMPrimitiveValue(above, TQMEffectiveFlaggedKey));
        }
        NSObject* current = TQMPrimitiveValue(task, TQMEffectiveFlaggedKey);
        // A missing value counts as a change, so a first false is written as well.
        bool changed = !current || TQMIsTrue(current) != effective;
        if (!changed && onlyIfNeeded)
            continue;
        if (changed)
            task->setValue_forKey(NSNumber::numberWithBool(effective), TQMEffectiveFlaggedKey);
        Ref<NSArray> children = task->childrenArray();
        for (NSObject* child : *children)
            if (auto* childTask = cast<TQMTask>(child))
                pending.push_back(childTask);
    }
}

bool TQMTask::isSafeToDelete() {
    id taskName = name();
    // A name of a single space already counts as a name, as only the length is tested.
    auto* nameText = cast<NSString>(taskName.get());
    if (nameText && nameText->length() > 0)
        return false;
    if (VYVObjectGetPrimitiveValueForKey(this, TQMContextKey))
        return false;
    id note = VYVObjectGetPrimitiveValueForKey(this, TQMNoteXMLDataKey);
    auto* noteData = cast<NSData>(note.get());
    if (noteData && noteData->length() > 0)
        return false;
    // Children that are inbox items are not counted, so they do not keep the task.
    if (childrenCount() > 0)
        return false;
    // The files of attachments live only in the document: a task holding one is kept.
    id attachments = valueForKey(TQMAttachmentsKey);
    auto* attachmentSet = cast<NSSet>(attachments.get());
    return !attachmentSet || attachmentSet->count() == 0;
}

bool TQMTask::recursiveDeleteIfEmpty() {
    if (hasBeenDeletedOrInvalidated())
        return false;
    Ref<NSArray> children = childrenArray();
    for (NSObject* child : *children) {
        auto* childTask = cast<TQMTask>(child);
        if (childTask && !childTask->hasBeenDeletedOrInvalidated())
            childTask->recursiveDeleteIfEmpty();
    }
    // The test comes after the children, so a task that held nothing but empty tasks can go in the
    // same call.
    if (!isSafeToDelete())
        return false;
    Ref<NSError> error;
    // A refused deletion is raised as an invalid call instead of being returned as false, which
    // stands for a task that was kept or was already gone.
    if (!editingContext()->deleteObject_error(this, &error))
        KZRaiseInvalidCall(this, "recursiveDeleteIfEmpty", __FILE__, __LINE__, NS("Deletion should always work here."));
    return true;
}
