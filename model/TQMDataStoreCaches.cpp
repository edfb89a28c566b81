/*
 * Makes and keeps the live fetches and relationship cache managers that the rest of the model
 * reads its lists from. Each accessor names a slot, an entity, a predicate and an identifier; the
 * shared helpers manager() and fetch() fill the slot on first use and return the same object
 * afterwards. The constructor also watches the separator setting, so that loaded hierarchical
 * names can be rebuilt when it changes. After invalidate() has emptied the slots and dropped the
 * editing context, the helpers return null. The last methods build plain sets and sorted lists
 * from these caches.
 */
#include "model/TQMDataStoreCaches.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "model/TQMContainerDescription.h"
#include "model/TQMEditingContext.h"
#include "model/TQMFolder.h"
#include "model/TQMNamedObject.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMRankSortDescriptors.h"
#include "model/TQMLiveFetch.h"
#include "model/TQMModelKeys.h"
#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "model/TQMPerspectiveWrapper.h"
#include "model/TQMSettingWrapper.h"
#include "model/TQMTaskElapsedDateController.h"
#include "model/TQMTaskPredicates.h"
#include "object-database/VYVPredicateBuilding.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSKeyValueObserving.h"
#include "platform/Foundation/NSCompoundPredicate.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(TQMDataStoreCaches, TQObject)

namespace {

// Comparing with a null value is how these predicates ask that a key path has no value.
Ref<NSPredicate> isNil(NSString* keyPath) { return VYVKeyPathEqualToValue(keyPath, nullptr); }

// The root task of a single-actions project is no task of a context's lists.
Ref<NSPredicate> notSingleActionsRootTask() {
    // A task without project info is an ordinary action and passes at once, even inside a
    // single-actions project. A root task has project info, so it passes only when its project
    // does not hold single actions.
    return VYVOrPredicates(isNil(TQMProjectInfoKey), VYVKeyPathIsFalse(TQMContainingProjectContainsSingletonsKey));
}

// Put before the suffix that each manager accessor passes, such as "all_folders". The suffixes
// differ between the accessors, which keeps the persistent identifiers apart.
NSString* const kManagerIdentifierPrefix = NS("com.tarvelworks.Vornix.QRC.");

Ref<NSString> liveFetchIdentifier(NSString* name) {
    return NS("com.tarvelworks.vornix.live_fetch.")->stringByAppendingString(name);
}

// Tells this object's own observation of the separator setting from its superclasses'.
char kSeparatorObservation;

}  // namespace

Class* TQMDataStoreCaches::liveFetchClass() { return TQMLiveFetch::classObject(); }

TQMDataStoreCaches::TQMDataStoreCaches(TQMEditingContext* editingContext, Class* liveFetchClass)
    : _liveFetchClass(liveFetchClass ? liveFetchClass : TQMDataStoreCaches::liveFetchClass()),
      _editingContext(editingContext),
      _settingWrapper(TQMSettingWrapper::settingWrapperForEditingContext(editingContext)),
      _perspectiveWrapper(TQMPerspectiveWrapper::perspectiveWrapperForEditingContext(editingContext)) {
    // Checked here because fetch() later makes instances of this class and casts them to
    // TQMLiveFetch. A wrong class is thus reported when the caches are made and not at some later
    // first use.
    if (!_liveFetchClass->isSubclassOfClass(TQMLiveFetch::classObject()))
        KZRaiseInvalidCall(this, "initWithEditingContext:liveFetchClass:", __FILE__, __LINE__,
                           NS("%@ is not a kind of live fetch"), _liveFetchClass->nameString());
    // The wrapper is told of this object by address, so the observation must end before the object
    // dies; invalidate() removes it under the same key path.
    _settingWrapper->addObserver_forKeyPath_options_context(this, TQMNamedObjectHierarchicalNameSeparatorSetting,
                                                            NSKeyValueObservingOptionNew, &kSeparatorObservation);
}

TQMDataStoreCaches::~TQMDataStoreCaches() { invalidate(); }

// Each slot is emptied before its object is told to stop, so a second run, such as the one from
// the destructor, finds nothing left to do there.
void TQMDataStoreCaches::invalidate() {
    for (Ref<TQMQualifiedRelationshipCacheManager>& manager : _managers) {
        if (Ref<TQMQualifiedRelationshipCacheManager> made = std::exchange(manager, nullptr))
            made->invalidate();
    }
    for (Ref<TQMLiveFetch>& fetch : _fetches) {
        if (Ref<TQMLiveFetch> made = std::exchange(fetch, nullptr))
            made->invalidate();
    }
    for (Ref<TQMTaskElapsedDateController>& controller : _elapsedDateControllers)
        if (Ref<TQMTaskElapsedDateController> made = std::exchange(controller, nullptr))
            made->invalidate();
    // Taking the wrapper out first means the observation is removed exactly once. The settings
    // accessors check for a missing wrapper and fall back to their defaults from here on.
    if (Ref<TQMSettingWrapper> wrapper = std::exchange(_settingWrapper, nullptr))
        wrapper->removeObserver_forKeyPath(this, TQMNamedObjectHierarchicalNameSeparatorSetting);
    _perspectiveWrapper = nullptr;
    // With the context gone, manager() and fetch() no longer fill empty slots, so a late call
    // cannot bring a cache back to life.
    _editingContext = nullptr;
}

void TQMDataStoreCaches::observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object,
                                                                        NSDictionary* change, void* context) {
    // The address of the marker tells this observation from others, whatever the key path.
    // Anything else, and a change that arrives after invalidate(), goes to the superclass.
    if (context != &kSeparatorObservation || !_editingContext) {
        TQObject::observeValueForKeyPath_ofObject_change_context(keyPath, object, change, context);
        return;
    }
    // Every loaded hierarchical name is rebuilt with the new separator at once.
    Ref<NSDictionary> registered = _editingContext->registeredObjectByID();
    Ref<NSArray> objects = registered->allValues();
    for (NSObject* registeredObject : *objects) {
        auto* named = cast<TQMNamedObject>(registeredObject);
        // Objects that are still faults are passed over: they hold no loaded name to correct, and
        // touching them would load them from the database.
        if (named && !named->isFault())
            named->updateLocalTransientHierarchyAttributes();
    }
}

// The slot alone decides which manager comes back. The other arguments matter on the first call
// only, so two accessors must not share a slot. The predicate is passed as a function so that it
// is built just when a manager is made; a null one means no condition.
TQMQualifiedRelationshipCacheManager* TQMDataStoreCaches::manager(Manager which, NSString* entityName,
                                                                  NSString* relationshipKey,
                                                                  PredicateMaker requiredPredicate,
                                                                  NSString* identifierSuffix) {
    if (!_managers[which] && _editingContext)
        _managers[which] =
            make<TQMQualifiedRelationshipCacheManager>()
                ->initWithEditingContext_entityName_relationshipKey_requiredPredicate_persistentIdentifier(
                    _editingContext, entityName, relationshipKey, requiredPredicate ? requiredPredicate() : nullptr,
                    kManagerIdentifierPrefix->stringByAppendingString(identifierSuffix));
    return _managers[which];
}

// Works like manager(), with the class to create as a further argument, so that an accessor can
// choose between the class given to the constructor and the plain live fetch.
TQMLiveFetch* TQMDataStoreCaches::fetch(Fetch which, Class* cls, NSString* entityName, PredicateMaker predicate,
                                        NSString* identifier) {
    if (!_fetches[which] && _editingContext)
        _fetches[which] = cast<TQMLiveFetch>(cls->createInstance())
                              ->initWithEditingContext_entityName_predicate_persistentIdentifier(
                                  _editingContext, entityName, predicate ? predicate() : nullptr, identifier);
    return _fetches[which];
}

TQMQualifiedRelationshipCacheManager* TQMDataStoreCaches::allFolderCacheManager() {
    return manager(AllFolders, TQMFolderEntityName, TQMChildrenKey, nullptr, NS("all_folders"));
}

TQMQualifiedRelationshipCacheManager* TQMDataStoreCaches::allContextCacheManager() {
    return manager(AllContexts, TQMContextEntityName, TQMChildrenKey, nullptr, NS("all_contexts"));
}

// The test is on the context's own active flag, whereas assignableContextFetch asks for the
// effective one.
TQMQualifiedRelationshipCacheManager* TQMDataStoreCaches::activeContextCacheManager() {
    return manager(
        ActiveContexts, TQMContextEntityName, TQMChildrenKey, [] { return VYVKeyPathIsTrue(TQMActiveKey); },
        NS("active_contexts"));
}

TQMQualifiedRelationshipCacheManager* TQMDataStoreCaches::allActionsInTaskCacheManager() {
    return manager(
        ActionsInTask, TQMTaskEntityName, TQMChildrenKey,
        [] { return VYVAndPredicates(isNil(TQMProjectInfoKey), VYVKeyPathIsFalse(TQMInInboxKey)); },
        NS("actions_in_task"));
}

TQMQualifiedRelationshipCacheManager* TQMDataStoreCaches::folderToAllProjectInfoCacheManager() {
    return manager(ProjectsInFolder, TQMFolderEntityName, TQMProjectInfosKey, nullptr, NS("projects_in_folder"));
}

// Looks at the project's own status and not at the state of its folder, so an active project in an
// inactive folder is still listed.
TQMQualifiedRelationshipCacheManager* TQMDataStoreCaches::folderToActiveProjectInfoCacheManager() {
    return manager(
        ActiveProjectsInFolder, TQMFolderEntityName, TQMProjectInfosKey,
        [] { return VYVKeyPathEqualToValue(TQMStatusKey, TQMStatusActive); }, NS("active_projects_in_folder"));
}

TQMQualifiedRelationshipCacheManager* TQMDataStoreCaches::contextToRemainingTasksInRemainingProjectsCacheManager() {
    return manager(
        RemainingTasksOfContext, TQMContextEntityName, TQMTasksKey,
        [] {
            // A task must be uncompleted, belong to a project that counts as remaining, and not be
            // the root task of a single-actions project. Blocked tasks stay in.
            return VYVAndPredicates(isNil(TQMDateCompletedKey),
                                    VYVKeyPathIsTrue(TQMEffectiveContainingProjectInfoRemainingKey),
                                    notSingleActionsRootTask());
        },
        NS("context_to_remaining_tasks_in_remaining_projects"));
}

TQMQualifiedRelationshipCacheManager* TQMDataStoreCaches::contextToAvailableTasksInActiveProjectsCacheManager() {
    return manager(
        AvailableTasksOfContext, TQMContextEntityName, TQMTasksKey,
        [] {
            // Stricter than the remaining list in two ways: a blocked task is dropped, and the
            // project must be active and not merely remaining.
            return VYVAndPredicates(isNil(TQMDateCompletedKey), VYVKeyPathIsFalse(TQMBlockedKey),
                                    VYVKeyPathIsTrue(TQMEffectiveContainingProjectInfoActiveKey),
                                    notSingleActionsRootTask());
        },
        NS("context_to_available_tasks_in_active_projects"));
}

// Completed and blocked tasks are kept; the root tasks of single-actions projects are the one
// thing left out.
TQMQualifiedRelationshipCacheManager* TQMDataStoreCaches::contextToAllTasksInAllProjectsCacheManager() {
    return manager(AllTasksOfContext, TQMContextEntityName, TQMTasksKey, notSingleActionsRootTask,
                   NS("context_to_all_tasks_in_all_projects"));
}

TQMLiveFetch* TQMDataStoreCaches::inboxTaskFetch() {
    return fetch(
        Inbox, _liveFetchClass, TQMTaskEntityName, [] { return VYVKeyPathIsTrue(TQMInInboxKey); },
        liveFetchIdentifier(NS("inbox")));
}

// Tests the effective inbox flag where inboxTaskFetch tests the task's own.
TQMLiveFetch* TQMDataStoreCaches::flattenedInboxTaskFetch() {
    return fetch(
        FlattenedInbox, _liveFetchClass, TQMTaskEntityName, [] { return VYVKeyPathIsTrue(TQMEffectiveInInboxKey); },
        liveFetchIdentifier(NS("flattened_inbox")));
}

// Tasks that have project info are the root tasks of projects, so this gives one task per project
// and no ordinary actions.
TQMLiveFetch* TQMDataStoreCaches::assignableContainingProjectTaskFetch() {
    return fetch(
        AssignableContainingProjectTasks, _liveFetchClass, TQMTaskEntityName,
        [] { return VYVKeyPathCompareToValue(TQMProjectInfoKey, NSNotEqualToPredicateOperatorType, nullptr); },
        liveFetchIdentifier(NS("assignable_containing_project_tasks")));
}

TQMLiveFetch* TQMDataStoreCaches::assignableProjectFetch() {
    return fetch(
        AssignableProjects, _liveFetchClass, TQMProjectInfoEntityName,
        [] {
            // Two statuses are accepted, active and inactive, so a project with any other status
            // cannot be assigned to. Its folder must be effectively active as well.
            Ref<NSArray> statuses = NSArray::arrayWithObjects({TQMStatusActive, TQMStatusInactive});
            return VYVAndPredicates(VYVKeyPathCompareToValue(TQMStatusKey, NSInPredicateOperatorType, statuses),
                                    VYVKeyPathIsTrue(TQMFolderEffectiveActiveKey));
        },
        liveFetchIdentifier(NS("assignable_projects")));
}

TQMLiveFetch* TQMDataStoreCaches::assignableContextFetch() {
    return fetch(
        AssignableContexts, _liveFetchClass, TQMContextEntityName, [] { return VYVKeyPathIsTrue(TQMEffectiveActiveKey); },
        liveFetchIdentifier(NS("assignable_contexts")));
}

TQMLiveFetch* TQMDataStoreCaches::emptyTasksFetch() {
    return fetch(
        EmptyProjects, _liveFetchClass, TQMTaskEntityName,
        [] {
            // Finds ordinary tasks, not projects, whatever the slot is called: project info must
            // be missing. A task with children or a note does not count as empty. Inbox items are
            // left out because processInboxItems_removeEmptyTasks looks at those itself.
            return VYVAndPredicates(isNil(TQMProjectInfoKey), VYVKeyPathEqualToValue(TQMNameKey, NS("")),
                                    VYVKeyPathEqualToValue(TQMChildrenCountKey, NSNumber::numberWithInt(0)),
                                    isNil(TQMNoteXMLDataKey), VYVKeyPathIsFalse(TQMInInboxKey));
        },
        liveFetchIdentifier(NS("empty_projects")));
}

TQMLiveFetch* TQMDataStoreCaches::activeSingletonProjectsFetch() {
    return fetch(
        ActiveSingletonProjects, _liveFetchClass, TQMProjectInfoEntityName,
        [] {
            // The same conditions as in defaultSingletonPredicate without the identifier, so a
            // project that can serve as the default is among these.
            return VYVAndPredicates(VYVKeyPathIsTrue(TQMFolderEffectiveActiveKey),
                                    VYVKeyPathIsTrue(TQMContainsSingletonActionsKey),
                                    VYVKeyPathEqualToValue(TQMStatusKey, TQMStatusActive));
        },
        liveFetchIdentifier(NS("active_singleton_projects")));
}

TQMLiveFetch* TQMDataStoreCaches::activeFoldersFetch() {
    return fetch(
        ActiveFolders, _liveFetchClass, TQMFolderEntityName, [] { return VYVKeyPathIsTrue(TQMEffectiveActiveKey); },
        liveFetchIdentifier(NS("active_folders")));
}

// Has no predicate, so attachments are not narrowed down. The identifier is written out in full
// because it does not follow the prefix that liveFetchIdentifier adds.
TQMLiveFetch* TQMDataStoreCaches::attachmentsFetch() {
    return fetch(Attachments, _liveFetchClass, TQMAttachmentEntityName, nullptr,
                 NS("com.tarvelworks.Vornix.document.attachments"));
}

// Always a plain live fetch: the class given to the constructor is not used here, nor for the
// overdue and flagged fetches below.
TQMLiveFetch* TQMDataStoreCaches::dueSoonTaskFetch() {
    return fetch(
        DueSoon, TQMLiveFetch::classObject(), TQMTaskEntityName,
        [] { return Ref<NSPredicate>(TQMDueSoonTaskPredicate(TQMRemainingTaskVariantWithInbox)); },
        liveFetchIdentifier(NS("dueSoon")));
}

TQMLiveFetch* TQMDataStoreCaches::overdueTaskFetch() {
    return fetch(
        Overdue, TQMLiveFetch::classObject(), TQMTaskEntityName,
        [] { return Ref<NSPredicate>(TQMOverdueTaskPredicate(TQMRemainingTaskVariantWithInbox)); },
        liveFetchIdentifier(NS("overdue")));
}

TQMLiveFetch* TQMDataStoreCaches::flaggedTaskFetch() {
    return fetch(
        Flagged, TQMLiveFetch::classObject(), TQMTaskEntityName,
        [] {
            Ref<NSMutableArray> predicates = NSMutableArray::array();
            // The helper adds its conditions for remaining tasks to the list, and the two below
            // join them. A task must meet them all, so a flagged task still waiting for its start
            // date is left out.
            TQMAddRemainingTaskSubpredicates(predicates, TQMRemainingTaskVariantWithInbox);
            predicates->addObject(VYVKeyPathIsTrue(TQMEffectiveFlaggedKey));
            predicates->addObject(VYVKeyPathIsFalse(TQMBlockedByFutureStartDateKey));
            return Ref<NSPredicate>(NSCompoundPredicate::andPredicateWithSubpredicates(predicates));
        },
        liveFetchIdentifier(NS("flagged")));
}

// Collects the root tasks of the assignable projects into a new set, so changing the result does
// not disturb the fetch. Projects without a task are passed over, and the set is empty when there
// is no fetch.
Ref<NSSet> TQMDataStoreCaches::assignableProjectTaskSet() {
    Ref<NSMutableSet> tasks = NSMutableSet::set();
    TQMLiveFetch* projects = assignableProjectFetch();
    if (NSSet* objects = projects ? projects->objects() : nullptr) {
        for (const id& project : *objects) {
            if (id task = project->valueForKey(TQMTaskKey))
                tasks->addObject(task);
        }
    }
    return tasks;
}

// Hands out the fetch's own set and not a copy, so it must not be altered. An empty set stands in
// when there is no fetch or it has no objects, which spares callers a null check.
Ref<NSSet> TQMDataStoreCaches::activeFoldersSet() {
    TQMLiveFetch* folders = activeFoldersFetch();
    NSSet* objects = folders ? folders->objects() : nullptr;
    return objects ? Ref<NSSet>(objects) : NSSet::set();
}

// Changes the description it is given when the container is a project, so the caller sees the root
// task and the task entity afterwards. A missing description or an entity other than task, folder
// or context gives an empty list.
Ref<NSMutableArray> TQMDataStoreCaches::allChildrenForContainerDescriptionSortedByRank(
    TQMContainerDescription* description) {
    if (!description)
        return NSMutableArray::array();
    // A project's actions hang from its root task, so the project is swapped for that task. This
    // must come before the entity name and container are read below, so that the request then
    // follows the task branch.
    if (auto* project = cast<TQMProjectInfo>(description->container())) {
        id task = project->valueForKey(TQMTaskKey);
        description->setContainer(task);
        description->setEntityName(TQMTaskEntityName);
    }
    NSString* entityName = description->entityName();
    NSObject* container = description->container();
    if (entityName && entityName->isEqualToString(TQMTaskEntityName)) {
        // A task list without a container means the inbox. Its items come from a set and have no
        // order, so they are copied to a new list and sorted by rank there.
        if (!container) {
            Ref<NSMutableArray> inbox = NSMutableArray::arrayWithArray(inboxTaskFetch()->objects()->allObjects());
            inbox->sortUsingDescriptors(TQMRankSortDescriptors());
            return inbox;
        }
        return allActionsInTaskCacheManager()->allObjectsForSourceObject_sortedUsingDescriptors(
            container, TQMRankSortDescriptors());
    }
    // Folders have their own helper, which needs the editing context and is given a null folder
    // when the container is missing or of another kind.
    if (entityName && entityName->isEqualToString(TQMFolderEntityName))
        return TQMFolderChildrenSortedByRank(_editingContext, cast<TQMFolder>(container));
    if (entityName && entityName->isEqualToString(TQMContextEntityName))
        return allContextCacheManager()->allObjectsForSourceObject_sortedUsingDescriptors(container,
                                                                                          TQMRankSortDescriptors());
    return NSMutableArray::array();
}
