// Where a task lives (the inbox, a project's root, an action below one), how it is created there
// and moved between those places, the links to its project that the moves keep current, and the
// fix-ups before each save.
#include <unordered_set>
#include <vector>

#include "foundation/Base/KZProgrammerErrors.h"
#include "model/NSArray+TQMExtensions.h"
#include "model/TQMContainerDescription.h"
#include "model/TQMContext.h"
#include "model/TQMDataStore.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "model/TQMIsTrue.h"
#include "model/TQMLoadedSlot.h"
#include "model/TQMFolder.h"
#include "model/TQMModel.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMSettingWrapper.h"
#include "model/TQMTask.h"
#include "model/TQMVisitedSet.h"
#include "object-database/VYVEditingContext.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSNumber.h"

// Reading inInbox by key gives the task's own flag, and reading containingProjectInfo gives the
// stored link rather than a fresh walk up the parents. Writes by key go through the setters below
// and so run their side effects; the primitive writes elsewhere in these methods skip them.
VORN_PROPERTIES(TQMTask, VORN_PROPERTY(inInbox, &TQMTask::ownInInbox, &TQMTask::setInInbox),
                VORN_PROPERTY(projectInfo, &TQMTask::projectInfo, &TQMTask::setProjectInfo),
                VORN_PROPERTY(containingProjectInfo, &TQMTask::storedContainingProjectInfo,
                              &TQMTask::setContainingProjectInfo),
                VORN_PROPERTY(flagged, &TQMTask::flagged, &TQMTask::setFlagged))

namespace {

// The context keeps its registered objects, so borrowed pointers to them stay valid.
template <class T>
T* storedObject(VYVObject* object, NSString* key) {
    return cast<T>(TQMPrimitiveValue(object, key));
}

// For deletions that must succeed: a refusal is raised as a programmer error under the caller's
// operation name, so callers have no result to check.
void fatalDelete(VYVObject* object, const char* operation) {
    Ref<NSError> error;
    if (!object->editingContext()->deleteObject_error(object, &error))
        KZRaiseInvalidCall(object, operation, __FILE__, __LINE__, NS("Deletion should always work here."));
}

// Each task below the root once, children before their parent; a cycle of parents ends.
std::vector<Ref<TQMTask>> descendantsBottomUp(TQMTask* root) {
    // An explicit stack replaces recursion, so deep outlines cannot exhaust the call stack. With
    // root R, child A and grandchild B the result is B, A. The references keep each task alive
    // while callers cut the links that led to it.
    std::vector<Ref<TQMTask>> order;
    TQMVisitedSet<TQMTask> seen(root);
    std::vector<std::pair<Ref<TQMTask>, bool>> pending{{root, false}};
    while (!pending.empty()) {
        auto [task, expanded] = pending.back();
        pending.pop_back();
        if (expanded) {
            if (task.get() != root)
                order.push_back(task);
            continue;
        }
        // Pushed again beneath its children, so it comes off the stack a second time, marked
        // expanded, only after all of them have been listed.
        pending.push_back({task, true});
        Ref<NSArray> children = task->childrenArray();
        for (NSObject* child : *children)
            if (auto* childTask = cast<TQMTask>(child); childTask && seen.insert(childTask))
                pending.push_back({childTask, false});
    }
    return order;
}

}  // namespace

Ref<TQMTask> TQMTask::createInboxInEditingContext_movingToEndOfInbox(VYVEditingContext* context, bool moveToEnd) {
    Ref<TQMTask> task = cast<TQMTask>(
        VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext(TQMTaskEntityName, context));
    task->setInInbox(NSNumber::numberWithBool(true));
    TQMDataStore* store = TQMDataStore::dataStoreForManagedObject(task);
    // Without a store or its caches there is no inbox list to rank against; the task is still
    // returned, in the inbox, with the rank it already has.
    if (moveToEnd && store && store->caches()) {
        Ref<NSMutableArray> inbox = store->caches()->allChildrenForContainerDescriptionSortedByRank(
            TQMContainerDescription::containerDescriptionWithContainer_entityName(nullptr, TQMTaskEntityName));
        moveObjects_toIndex_inArraySortedByIntegerKey(inbox, NSArray::arrayWithObject(task), inbox->count(), TQMRankKey);
    }
    return task;
}

Ref<TQMTask> TQMTask::createInboxInEditingContext(VYVEditingContext* context) {
    return createInboxInEditingContext_movingToEndOfInbox(context, true);
}

// A project stands for its root task here. The result is null, and nothing is inserted, unless the
// parent is an action, an inbox item or a project's root task, so callers must check it.
Ref<TQMTask> TQMTask::createActionInParent_editingContext(NSObject* parent, VYVEditingContext* context) {
    if (auto* project = cast<TQMProjectInfo>(parent))
        parent = project->task();
    auto* parentTask = cast<TQMTask>(parent);
    if (!parentTask || !(isAction(parentTask) || inInbox(parentTask) || parentTask->projectInfo()))
        return nullptr;
    Ref<TQMTask> task = cast<TQMTask>(
        VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext(TQMTaskEntityName, context));
    task->setParent(parentTask);
    return task;
}

// Walks up the parents to the nearest task that has a project. With respectInbox, a task flagged
// for the inbox ends the walk with null; without it the flag is ignored. For an inbox item placed
// below project P's root, true gives null and false gives P.
TQMProjectInfo* TQMTask::containingProjectRespectingInbox(bool respectInbox) {
    // A project's own task and an inbox item answer at once, with nothing worth remembering.
    if (TQMProjectInfo* project = projectInfo())
        return project;
    if (respectInbox && ownInInbox())
        return nullptr;
    auto* context = cast<TQMEditingContext>(editingContext());
    // The two questions can have different answers for the same task, so each has its own memo.
    // Remembered answers hold only while parents, inbox flags and project links stay as they are.
    std::unordered_map<TQMTreeObject*, NSObject*>* memo = context ? context->containingProjectMemo(respectInbox) : nullptr;
    // The tasks walked over hold neither a project nor the inbox: they share the answer.
    std::vector<TQMTreeObject*> walked;
    TQMProjectInfo* answer = nullptr;
    TQMVisitedSet<TQMTask> seen;
    for (TQMTask* task = this; task && seen.insert(task); task = cast<TQMTask>(task->parent())) {
        if (memo) {
            // A remembered null is an answer too, meaning no project, so the test is whether the
            // entry exists and not whether its value is set.
            if (auto known = memo->find(task); known != memo->end()) {
                answer = static_cast<TQMProjectInfo*>(known->second);
                break;
            }
            walked.push_back(task);
        }
        if (TQMProjectInfo* project = task->projectInfo()) {
            answer = project;
            break;
        }
        if (respectInbox && task->ownInInbox())
            break;
    }
    // For action A below B below the root of P, one question about A records P for A, B and the
    // root, and a later one about B ends at its first lookup. A walk that finds nothing records
    // null in the same way.
    for (TQMTreeObject* member : walked)
        memo->emplace(member, answer);
    return answer;
}

TQMProjectInfo* TQMTask::containingProject() { return containingProjectRespectingInbox(true); }

TQMTask* TQMTask::containingProjectTask() {
    TQMProjectInfo* project = storedContainingProjectInfo();
    return project ? project->task() : nullptr;
}

// Compares with the stored link, then moves the task and sets the inbox flag to match: a null task
// means no project, hence the inbox. Compare setAssignedProjectTask, which ignores the inbox when
// it looks for the current project and does not set the flag itself.
void TQMTask::setContainingProjectTask(TQMTask* task) {
    if (task == containingProjectTask())
        return;
    becomeLastChildOf(task);
    setInInbox(NSNumber::numberWithBool(task == nullptr));
}

TQMTask* TQMTask::assignedProjectTask() {
    TQMProjectInfo* project = containingProjectRespectingInbox(false);
    return project ? project->task() : nullptr;
}

// An inbox item can be given a project this way and still wait in the inbox: it sits below the
// project's root, while containingProject keeps answering null until its flag is cleared.
void TQMTask::setAssignedProjectTask(TQMTask* task) {
    if (task != assignedProjectTask())
        becomeLastChildOf(task);
}

// outObject receives the object that is ranked inside the returned container: the project for a
// project's root task, otherwise the task itself. The inbox flag is tested first, so an inbox item
// that already has a parent is still described as being in the inbox.
Ref<TQMContainerDescription> TQMTask::parentContainerDescription(id* outObject) {
    if (outObject)
        *outObject = this;
    if (ownInInbox())
        return TQMContainerDescription::containerDescriptionWithContainer_entityName(nullptr, TQMTaskEntityName);
    if (TQMProjectInfo* project = projectInfo()) {
        if (outObject)
            *outObject = project;
        return TQMContainerDescription::containerDescriptionWithContainer_entityName(project->valueForKey(TQMFolderKey),
                                                                                    TQMFolderEntityName);
    }
    return TQMContainerDescription::containerDescriptionWithContainer_entityName(parent(), TQMTaskEntityName);
}

// A project's root task has no parent, so the request is ignored for one, and its rank stays as it
// is too.
void TQMTask::becomeChildOfTask_atIndex_inChildTasks(TQMTask* parentTask, NSUInteger index, NSArray* childTasks) {
    if (projectInfo())
        return;
    setParent(parentTask);
    moveObjects_toIndex_inArraySortedByIntegerKey(childTasks, NSArray::arrayWithObject(this), index, TQMRankKey);
}

// Turns the task into a project's root, or moves the project it already has. It leaves its parent
// and the inbox, and it is the project, not the task, that is ranked among the sections.
Ref<TQMProjectInfo> TQMTask::becomeProjectInFolder_atIndex_amongSections(TQMFolder* folder, NSUInteger index,
                                                                         NSArray* sections) {
    Ref<TQMProjectInfo> project = projectInfo();
    if (!project) {
        project = TQMInsertProjectInfoForTask(this, editingContext());
        project->setValue_forKey(this, TQMTaskKey);
    }
    project->setValue_forKey(folder, TQMFolderKey);
    setParent(nullptr);
    updateLocalTransientHierarchyAttributes();
    if (ownInInbox())
        setInInbox(NSNumber::numberWithBool(false));
    moveObjects_toIndex_inArraySortedByIntegerKey(sections, NSArray::arrayWithObject(project), index, TQMRankKey);
    // A task that was already completed must not become an open project, so its state is carried
    // over to the project's status.
    if (completed())
        project->setStatus(TQMStatusDone);
    return project;
}

bool TQMTask::setParent_error(TQMTreeObject* newParent, Ref<NSError>* outError) {
    Ref<TQMTreeObject> oldParent = parent();
    if (oldParent.get() == newParent)
        return true;
    // Everything below depends on the new parent being in place. When the base class refuses the
    // move, the method returns before any summary, flag or link has been touched.
    if (!TQMTreeObject::setParent_error(newParent, outError))
        return false;
    auto* oldTask = cast<TQMTask>(oldParent.get());
    auto* newTask = cast<TQMTask>(newParent);
    if (TQMProjectInfo* project = oldTask ? oldTask->containingProject() : nullptr)
        project->needsSummaryUpdate(NS("child removed"));
    if (TQMProjectInfo* project = newTask ? newTask->containingProject() : nullptr)
        project->needsSummaryUpdate(NS("child added"));
    // Only a task not yet saved, outside the inbox and without a context of its own takes the new
    // parent's context; moving an existing task leaves its context alone.
    if (newTask && isInserted() && !inInbox(this) && !VYVObjectGetPrimitiveValueForKey(this, TQMContextKey))
        setValue_forKey(VYVObjectGetPrimitiveValueForKey(newTask, TQMContextKey), TQMContextKey);

    bool wasInInbox = ownInInbox();
    bool intoInbox = newTask && inInbox(newTask);
    // An item below an inbox item is in the inbox through its parent, so its own flag is dropped.
    // Dropping item A onto inbox item B leaves only B flagged.
    if (wasInInbox && intoInbox)
        setInInbox(NSNumber::numberWithBool(false));
    // The link that makes this a project's next task cannot outlive a move into or out of the
    // inbox.
    if ((wasInInbox || intoInbox) && VYVObjectGetPrimitiveValueForKey(this, TQMNextTaskOfProjectInfoKey))
        setValue_forKey(nullptr, TQMNextTaskOfProjectInfoKey);
    // An open action below a completed parent reopens that parent. A task that came from the inbox
    // is left out here: setInInbox does the same for it once its flag is cleared.
    if (!wasInInbox && !completed() && newTask && newTask->completed())
        newTask->setDateCompleted(nullptr);

    // Done last, because the walk has to see both the new parent and the final inbox flag.
    _updateContainingProject();
    _updateEffectiveFlaggedIfNeeded(true);
    return true;
}

// A null container is accepted, as it stands for the inbox or the top level. Objects of another
// editing context are refused, and so are the task itself and its descendants, since either would
// close a cycle of parents. A project is judged by its root task.
bool TQMTask::canBeContainedBy(NSObject* container) {
    if (!container)
        return true;
    auto* persistent = cast<VYVObject>(container);
    if (!persistent || persistent->editingContext() != editingContext())
        return false;
    NSObject* containerTask = container;
    if (auto* project = cast<TQMProjectInfo>(container))
        containerTask = project->task();
    if (auto* task = cast<TQMTask>(containerTask))
        return task != this && !task->isDescendantOfObject(this);
    if (cast<TQMProjectInfo>(container) || cast<TQMFolder>(container) || cast<TQMContext>(container))
        return true;
    return TQMTreeObject::canBeContainedBy(container);
}

// Moves the task to the place described. A missing description, a container from another editing
// context or one that canBeContainedBy refuses leaves the task untouched, without an error.
void TQMTask::setContainerFromDescription(TQMContainerDescription* description) {
    if (!description)
        return;
    NSObject* container = description->container();
    auto* persistent = cast<VYVObject>(container);
    if (persistent && persistent->editingContext() != editingContext())
        return;
    if (!canBeContainedBy(container))
        return;
    NSString* entityName = description->entityName();
    if (entityName && entityName->isEqualToString(TQMProjectInfoEntityName)) {
        auto* project = cast<TQMProjectInfo>(container);
        // The caller's description is rewritten in place: a project container becomes its root
        // task, so that the branch for tasks below handles both. Callers see the changed
        // description afterwards.
        description->setContainer(project ? project->task() : nullptr);
        description->setEntityName(TQMTaskEntityName);
        container = description->container();
        entityName = TQMTaskEntityName;
    }
    if (entityName && entityName->isEqualToString(TQMTaskEntityName)) {
        bool wasInInbox = ownInInbox();
        setInInbox(NSNumber::numberWithBool(container == nullptr));
        // A project dropped into a task or into the inbox stops being a project.
        if (Ref<TQMProjectInfo> project = projectInfo()) {
            // The local reference keeps the project alive after its link to the task is cut, until
            // the deletion below has been made.
            project->setValue_forKey(nullptr, TQMTaskKey);
            fatalDelete(project, "setContainerFromDescription:");
        }
        if (wasInInbox && !container)
            return;
        TQMTreeObject::setContainerFromDescription(description);
    } else if (entityName && entityName->isEqualToString(TQMFolderEntityName)) {
        Ref<TQMProjectInfo> project = projectInfo();
        if (!project) {
            project = TQMInsertProjectInfoForTask(this, editingContext());
            setProjectInfo(project);
        }
        project->setValue_forKey(container, TQMFolderKey);
        updateLocalTransientHierarchyAttributes();
        if (ownInInbox())
            setInInbox(NSNumber::numberWithBool(false));
    } else if (entityName && entityName->isEqualToString(TQMContextEntityName)) {
        if (VYVObjectGetPrimitiveValueForKey(this, TQMContextKey).get() != container)
            setValue_forKey(container, TQMContextKey);
    } else {
        TQMTreeObject::setContainerFromDescription(description);
    }
}

bool TQMTask::representsObject(NSObject* object) {
    return !hasBeenDeletedOrInvalidated() && object && object == projectInfo();
}

// Parents are handled before their children are queued, so a context travels down a whole chain:
// with C on the parent, an empty child takes C and then its empty child takes C from it. A task
// with its own context keeps it and passes that on. Nothing below a completed task is visited.
void TQMTask::recursivelyTakeContextFromParentIfMissing() {
    TQMVisitedSet<TQMTask> seen;
    std::vector<Ref<TQMTask>> pending{this};
    while (!pending.empty()) {
        Ref<TQMTask> task = std::move(pending.back());
        pending.pop_back();
        if (!seen.insert(task.get()) || task->completed())
            continue;
        if (!VYVObjectGetPrimitiveValueForKey(task, TQMContextKey))
            if (TQMTreeObject* above = task->parent())
                if (id context = VYVObjectGetPrimitiveValueForKey(above, TQMContextKey))
                    task->setValue_forKey(context, TQMContextKey);
        Ref<NSArray> children = task->childrenArray();
        for (NSObject* child : *children)
            if (auto* childTask = cast<TQMTask>(child))
                pending.push_back(childTask);
    }
}

Ref<NSString> TQMTask::defaultNameForKey(NSString*) {
    TQMTreeObject* above = ownInInbox() ? parent() : nullptr;
    auto* context = above ? storedObject<TQMContext>(above, TQMContextKey) : nullptr;
    if (!context)
        return nullptr;
    id contextName = context->name();
    return cast<NSString>(contextName);
}

void TQMTask::setInInbox(NSNumber* value) {
    bool inbox = TQMIsTrue(value);
    id current = VYVObjectGetPrimitiveValueForKey(this, TQMInInboxKey);
    // A flag that was never set does not count as false here: the first call goes on and stores a
    // value even for false.
    if (current && TQMIsTrue(current) == inbox)
        return;
    VYVObjectSetPrimitiveValueIfChanged(this, TQMInInboxKey, NSNumber::numberWithBool(inbox), nullptr);
    // Comes before the containing project is worked out again, because answers remembered in the
    // context were found with the old flag.
    if (auto* context = cast<TQMEditingContext>(editingContext()))
        context->placementChanged();
    _updateContainingProject();
    updateLocalTransientHierarchyAttributes();
    auto* parentTask = cast<TQMTask>(parent());
    if (parentTask)
        parentTask->invalidateChildCounts();
    // Counterpart of the rule in setParent_error: an open item that leaves the inbox below a
    // completed parent now counts as its open child, so the parent is reopened.
    if (!inbox && !completed() && parentTask && parentTask->completed())
        parentTask->setDateCompleted(nullptr);
    if (TQMProjectInfo* project = storedContainingProjectInfo())
        project->needsSummaryUpdate(NS("task in inbox changed"));
    needsSummaryUpdate(NS("in inbox changed"));
}

// Gaining a project makes the task a root, so it gives up its inbox flag and its parent. Losing it
// detaches the whole subtree from the project; the project object itself is not deleted here.
void TQMTask::setProjectInfo(TQMProjectInfo* project) {
    if (!VYVObjectSetPrimitiveValueIfChanged(this, TQMProjectInfoKey, project, nullptr))
        return;
    if (auto* context = cast<TQMEditingContext>(editingContext()))
        context->placementChanged();
    if (project) {
        setInInbox(NSNumber::numberWithBool(false));
        setParent(nullptr);
    } else {
        recursivelyDisassociateFromProject();
    }
}

TQMProjectInfo* TQMTask::storedContainingProjectInfo() {
    return storedObject<TQMProjectInfo>(this, TQMContainingProjectInfoKey);
}

void TQMTask::setContainingProjectInfo(TQMProjectInfo* project) {
    if (storedContainingProjectInfo() == project)
        return;
    if (!project && VYVObjectGetPrimitiveValueForKey(this, TQMNextTaskOfProjectInfoKey))
        setValue_forKey(nullptr, TQMNextTaskOfProjectInfoKey);
    // Written before the children are visited: in a cycle of parents the walk comes back to a task
    // whose link already equals the project, and the test at the top ends it.
    VYVObjectSetPrimitiveValueIfChanged(this, TQMContainingProjectInfoKey, project, nullptr);
    Ref<NSArray> children = childrenArray();
    for (NSObject* child : *children)
        if (auto* childTask = cast<TQMTask>(child))
            childTask->_parentMovedToProject(project);
}

// A child with its own inbox flag belongs to no project whatever its parent does, so the spread
// stops there and its subtree is not reached.
void TQMTask::_parentMovedToProject(TQMProjectInfo* project) {
    if (!ownInInbox())
        setContainingProjectInfo(project);
}

TQMProjectInfo* TQMTask::_updateContainingProject() {
    TQMProjectInfo* project = containingProject();
    if (project != storedContainingProjectInfo()) {
        // The stored link has to change first, since the pass that follows reads it to find
        // whether the project holds single actions.
        setContainingProjectInfo(project);
        _recursiveSetContainingProjectContainsSingletons();
    }
    return project;
}

void TQMTask::_recursiveSetContainingProjectContainsSingletons() {
    TQMProjectInfo* project = storedContainingProjectInfo();
    bool singletons = project && TQMIsTrue(project->valueForKey(TQMContainsSingletonActionsKey));
    _recursiveSetContainingProjectContainsSingletons(NSNumber::numberWithBool(singletons));
}

void TQMTask::_recursiveSetContainingProjectContainsSingletons(NSNumber* containsSingletons) {
    Ref<NSNumber> value = NSNumber::numberWithBool(TQMIsTrue(containsSingletons));
    VYVObjectSetPrimitiveValueIfChanged(this, TQMContainingProjectContainsSingletonsKey, value, nullptr);
    for (const Ref<TQMTask>& task : descendantsBottomUp(this))
        VYVObjectSetPrimitiveValueIfChanged(task, TQMContainingProjectContainsSingletonsKey, value, nullptr);
}

void TQMTask::disassociateFromProject() {
    // An inbox item's parent is only its assigned place in a project, so that tie is cut. Other
    // tasks keep their parents, and the subtree stays together.
    if (ownInInbox() && parent())
        setParent(nullptr);
    if (VYVObjectGetPrimitiveValueForKey(this, TQMNextTaskOfProjectInfoKey))
        setValue_forKey(nullptr, TQMNextTaskOfProjectInfoKey);
    if (storedContainingProjectInfo()) {
        // A primitive write, unlike setContainingProjectInfo, does not descend to the children;
        // recursivelyDisassociateFromProject already visits each of them.
        VYVObjectSetPrimitiveValueIfChanged(this, TQMContainingProjectInfoKey, nullptr, nullptr);
        VYVObjectSetPrimitiveValueIfChanged(this, TQMContainingProjectContainsSingletonsKey,
                                            NSNumber::numberWithBool(false), nullptr);
    }
}

void TQMTask::recursivelyDisassociateFromProject() {
    // The list is complete before the first task is changed, so parents cut along the way cannot
    // hide tasks from the walk.
    for (const Ref<TQMTask>& task : descendantsBottomUp(this))
        task->disassociateFromProject();
    disassociateFromProject();
}

void TQMTask::rankChanged() {
    TQMTreeObject::rankChanged();
    if (TQMTask* item = containingInboxItem())
        item->needsSummaryUpdate(NS("rank changed"));
    else if (TQMProjectInfo* project = containingProject())
        project->needsSummaryUpdate(NS("rank changed"));
}

void TQMTask::setDefaultAttributeValues() {
    TQMTreeObject::setDefaultAttributeValues();
    // Both are required: a database without the settings makes parallel tasks that stay open.
    auto* context = cast<TQMEditingContext>(editingContext());
    TQMSettingWrapper* settings = context ? context->settingWrapper() : nullptr;
    for (auto [key, setting] : {std::pair{TQMSequentialKey, TQMTaskDefaultSequentialSetting},
                                std::pair{TQMCompleteWhenChildrenCompleteKey, TQMCompleteWhenLastItemCompleteSetting}}) {
        bool value = settings && settings->boolForKey(setting);
        VYVObjectSetPrimitiveValueIfChanged(this, key, NSNumber::numberWithBool(value), nullptr);
    }
}

// Brings the inbox flag, the parent and the project links into agreement just before the save. The
// local values are updated with each repair, as the later tests rely on them. Deleted tasks go
// straight to the base class.
void TQMTask::willSave() {
    if (isDeleted()) {
        TQMTreeObject::willSave();
        return;
    }
    TQMTreeObject* above = parent();
    TQMProjectInfo* project = projectInfo();
    bool ownInbox = ownInInbox();
    bool underInbox = above && inInbox(above);

    // A project of single actions has no order among them: its root cannot stay sequential, and
    // below, none of its tasks can stay its next task.
    if (project && TQMIsTrue(project->valueForKey(TQMContainsSingletonActionsKey)) &&
        TQMIsTrue(VYVObjectGetPrimitiveValueForKey(this, TQMSequentialKey)))
        VYVObjectSetPrimitiveValueIfChanged(this, TQMSequentialKey, NSNumber::numberWithBool(false), nullptr);
    if (TQMProjectInfo* containing = storedContainingProjectInfo())
        if (TQMIsTrue(containing->valueForKey(TQMContainsSingletonActionsKey)) &&
            VYVObjectGetPrimitiveValueForKey(this, TQMNextTaskOfProjectInfoKey).get() == containing)
            setValue_forKey(nullptr, TQMNextTaskOfProjectInfoKey);
    // Having a project wins over having a parent, and then over the inbox flag.
    if (above && project) {
        (void)setParent_error(nullptr, nullptr);
        above = nullptr;
        underInbox = false;
    }
    if (project && ownInbox) {
        setInInbox(NSNumber::numberWithBool(false));
        ownInbox = false;
    }

    // A task with no project, no parent and no flag would be found nowhere, so it goes to the
    // inbox.
    if (!containingProject() && !above && !ownInbox) {
        setInInbox(NSNumber::numberWithBool(true));
        VYVObjectSetPrimitiveValueIfChanged(this, TQMContainingProjectInfoKey, nullptr, nullptr);
    } else if (underInbox || ownInbox) {
        VYVObjectSetPrimitiveValueIfChanged(this, TQMContainingProjectInfoKey, nullptr, nullptr);
    } else if (project) {
        VYVObjectSetPrimitiveValueIfChanged(this, TQMContainingProjectInfoKey, project, nullptr);
    } else if ((above != nullptr) != (storedContainingProjectInfo() != nullptr)) {
        VYVObjectSetPrimitiveValueIfChanged(this, TQMContainingProjectInfoKey, containingProject(), nullptr);
    }

    // Only for tasks saved before: an item entering or leaving the inbox below a parent also
    // changes what that parent shows, so the parent takes the save's date.
    if (isUpdated() && hasChangedKeySinceLastSave(TQMInInboxKey))
        if (auto* dated = cast<TQMDatedObject>(parent()))
            dated->takeDateModifiedFromSaveDate();
    TQMTreeObject::willSave();
}

void TQMTask::takeProjectDateModifiedFromSaveDate() {
    TQMProjectInfo* project = containingProject();
    TQMTask* root = project ? project->task() : nullptr;
    // A project's root is skipped when it is the task being saved, as its own date is already
    // being handled.
    if (root && root != this)
        root->takeDateModifiedFromSaveDate();
}

void TQMTask::willInsert() {
    TQMTreeObject::willInsert();
    if (dateModified())
        takeProjectDateModifiedFromSaveDate();
}

void TQMTask::willUpdate() {
    TQMTreeObject::willUpdate();
    if (hasChangedKeySinceLastSave(TQMDateModifiedKey))
        takeProjectDateModifiedFromSaveDate();
}

bool TQMTask::shouldChangeDateModified() {
    return TQMTreeObject::shouldChangeDateModified() || (ownInInbox() && hasChangedKeySinceLastSave(TQMParentKey));
}

void TQMTask::prepareForDeletion() {
    TQMTreeObject::prepareForDeletion();
    // A cycle of parents must not make the children's preparation come back here.
    static thread_local std::unordered_set<TQMTask*> preparing;
    if (!preparing.insert(this).second)
        return;
    Ref<NSArray> children = childrenArray();
    // The base class is called before the guard above, so a child already being prepared is
    // skipped here to keep that call from running twice for it.
    for (NSObject* child : *children)
        if (auto* childTask = cast<TQMTask>(child); childTask && !preparing.count(childTask))
            childTask->prepareForDeletion();
    // The set holds bare pointers; an entry left behind would make a later task at the same
    // address skip its preparation.
    preparing.erase(this);
    disassociateFromProject();
}

void TQMTask::awakeFromUnarchive() {
    TQMTreeObject::awakeFromUnarchive();
    invalidateChildCounts();
    // When the context differs from the last saved one, the old context's child counts still
    // include this task and must be dropped as well.
    id committedContext = committedValueForKey(TQMContextKey);
    auto* previous = cast<TQMTreeObject>(committedContext.get());
    if (previous && previous != VYVObjectGetPrimitiveValueForKey(this, TQMContextKey).get() && !previous->isDeleted())
        previous->invalidateChildCounts();
    TQMProjectInfo* project = projectInfo();
    if (project || ownInInbox())
        _updateEffectiveFlaggedIfNeeded(false);
    if (project)
        project->awakeFromUnarchive();
}

// Gives the project that must announce a change of this key along with the task, or null when the
// key is not forwarded or the task has no project.
TQMProjectInfo* TQMTask::projectAnsweringKey(NSString* key) {
    if (!key)
        return nullptr;
    // Most tasks are no project's root: their empty project slot answers before the key is
    // looked up among the forwarded ones.
    static const TQMSharedModelProperty projectSlot(TQMTaskEntityName, TQMProjectInfoKey);
    NSObject* stored = nullptr;
    if (TQMReadLoadedSlot(this, projectSlot, &stored) && !stored)
        return nullptr;
    NSSet* forwarded = TQMForwardedTaskKeySet();
    if (!forwarded || !forwarded->containsObject(key))
        return nullptr;
    return storedObject<TQMProjectInfo>(this, TQMProjectInfoKey);
}

void TQMTask::willChangeValueForKey(NSString* key) {
    TQMTreeObject::willChangeValueForKey(key);
    // The completed population is derived from the completion date, so it is announced with it.
    // Calling NSObject's version directly keeps the notice from passing through this override
    // again.
    if (key && key->isEqualToString(TQMDateCompletedKey))
        NSObject::willChangeValueForKey(TQMCompletedPopulationKey);
    if (TQMProjectInfo* project = projectAnsweringKey(key))
        project->willChangeValueForKey(key);
}

// Mirrors willChangeValueForKey test for test, so that each announced start, on the task, the
// derived key and the project, gets its matching end.
void TQMTask::didChangeValueForKey(NSString* key) {
    TQMTreeObject::didChangeValueForKey(key);
    if (key && key->isEqualToString(TQMDateCompletedKey))
        NSObject::didChangeValueForKey(TQMCompletedPopulationKey);
    if (TQMProjectInfo* project = projectAnsweringKey(key))
        project->didChangeValueForKey(key);
}
