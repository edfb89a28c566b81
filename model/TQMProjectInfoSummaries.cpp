// A project's summaries of its task tree, its folder and single-actions state, and making new
// projects.
#include "foundation/Base/KZProgrammerErrors.h"
#include "model/TQMDataStore.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "model/TQMFolder.h"
#include "model/TQMIsTrue.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMRepetitionInterval.h"
#include "model/TQMTask.h"
#include "model/TQMTaskAvailability.h"
#include "model/VYVObject+TQMExtensions.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"

namespace {

TQMFolder* folderOf(TQMProjectInfo* project) {
    id value = VYVObjectGetPrimitiveValueForKey(project, TQMFolderKey);
    // The context keeps its registered objects, so the borrowed pointer stays valid.
    return cast<TQMFolder>(value.get());
}

// Does nothing for a project that stands in no folder, so callers needn't check for one.
void folderNeedsSummaryUpdate(TQMProjectInfo* project, NSString* reason) {
    if (TQMFolder* folder = folderOf(project))
        folder->needsSummaryUpdate(reason);
}

// Stores one summary count and tells the folder only when the number differs from the stored one.
// If the stored overdue count is 2 and the tree gives 2 again, nothing is marked; if it gives 3,
// the 3 is stored and the folder is asked for a new summary.
void storeCount(TQMProjectInfo* project, NSString* key, uint32_t count, NSString* reason) {
    if (VYVSetUnsignedIfChanged(project, key, count, nullptr))
        folderNeedsSummaryUpdate(project, reason);
}

}  // namespace

bool TQMProjectInfo::isProject(NSObject* object) { return cast<TQMProjectInfo>(object) != nullptr; }

Ref<TQMProjectInfo> TQMProjectInfo::addProjectInFolder_atIndex_amongObjects_editingContext(TQMFolder* folder,
                                                                                           NSUInteger index,
                                                                                           NSArray* shownObjects,
                                                                                           TQMEditingContext* context) {
    Ref<TQMTask> root = cast<TQMTask>(
        VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext(TQMTaskEntityName, context));
    // The new root task is left out of the sections, so that it isn't counted as a neighbour of
    // its own future place.
    Ref<NSMutableArray> sections = TQMFolderChildrenSortedByRankExcluding(context, folder, root);
    // The index given counts only the objects the caller shows, which may be fewer than the
    // folder's children. It is turned into an index among all the sections before the ranks are
    // dealt with.
    NSUInteger sectionIndex = insertionIndexInContainer_amongAllObjects_sortedByIntegerKey_forDestinationIndex_amongVisibleObjects(
        folder, sections, TQMRankKey, index, shownObjects);
    return root->becomeProjectInFolder_atIndex_amongSections(folder, sectionIndex, sections);
}

// The project info is inserted under its task's own primary key, so the two rows share one key.
Ref<TQMProjectInfo> TQMInsertProjectInfoForTask(TQMTask* task, VYVEditingContext* context) {
    Ref<VYVObject> inserted = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
        TQMProjectInfoEntityName, context, task->objectID()->primaryKey());
    return cast<TQMProjectInfo>(inserted);
}

// Turns a project back into a plain task: the project info is deleted and its root task moves
// under the new parent. The root is held in a reference first, because task() no longer finds it
// once the link is cut.
void TQMProjectInfo::becomeChildOfTask_atIndex_inChildTasks(TQMTask* parent, NSUInteger index, NSArray* childTasks) {
    Ref<TQMTask> root = task();
    // The link must be cut before the deletion. prepareForDeletion passes on to the root task it
    // finds, and this root is meant to live on.
    setValue_forKey(nullptr, TQMTaskKey);
    Ref<NSError> error;
    if (!editingContext()->deleteObject_error(this, &error))
        KZRaiseInvalidCall(this, "becomeChildOfTask:atIndex:inChildTasks:", __FILE__, __LINE__,
                           NS("Deletion should always work here."));
    if (root)
        root->becomeChildOfTask_atIndex_inChildTasks(parent, index, childTasks);
}

Ref<TQMProjectInfo> TQMProjectInfo::addProjectAtBeginningOfFolder_editingContext(TQMFolder* folder,
                                                                                 TQMEditingContext* context) {
    Ref<NSMutableArray> sections = TQMFolderChildrenSortedByRank(context, folder);
    return addProjectInFolder_atIndex_amongObjects_editingContext(folder, 0, sections, context);
}

Ref<TQMProjectInfo> TQMProjectInfo::addProjectAtEndOfFolder_editingContext(TQMFolder* folder,
                                                                           TQMEditingContext* context) {
    Ref<NSMutableArray> sections = TQMFolderChildrenSortedByRank(context, folder);
    // The index equals the number of sections, one past the last of them. The full list is also
    // passed as the shown objects, so no child of the folder is hidden from the count.
    return addProjectInFolder_atIndex_amongObjects_editingContext(folder, sections->count(), sections, context);
}

void TQMProjectInfo::setContainsSingletonActions(NSNumber* containsSingletonActions) {
    // Setting the value already stored ends here, without touching the root task, the default
    // project or the descendants.
    if (!VYVObjectSetPrimitiveValueIfChanged(this, TQMContainsSingletonActionsKey, containsSingletonActions, nullptr))
        return;
    TQMTask* root = task();
    if (TQMIsTrue(containsSingletonActions)) {
        // Single actions have no order among themselves, so a sequential root is made parallel.
        if (root && TQMIsTrue(VYVObjectGetPrimitiveValueForKey(root, TQMSequentialKey)))
            root->setSequential(NSNumber::numberWithBool(false));
        // The next task isn't cleared here. The summary update asked for does it, since
        // assignNextTask stores null for such a project.
        if (VYVObjectGetPrimitiveValueForKey(this, TQMNextTaskKey))
            needsSummaryUpdate(NS("becoming singleton project and has next task"));
    } else {
        // Only a single-actions project can be the default one, so a project that stops being one
        // gives up that role.
        _clearDefaultSingletonProjectIfSelf();
    }
    // Runs for both directions and after the flag is stored, so that the tasks below take over the
    // new state.
    if (root)
        root->_recursiveSetContainingProjectContainsSingletons();
}

// Asks whether this project is the default before clearing, so that another project's role is left
// alone. Without a store or its caches there is nothing to clear.
void TQMProjectInfo::_clearDefaultSingletonProjectIfSelf() {
    TQMDataStore* store = TQMDataStore::dataStoreForManagedObject(this);
    TQMDataStoreCaches* caches = store ? store->caches() : nullptr;
    if (caches && caches->isDefaultSingletonProject(this))
        caches->setDefaultSingletonProject(nullptr);
}

void TQMProjectInfo::setFolder(TQMFolder* folder) {
    // Read before the new value is stored, as folderOf would answer the new folder afterwards.
    // Both folders need new summaries: one loses the project, the other gains it.
    Ref<TQMFolder> old = folderOf(this);
    if (!VYVObjectSetPrimitiveValueIfChanged(this, TQMFolderKey, folder, nullptr))
        return;
    folderChanged(folder);
    updateTaskLocalTransientHierarchyAttributes();
    if (old)
        old->needsSummaryUpdate(NS("project changing folders"));
    if (folder)
        folder->needsSummaryUpdate(NS("project changing folders"));
}

// A project in no folder counts as active, while one in a folder takes over the folder's effective
// state.
void TQMProjectInfo::folderChanged(TQMFolder* folder) {
    bool active = !folder || TQMIsTrue(folder->effectiveActive());
    setFolderEffectiveActive(NSNumber::numberWithBool(active));
}

void TQMProjectInfo::folderEffectiveActiveChanged(NSNumber* effectiveActive) { setFolderEffectiveActive(effectiveActive); }

void TQMProjectInfo::setFolderEffectiveActive(NSNumber* effectiveActive) {
    if (!VYVObjectSetPrimitiveValueIfChanged(this, TQMFolderEffectiveActiveKey, effectiveActive, nullptr))
        return;
    // The folder's state bears on each task of the project, so the whole tree is marked, but only
    // after a real change of the stored value.
    if (TQMTask* root = task())
        root->recursiveNeedsSummaryUpdate(NS("folder effective active changed"));
}

// Brings the stored summaries up to date in a fixed order: a stray next task is dropped, the
// root's completion is settled, then dates, counts and the next task are taken from the tree, and
// the blocked flags are copied last. A project without a root task, or a deleted one, stops after
// the base class's part.
void TQMProjectInfo::updateSummaries() {
    TQMObject::updateSummaries();
    TQMTask* root = task();
    if (!root || hasBeenDeletedOrInvalidated())
        return;
    id next = VYVObjectGetPrimitiveValueForKey(this, TQMNextTaskKey);
    if (auto* nextTask = cast<TQMTask>(next.get())) {
        // The stored next task may have moved to another project since it was chosen. Clearing it
        // loses nothing, as assignNextTask chooses again further down.
        if (nextTask->containingProjectInfoByWalkingUp() != this) {
            NSLog(NS("Project %@ has a next task which isn't contained by it -- clearing"), shortDescription());
            setValue_forKey(nullptr, TQMNextTaskKey);
        } else if (TQMTask::inInbox(nextTask)) {
            NSLog(NS("Project %@ has a next task which is in the inbox -- clearing"), shortDescription());
            setValue_forKey(nullptr, TQMNextTaskKey);
        }
    }
    _updateRootTaskCompletionForProjectStatusChange(false);
    {
        // The scope lasts over both the due date search and assignNextTask, which each go through
        // the task tree, and ends with this block.
        TQMTaskChildListingScope listing;
        VYVSetValueIfChanged(this, TQMMinimumDueDateKey, root->recursiveMinimumDueDate(), nullptr);
        VYVSetValueIfChanged(this, TQMTaskDateToStartKey, VYVObjectGetPrimitiveValueForKey(root, TQMDateToStartKey),
                             nullptr);
        assignNextTask();
    }
    for (auto [projectKey, taskKey] : {std::pair{TQMTaskBlockedKey, TQMBlockedKey},
                                       std::pair{TQMTaskBlockedByFutureStartDateKey, TQMBlockedByFutureStartDateKey}}) {
        // The root's flags are read after assignNextTask has updated the tree. Copying them
        // earlier could leave the project with the state from before the update.
        Ref<NSNumber> value = NSNumber::numberWithBool(TQMIsTrue(VYVObjectGetPrimitiveValueForKey(root, taskKey)));
        if (VYVSetValueIfChanged(this, projectKey, value, nullptr))
            folderNeedsSummaryUpdate(this, NS("project blocked changed"));
    }
    id interval = VYVObjectGetPrimitiveValueForKey(this, TQMReviewRepetitionStringKey);
    TQMRepetitionInterval parsed;
    // An interval that can't be parsed is replaced by the one from the settings, so a stored
    // "garbage" becomes "~1w" where that is the setting.
    if (!TQMParseRepetitionString(cast<NSString>(interval.get()), &parsed)) {
        id standard = valueForSetting(TQMProjectInfoReviewRepetitionStringSetting);
        setReviewRepetitionString(cast<NSString>(standard.get()));
    }
}

void TQMProjectInfo::assignNextTask() {
    TQMTask* root = task();
    if (!root)
        return;
    // One pass over the tree gives all four counts and the candidate for the next task, so they
    // describe the same state.
    TQMTaskTreeUpdateResult tree = root->_updateTaskTree();
    storeCount(this, TQMNumberOfOverdueTasksKey, tree.overdueCount, NS("project overdue task count"));
    storeCount(this, TQMNumberOfDueSoonTasksKey, tree.dueSoonCount, NS("project due soon task count"));
    storeCount(this, TQMNumberOfAvailableTasksKey, tree.availableCount, NS("project available task count"));
    storeCount(this, TQMNumberOfRemainingTasksKey, tree.remainingCount, NS("project remaining task count"));
    bool singletons = TQMIsTrue(VYVObjectGetPrimitiveValueForKey(this, TQMContainsSingletonActionsKey));
    // A single-actions project keeps its counts but has no next task: with one available action
    // the count is 1 and the next task is null.
    VYVSetValueIfChanged(this, TQMNextTaskKey, singletons ? nullptr : tree.nextTask.get(), nullptr);
}

bool TQMProjectInfo::representsObject(NSObject* object) {
    // The test for null matters, because a project without a root task would otherwise claim to
    // represent a null object.
    return !hasBeenDeletedOrInvalidated() && object && object == task();
}

void TQMProjectInfo::willSave() {
    TQMObject::willSave();
    // A last guard for the rule that a single-actions project has no next task, in case one was
    // stored after the latest summary update.
    if (!hasBeenDeletedOrInvalidated() && TQMIsTrue(VYVObjectGetPrimitiveValueForKey(this, TQMContainsSingletonActionsKey)))
        VYVSetValueIfChanged(this, TQMNextTaskKey, nullptr, nullptr);
}

void TQMProjectInfo::prepareForDeletion() {
    if (TQMTask* root = task())
        root->prepareForDeletion();
    // Done before the base class prepares the deletion, while the project can still be used to
    // find its store and compare itself with the default.
    _clearDefaultSingletonProjectIfSelf();
    TQMObject::prepareForDeletion();
}
