// The filters of a perspective: which actions its completion, duration and flag filters pass,
// which contexts its sidebar selection names, and which projects its focus and project filter
// keep.
#include <unordered_set>

#include "model/TQMContext.h"
#include "model/TQMDataStore.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "model/TQMFolder.h"
#include "model/TQMModelKeys.h"
#include "model/TQMPerspective.h"
#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "model/TQMRankSortDescriptors.h"
#include "object-database/VYVPredicateBuilding.h"
#include "platform/Foundation/NSCompoundPredicate.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSSet.h"

namespace {

// These small builders keep the filters below readable; a null value in the comparison tests for a
// missing value.
Ref<NSPredicate> isNil(NSString* key) { return VYVKeyPathEqualToValue(key, nullptr); }
Ref<NSPredicate> isNotNil(NSString* key) { return VYVKeyPathCompareToValue(key, NSNotEqualToPredicateOperatorType, nullptr); }
Ref<NSPredicate> compare(NSString* key, NSPredicateOperatorType type, int32_t value) {
    return VYVKeyPathCompareToValue(key, type, NSNumber::numberWithInt(value));
}
// With an empty array the predicate matches nothing, which the selection and focus filters below
// rely on.
Ref<NSPredicate> isIn(NSString* key, NSArray* objects) {
    return VYVKeyPathCompareToValue(key, NSInPredicateOperatorType, objects);
}

// Due: open and overdue or due soon.
Ref<NSPredicate> dueFilter() {
    return VYVAndPredicates(isNil(TQMDateCompletedKey),
                            VYVOrPredicates(VYVKeyPathIsTrue(TQMIsOverdueKey), VYVKeyPathIsTrue(TQMIsDueSoonKey)));
}

// The reference is given up on purpose: the callers keep each table in a static variable for the
// life of the process. Entries are written identifier first, while the dictionary takes the object
// first.
NSDictionary* makeTable(std::initializer_list<std::pair<NSString*, Ref<NSPredicate>>> entries) {
    Ref<NSMutableDictionary> table = NSMutableDictionary::dictionary();
    for (const auto& [identifier, predicate] : entries)
        table->setObject_forKey(predicate, identifier);
    return Ref<NSDictionary>(table).leakRef();
}

// The short limits test the minimum and "long" tests the maximum, so one row can pass both kinds.
// With a minimum of 10 and a maximum of 90 it passes "15m", "30m", "60m" and "long", but not "5m".
NSDictionary* durationTable(NSString* minimumKey, NSString* maximumKey) {
    return makeTable({{NS("5m"), compare(minimumKey, NSLessThanOrEqualToPredicateOperatorType, 5)},
                      {NS("15m"), compare(minimumKey, NSLessThanOrEqualToPredicateOperatorType, 15)},
                      {NS("30m"), compare(minimumKey, NSLessThanOrEqualToPredicateOperatorType, 30)},
                      {NS("60m"), compare(minimumKey, NSLessThanOrEqualToPredicateOperatorType, 60)},
                      {NS("long"), compare(maximumKey, NSGreaterThanPredicateOperatorType, 60)},
                      {NS("unestimated"), VYVKeyPathIsTrue(TQMHasUnestimatedLeafTaskInTreeKey)}});
}

// The entry of the table for the identifier; a missing identifier or one of another type has none.
Ref<NSPredicate> entryFor(NSDictionary* table, NSString* identifier) {
    return identifier ? cast<NSPredicate>(table->objectForKey(identifier)) : nullptr;
}

// Null when the perspective has no data store; the callers then find no contexts or projects.
TQMDataStoreCaches* cachesOf(TQMPerspective* perspective) {
    TQMDataStore* store = TQMDataStore::dataStoreForManagedObject(perspective);
    return store ? store->caches() : nullptr;
}

// The stored object of the entity with the primary key, or null (a fetch error is logged).
id storedObject(TQMPerspective* perspective, NSString* identifier, NSString* entityName) {
    auto* context = cast<TQMEditingContext>(perspective->editingContext());
    if (!context || !identifier)
        return nullptr;
    Ref<NSError> error;
    id found = context->fetchObjectWithPrimaryKey_entityName_error(identifier, entityName, &error);
    // An object that does not exist is not logged, only a fetch that failed. The focus filter
    // depends on this, as it tries each identifier as a project before it tries it as a folder.
    if (!found && error)
        NSLog(NS("TQMPerspective: Warning: %@: Failed to look up %@: %@"), identifier, entityName,
              error->localizedDescription());
    // NSNull stands for none.
    return cast<VYVObject>(found.get()) ? found : nullptr;
}

// Adds the object and, depth first, its children in rank order; a cycle of parents ends.
void addWithDescendants(NSObject* object, TQMQualifiedRelationshipCacheManager* children, NSMutableArray* into,
                        std::unordered_set<NSObject*>& seen) {
    // The set is shared by all selected paths, so selecting both a context and its child adds the
    // child once.
    if (!seen.insert(object).second)
        return;
    into->addObject(object);
    Ref<NSMutableArray> sorted =
        children->allObjectsForSourceObject_sortedUsingDescriptors(object, TQMRankSortDescriptors());
    for (NSObject* child : *sorted)
        addWithDescendants(child, children, into, seen);
}

// The folder's projects in rank order, then its subfolders', depth first.
void addProjectsOfFolder(NSObject* folder, TQMDataStoreCaches* caches, NSMutableArray* into,
                         std::unordered_set<NSObject*>& seen) {
    // A null folder stands for the top level and is not recorded. Starting from null therefore
    // collects the projects without a folder and then those of every folder reached from the top.
    if (folder && !seen.insert(folder).second)
        return;
    Ref<NSMutableArray> projects = caches->folderToAllProjectInfoCacheManager()->allObjectsForSourceObject_sortedUsingDescriptors(
        folder, TQMRankSortDescriptors());
    into->addObjectsFromArray(projects);
    Ref<NSMutableArray> subfolders =
        caches->allFolderCacheManager()->allObjectsForSourceObject_sortedUsingDescriptors(folder, TQMRankSortDescriptors());
    for (NSObject* subfolder : *subfolders)
        addProjectsOfFolder(subfolder, caches, into, seen);
}

}  // namespace

Ref<NSPredicate> TQMPerspective::remainingTaskFilterPredicate() { return isNil(TQMDateCompletedKey); }

// Open and not blocked; completed actions are excluded whatever their blocked state.
Ref<NSPredicate> TQMPerspective::availableTaskFilterPredicate() {
    return VYVAndPredicates(isNil(TQMDateCompletedKey), VYVKeyPathIsFalse(TQMBlockedKey));
}

Ref<NSPredicate> TQMPerspective::completedTaskFilterPredicate() { return isNotNil(TQMDateCompletedKey); }

// An action counts as next when a project names it as its next task. The inbox and projects of
// single actions count every open, unblocked action without children instead, so several can pass
// there.
Ref<NSPredicate> TQMPerspective::nextTaskFilterPredicate() {
    Ref<NSPredicate> leaf = VYVAndPredicates(
        isNil(TQMDateCompletedKey), VYVKeyPathIsFalse(TQMBlockedKey),
        VYVOrPredicates(VYVKeyPathIsTrue(TQMEffectiveInInboxKey), VYVKeyPathIsTrue(TQMContainingProjectContainsSingletonsKey)),
        compare(TQMChildrenCountKey, NSEqualToPredicateOperatorType, 0));
    return VYVOrPredicates(isNotNil(TQMNextTaskOfProjectInfoKey), leaf);
}

// The tree variants also pass a parent because of what lies below it, so that matching actions
// keep the rows above them. A blocked group with 2 available children passes here but not in the
// plain filter.
Ref<NSPredicate> TQMPerspective::availableTaskTreeFilterPredicate() {
    return VYVOrPredicates(availableTaskFilterPredicate(),
                           compare(TQMChildrenCountAvailableKey, NSNotEqualToPredicateOperatorType, 0));
}

// An open group passes as soon as its count of completed children is not 0.
Ref<NSPredicate> TQMPerspective::completedTaskTreeFilterPredicate() {
    return VYVOrPredicates(completedTaskFilterPredicate(),
                           compare(TQMChildrenCountCompletedKey, NSNotEqualToPredicateOperatorType, 0));
}

// Widens the plain filter in two ways: a group passes when it contains a next task, and in the
// inbox or a project of single actions also when it has available children.
Ref<NSPredicate> TQMPerspective::nextTaskTreeFilterPredicate() {
    Ref<NSPredicate> singletons = VYVAndPredicates(
        VYVOrPredicates(VYVKeyPathIsTrue(TQMEffectiveInInboxKey), VYVKeyPathIsTrue(TQMContainingProjectContainsSingletonsKey)),
        availableTaskTreeFilterPredicate());
    return VYVOrPredicates(nextTaskFilterPredicate(), VYVKeyPathIsTrue(TQMContainsNextTaskKey), singletons);
}

// "all" has no entry, because the caller answers it before looking here. The table is built on
// first use and shared by every perspective.
NSDictionary* TQMPerspective::contextActionCompletionPredicates() {
    static NSDictionary* const table = makeTable({{NS("incomplete"), remainingTaskFilterPredicate()},
                                                  {NS("next"), nextTaskFilterPredicate()},
                                                  {NS("available"), availableTaskFilterPredicate()},
                                                  {NS("complete"), completedTaskFilterPredicate()}});
    return table;
}

// Both limits use the action's own estimate, since a context list measures each action by itself.
NSDictionary* TQMPerspective::contextActionDurationPredicates() {
    static NSDictionary* const table = durationTable(TQMEstimatedMinutesKey, TQMEstimatedMinutesKey);
    return table;
}

// In a project outline a row is measured by the smallest and largest estimates of its tree, so a
// group passes for what it contains.
NSDictionary* TQMPerspective::projectActionDurationPredicates() {
    static NSDictionary* const table = durationTable(TQMMinimumEstimateInTreeKey, TQMMaximumEstimateInTreeKey);
    return table;
}

// Every entry with "due" in it also demands an open action, because the due filter does.
NSDictionary* TQMPerspective::contextActionFlaggedPredicates() {
    static NSDictionary* const table = makeTable(
        {{NS("flagged"), VYVKeyPathIsTrue(TQMEffectiveFlaggedKey)},
         {NS("unflagged"), VYVKeyPathIsFalse(TQMEffectiveFlaggedKey)},
         {NS("due"), dueFilter()},
         {NS("due-or-flagged"), VYVOrPredicates(dueFilter(), VYVKeyPathIsTrue(TQMEffectiveFlaggedKey))},
         {NS("due-and-flagged"), VYVAndPredicates(dueFilter(), VYVKeyPathIsTrue(TQMEffectiveFlaggedKey))},
         {NS("due-and-unflagged"), VYVAndPredicates(dueFilter(), VYVKeyPathIsFalse(TQMEffectiveFlaggedKey))}});
    return table;
}

// "flagged" also passes a row with a flagged task below it, while "unflagged" looks at the row
// alone, so an unflagged group with a flagged task passes both. There are no due entries, so those
// identifiers set no filter in a project outline.
NSDictionary* TQMPerspective::projectActionFlaggedPredicates() {
    static NSDictionary* const table = makeTable(
        {{NS("flagged"), VYVOrPredicates(VYVKeyPathIsTrue(TQMEffectiveFlaggedKey), VYVKeyPathIsTrue(TQMHasFlaggedTaskInTreeKey))},
         {NS("unflagged"), VYVKeyPathIsFalse(TQMEffectiveFlaggedKey)}});
    return table;
}

// Chooses the projects whose actions can appear at all. A null result means no limit, so that
// "all" and "complete" also reach actions in done or dropped projects.
Ref<NSPredicate> TQMPerspective::projectFilterPredicateForContextActionCompletionIdentifier(NSString* identifier) {
    auto is = [&](const char* word) { return identifier && identifier->isEqualToString(NSString::stringWithUTF8String(word)); };
    if (is("all") || is("complete"))
        return nullptr;
    if (is("next") || is("available")) {
        // The key path goes from the project to its task, where the blocking by a future start
        // date is read.
        Ref<NSString> startKeyPath = NSString::stringWithFormat(NS("%@.%@"), TQMTaskKey, TQMBlockedByFutureStartDateKey);
        return VYVAndPredicates(VYVKeyPathEqualToValue(TQMStatusKey, TQMStatusActive),
                                VYVKeyPathIsTrue(TQMFolderEffectiveActiveKey), VYVKeyPathIsFalse(startKeyPath));
    }
    // Any other identifier, a missing one included, ends here: projects on hold stay in, done and
    // dropped ones go, and the folder has to be active.
    return VYVAndPredicates(VYVOrPredicates(VYVKeyPathEqualToValue(TQMStatusKey, TQMStatusActive),
                                            VYVKeyPathEqualToValue(TQMStatusKey, TQMStatusInactive)),
                            VYVKeyPathIsTrue(TQMFolderEffectiveActiveKey));
}

Ref<NSPredicate> TQMPerspective::actionCompletionFilterPredicate() {
    if (!inContextMode())
        return NSPredicate::predicateWithValue(false);
    NSString* identifier = stringInViewModeState(TQMPerspectiveActionCompletionFilterKey);
    // Null means no restriction, which the caller leaves out of its conjunction.
    if (identifier && identifier->isEqualToString(NS("all")))
        return nullptr;
    Ref<NSPredicate> found = entryFor(contextActionCompletionPredicates(), identifier);
    // A missing or unknown identifier falls back to open actions, so a damaged setting does not
    // bring completed ones into the list.
    return found ? found : entryFor(contextActionCompletionPredicates(), NS("incomplete"));
}

// Unlike the completion filter this one has no fallback: without an entry for the identifier the
// duration is not restricted.
Ref<NSPredicate> TQMPerspective::actionDurationFilterPredicate() {
    NSDictionary* table = inContextMode() ? contextActionDurationPredicates() : projectActionDurationPredicates();
    return entryFor(table, stringInViewModeState(TQMPerspectiveActionDurationFilterKey));
}

Ref<NSPredicate> TQMPerspective::actionFlaggedFilterPredicate() {
    NSDictionary* table = inContextMode() ? contextActionFlaggedPredicates() : projectActionFlaggedPredicates();
    return entryFor(table, stringInViewModeState(TQMPerspectiveActionFlaggedFilterKey));
}

// Joins the separate filters so that an action has to pass each one; a null part sets no condition
// and is skipped.
Ref<NSPredicate> TQMPerspective::actionFilterPredicate() {
    Ref<NSMutableArray> parts = NSMutableArray::array();
    for (Ref<NSPredicate> part : {actionCompletionFilterPredicate(), actionDurationFilterPredicate(), actionFlaggedFilterPredicate()})
        if (part)
            parts->addObject(part);
    if (inContextMode()) {
        // Drops the rows of projects that hold single actions. This matters when parents are
        // shown, since the stricter conditions below exclude every project row anyway.
        parts->addObject(VYVOrPredicates(isNil(TQMProjectInfoKey), VYVKeyPathIsFalse(TQMContainingProjectContainsSingletonsKey)));
        id showsParents = valueForSetting(NS("ContextModeShowsParents"));
        auto* number = cast<NSNumber>(showsParents.get());
        // A missing setting, or one that is no number, counts as off: projects and groups are left
        // out and only childless actions remain.
        if (!number || !number->boolValue()) {
            parts->addObject(isNil(TQMProjectInfoKey));
            parts->addObject(compare(TQMChildrenCountKey, NSEqualToPredicateOperatorType, 0));
        }
    }
    if (parts->count() == 0)
        return NSPredicate::predicateWithValue(true);
    return NSCompoundPredicate::andPredicateWithSubpredicates(parts);
}

Ref<NSPredicate> TQMPerspective::sidebarSelectionPredicate() {
    return inContextMode() ? sidebarSelectionContextPredicate() : nullptr;
}

// Collects the contexts named by the selected sidebar paths, each with all its descendants. An
// empty selection gives null and restricts nothing.
Ref<NSPredicate> TQMPerspective::sidebarSelectionContextPredicate() {
    Ref<NSArray> paths = sidebarSelectionPaths();
    if (paths->count() == 0)
        return nullptr;
    TQMDataStoreCaches* caches = cachesOf(this);
    TQMQualifiedRelationshipCacheManager* children = caches ? caches->allContextCacheManager() : nullptr;
    Ref<NSMutableArray> contexts = NSMutableArray::array();
    std::unordered_set<NSObject*> seen;
    bool withoutContext = false;
    for (NSObject* path : *paths) {
        // Each path has to be an array; its last element is the selected item and those before it
        // are not needed.
        auto* identifier = cast<NSString>(static_cast<NSArray*>(path)->lastObject());
        if (!identifier)
            continue;
        // The entry for actions without a context is no stored object, so it is only remembered
        // and joined in at the end.
        if (identifier->isEqualToString(TQMUnassignedContextLeafTasksIdentifier)) {
            withoutContext = true;
        } else if (identifier->isEqualToString(TQMContextSidebarLibraryIdentifier)) {
            if (children) {
                // A null source yields the contexts without a parent, so selecting the library
                // adds every context below them, but not the actions that have none.
                Ref<NSMutableArray> top = children->allObjectsForSourceObject_sortedUsingDescriptors(nullptr, TQMRankSortDescriptors());
                for (NSObject* context : *top)
                    addWithDescendants(context, children, contexts, seen);
            }
        } else if (children) {
            id context = storedObject(this, identifier, TQMContextEntityName);
            // An identifier whose context no longer exists adds nothing, and the other paths still
            // count.
            if (cast<TQMContext>(context.get()))
                addWithDescendants(context, children, contexts, seen);
        }
    }
    // When the selection named something but no context was found, the empty list matches nothing.
    // Returning null here would show every action instead.
    if (contexts->count() == 0)
        return withoutContext ? isNil(TQMContextKey) : isIn(TQMContextKey, contexts);
    Ref<NSPredicate> inContexts = isIn(TQMContextKey, contexts);
    return withoutContext ? VYVOrPredicates(inContexts, isNil(TQMContextKey)) : inContexts;
}

Ref<NSPredicate> TQMPerspective::projectFilterPredicate() {
    if (!inContextMode())
        return nullptr;
    return projectFilterPredicateForContextActionCompletionIdentifier(
        stringInViewModeState(TQMPerspectiveActionCompletionFilterKey));
}

// Turns focus and project filter into one list of projects that an action's containing project
// must be in. With neither there is null, which restricts nothing.
Ref<NSPredicate> TQMPerspective::actionsInFilteredProjectsPredicate() {
    Ref<NSPredicate> filter = projectFilterPredicate();
    NSArray* focused = focusedObjectIdentifiers();
    bool hasFocus = focused && focused->count() > 0;
    if (!hasFocus && !filter)
        return nullptr;
    TQMDataStoreCaches* caches = cachesOf(this);
    Ref<NSMutableArray> projects = NSMutableArray::array();
    std::unordered_set<NSObject*> seen;
    bool includesInbox = false;
    if (hasFocus) {
        for (NSObject* item : *focused) {
            auto* identifier = cast<NSString>(item);
            if (!identifier)
                continue;
            id project = storedObject(this, identifier, TQMProjectInfoEntityName);
            if (project) {
                // Naming the same project twice in the focus adds it once.
                if (seen.insert(project.get()).second)
                    projects->addObject(project);
                continue;
            }
            id folder = storedObject(this, identifier, TQMFolderEntityName);
            if (caches && cast<TQMFolder>(folder.get()))
                addProjectsOfFolder(folder, caches, projects, seen);
        }
    } else {
        // Without a focus the project filter works on the whole library, collected from the top
        // level.
        if (caches)
            addProjectsOfFolder(nullptr, caches, projects, seen);
        // Inbox actions have no containing project, so no list of projects could match them. They
        // are let in by a separate condition, and only while there is no focus and the setting is
        // a true number.
        id inboxIsActive = valueForSetting(TQMInboxIsActiveSetting);
        auto* number = cast<NSNumber>(inboxIsActive.get());
        includesInbox = number && number->boolValue();
    }
    // In project mode there is no filter, and the focused projects are kept as they are.
    Ref<NSMutableArray> kept = filter ? VYVFilterArrayWithPredicate(projects, filter) : projects;
    // With no project left but the inbox included, testing for a missing project is enough.
    // Without the inbox the empty list below matches nothing, so a focus on vanished projects
    // shows no actions rather than all.
    if (kept->count() == 0 && includesInbox)
        return isNil(TQMContainingProjectInfoKey);
    Ref<NSPredicate> inProjects = isIn(TQMContainingProjectInfoKey, kept);
    return includesInbox ? VYVOrPredicates(inProjects, isNil(TQMContainingProjectInfoKey)) : inProjects;
}
