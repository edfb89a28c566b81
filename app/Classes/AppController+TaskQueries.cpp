// The task queries of the application delegate.
#include "app/Classes/AppController.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "model/TQMContext.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "model/TQMFolder.h"
#include "model/TQMLiveFetch.h"
#include "model/TQMModelKeys.h"
#include "model/TQMNilMarkerSortDescriptor.h"
#include "model/TQMPerspective.h"
#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "model/TQMRankSortDescriptors.h"
#include "model/TQMSettingWrapper.h"
#include "model/TQMTaskPredicates.h"
#include "object-database/VYVPredicateBuilding.h"
#include "platform/Foundation/NSCompoundPredicate.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSSortDescriptor.h"

namespace {

// Supplies the sorted and filtered task, context, project and folder lists. Most queries go
// through currentCaches, which processes pending changes before the cached results are read, and
// give an empty array while no store is open. A view style is turned into a predicate, in a tree
// form for the inbox and projects and a leaf form for contexts, and a null predicate means no
// filtering. The date-range predicates are built separately and always add the conditions for
// remaining actions.
Ref<NSPredicate> compare(NSString* key, NSPredicateOperatorType type, NSObject* value) {
    return VYVKeyPathCompareToValue(key, type, value);
}
Ref<NSPredicate> isNil(NSString* key) { return VYVKeyPathEqualToValue(key, nullptr); }

// The conditions, then the remaining-action ones, all joined by "and".
Ref<NSPredicate> remainingAnd(std::initializer_list<NSPredicate*> conditions) {
    Ref<NSMutableArray> predicates = NSMutableArray::array();
    for (NSPredicate* condition : conditions)
        predicates->addObject(condition);
    TQMAddRemainingTaskSubpredicates(predicates, TQMRemainingTaskVariantWithInbox);
    return NSCompoundPredicate::andPredicateWithSubpredicates(predicates);
}

// A set has no order of its own, so each list is sorted on its way out. A null set gives an empty
// array rather than null.
Ref<NSArray> sorted(NSSet* objects, NSArray* descriptors) {
    return objects ? objects->allObjects()->sortedArrayUsingDescriptors(descriptors) : NSArray::array();
}

// A null predicate returns the array untouched; that is how a view style without a filter shows
// everything. A null array stays null.
Ref<NSArray> filtered(NSArray* array, NSPredicate* predicate) {
    if (!array || !predicate)
        return array;
    return VYVFilterArrayWithPredicate(array, predicate);
}

// Urgent order of context lists: flagged first, then by due date with undated actions last,
// then by rank path with parents after their children, then by date added.
NSArray* urgentContextSortDescriptors() {
    // Built once and deliberately never released. The due date appears twice: the nil marker first
    // splits dated from undated actions, then the plain key orders the dated ones. The flag is
    // compared before either, so a flagged action without a date precedes an unflagged one due
    // today.
    static NSArray* const descriptors =
        NSArray::arrayWithObjects({NSSortDescriptor::sortDescriptorWithKey_ascending(TQMEffectiveFlaggedKey, false),
                                   TQMNilMarkerSortDescriptor::initWithKey_ascending(TQMEffectiveDateDueKey, true),
                                   NSSortDescriptor::sortDescriptorWithKey_ascending(TQMEffectiveDateDueKey, true),
                                   NSSortDescriptor::sortDescriptorWithKey_ascending_selector(TQMRankPathKey, true,
                                                                                              "parentsLastCompare:"),
                                   NSSortDescriptor::sortDescriptorWithKey_ascending(TQMDateAddedKey, true)})
            .leakRef();
    return descriptors;
}

NSArray* libraryContextSortDescriptors() {
    // Shares the order of the project perspective; like the urgent order, it is built once and
    // kept for the life of the process.
    static NSArray* const descriptors = TQMPerspective::actionSortDescriptorsForIdentifier(NS("project")).leakRef();
    return descriptors;
}

// The open store's caches once the pending changes are processed; null while no store is open.
TQMDataStoreCaches* currentCaches(AppController* delegate) {
    TQMDataStoreCaches* caches = delegate->caches();
    // Without this, an action just added, completed or moved could be missing from the cached
    // fetches or linger in them.
    if (caches)
        delegate->editingContext()->processPendingChanges();
    return caches;
}

}  // namespace

// The range includes its start and excludes its end, so adjoining ranges never share an item: one
// due exactly at midnight between two days belongs to the later day only.
Ref<NSPredicate> AppController::predicateForItemsOverdueBetweenStartDate_endDate(NSDate* start, NSDate* end) {
    return remainingAnd({compare(TQMEffectiveDateDueKey, NSGreaterThanOrEqualToPredicateOperatorType, start),
                         compare(TQMEffectiveDateDueKey, NSLessThanPredicateOperatorType, end)});
}

// The start date must lie in the range, and the due date must be absent or not earlier than the
// range's start. For a range covering day 10, an item that starts on day 10 but was due on day 9
// is left out.
Ref<NSPredicate> AppController::predicateForItemsStartableBetweenStartDate_endDate(NSDate* start, NSDate* end) {
    return remainingAnd({compare(TQMEffectiveDateToStartKey, NSGreaterThanOrEqualToPredicateOperatorType, start),
                         compare(TQMEffectiveDateToStartKey, NSLessThanPredicateOperatorType, end),
                         VYVOrPredicates(compare(TQMEffectiveDateDueKey, NSGreaterThanOrEqualToPredicateOperatorType, start),
                                         isNil(TQMEffectiveDateDueKey))});
}

// The current time is fixed when the predicate is built, so a predicate kept for later does not
// notice items that become startable meanwhile. Items without a start date always qualify.
Ref<NSPredicate> AppController::predicateForItemsStartable() {
    return VYVOrPredicates(compare(TQMEffectiveDateToStartKey, NSLessThanPredicateOperatorType, NSDate::date()),
                           isNil(TQMEffectiveDateToStartKey));
}

// Adds to the due range that the item is not yet overdue and can be started now. Something due
// within the range but starting later is therefore left out.
Ref<NSPredicate> AppController::predicateForItemsDueSoonAndStartableBetweenStartDate_endDate(NSDate* start, NSDate* end) {
    return remainingAnd({VYVAndPredicates(VYVKeyPathIsTrue(TQMIsDueSoonKey), VYVKeyPathIsFalse(TQMIsOverdueKey),
                                          compare(TQMEffectiveDateDueKey, NSGreaterThanOrEqualToPredicateOperatorType, start),
                                          compare(TQMEffectiveDateDueKey, NSLessThanPredicateOperatorType, end),
                                          predicateForItemsStartable())});
}

// Tree and leaf forms differ for next and available, while remaining uses the same predicate in
// both. Other styles, AppViewStyleAll among them, give null, which filtered() takes as no filter.
Ref<NSPredicate> AppController::predicateForTreeViewStyle(NSInteger style) {
    switch (style) {
    case AppViewStyleNext: return TQMPerspective::nextTaskTreeFilterPredicate();
    case AppViewStyleAvailable: return TQMPerspective::availableTaskTreeFilterPredicate();
    case AppViewStyleRemaining: return TQMPerspective::remainingTaskFilterPredicate();
    default: return nullptr;
    }
}

// The leaf counterpart, used by contextActionFilter.
Ref<NSPredicate> AppController::predicateForLeafViewStyle(NSInteger style) {
    switch (style) {
    case AppViewStyleNext: return TQMPerspective::nextTaskFilterPredicate();
    case AppViewStyleAvailable: return TQMPerspective::availableTaskFilterPredicate();
    case AppViewStyleRemaining: return TQMPerspective::remainingTaskFilterPredicate();
    default: return nullptr;
    }
}

NSPredicate* AppController::_filterParentTasksPredicate() {
    // Keeps only plain actions: no project information and no children. Built once and never
    // released.
    static NSPredicate* const predicate =
        VYVAndPredicates(isNil(TQMProjectInfoKey),
                         VYVKeyPathEqualToValue(TQMChildrenCountKey, NSNumber::numberWithInt(0)))
            .leakRef();
    return predicate;
}

Ref<NSArray> AppController::inboxActionFilter(NSArray* actions) {
    // Without a delegate there is no view style to go by, so the actions come back unfiltered.
    AppController* delegate = appController();
    return delegate ? filtered(actions, delegate->inboxActionFilterPredicate()) : Ref<NSArray>(actions);
}

Ref<NSArray> AppController::projectActionFilter(NSArray* actions) {
    AppController* delegate = appController();
    return delegate ? filtered(actions, delegate->projectActionFilterPredicate()) : Ref<NSArray>(actions);
}

Ref<NSArray> AppController::contextActionFilter(NSArray* actions) {
    // Takes the leaf predicate, unlike the inbox and project filters, which use the tree one.
    AppController* delegate = appController();
    return delegate ? filtered(actions, predicateForLeafViewStyle(delegate->contextViewStyle())) : Ref<NSArray>(actions);
}

// The stored setting says that parents are shown, so the answer is its opposite. It is read from
// the store on each call, and without an open store nothing is filtered out.
bool AppController::_shouldFilterParentsInContextMode() {
    AppController* delegate = appController();
    TQMEditingContext* context = delegate ? delegate->editingContext() : nullptr;
    if (!context)
        return false;
    return !TQMSettingWrapper::settingWrapperForEditingContext(context)->boolForKey(NS("ContextModeShowsParents"));
}

NSArray* AppController::_contextSortDescriptors() {
    return actionsInContextSortOrder() == AppActionsInContextSortOrderLibrary ? libraryContextSortDescriptors()
                                                                             : urgentContextSortDescriptors();
}

Ref<NSArray> AppController::inboxTasks() {
    TQMDataStoreCaches* caches = currentCaches(this);
    if (!caches)
        return NSArray::array();
    return sorted(caches->inboxTaskFetch()->objects(), TQMRankSortDescriptors());
}

// Follows the inbox's current view style, while inboxTasks ignores it and returns the whole fetch.
Ref<NSArray> AppController::filteredInboxTasks() {
    return filtered(inboxTasks(), predicateForTreeViewStyle(inboxViewStyle()));
}

// Always filters for remaining actions, whatever view style the inbox uses, and reads the
// flattened fetch rather than the one behind inboxTasks.
Ref<NSArray> AppController::flattenedRemainingInboxTasks() {
    TQMDataStoreCaches* caches = currentCaches(this);
    if (!caches)
        return NSArray::array();
    return filtered(sorted(caches->flattenedInboxTaskFetch()->objects(), TQMRankSortDescriptors()),
                    predicateForTreeViewStyle(AppViewStyleRemaining));
}

Ref<NSArray> AppController::flaggedTasks() {
    TQMDataStoreCaches* caches = currentCaches(this);
    if (!caches)
        return NSArray::array();
    // Flagged actions share the order chosen for context lists, so changing that choice reorders
    // both.
    return sorted(caches->flaggedTaskFetch()->objects(), _contextSortDescriptors());
}

Ref<NSArray> AppController::dueSoonTasks() {
    TQMDataStoreCaches* caches = currentCaches(this);
    if (!caches)
        return NSArray::array();
    return sorted(caches->dueSoonTaskFetch()->objects(), dueActionSortDescriptors());
}

Ref<NSArray> AppController::overdueTasks() {
    TQMDataStoreCaches* caches = currentCaches(this);
    if (!caches)
        return NSArray::array();
    return sorted(caches->overdueTaskFetch()->objects(), dueActionSortDescriptors());
}

Ref<NSArray> AppController::forecastTasks() {
    TQMDataStoreCaches* caches = currentCaches(this);
    if (!caches)
        return NSArray::array();
    // Joined without a common sort: overdue actions come first, then those due soon, each group in
    // whatever order its set yields. Callers that need an order must sort.
    Ref<NSMutableArray> tasks = NSMutableArray::arrayWithArray(caches->overdueTaskFetch()->objects()->allObjects());
    tasks->addObjectsFromArray(caches->dueSoonTaskFetch()->objects()->allObjects());
    return tasks;
}

// A single overdue action is enough for the overdue colour. With none, or with no store open, the
// urgent colour is returned.
Ref<UIColor> AppController::forecastBadgeColor() {
    TQMDataStoreCaches* caches = currentCaches(this);
    if (caches && caches->overdueTaskFetch()->objects()->count() > 0)
        return UIColor_VornExtensions::overdueBadgeColor();
    return UIColor_VornExtensions::urgentBadgeColor();
}

Ref<NSArray> AppController::allContexts() {
    TQMDataStoreCaches* caches = currentCaches(this);
    if (!caches)
        return NSArray::array();
    // The source object is null here, where tasksInContext_forViewStyle passes a context: the list
    // is not tied to one source. The cache manager does the sorting.
    return caches->allContextCacheManager()->allObjectsForSourceObject_sortedUsingDescriptors(nullptr,
                                                                                             TQMRankPathSortDescriptors());
}

Ref<NSArray> AppController::activeContexts() {
    TQMDataStoreCaches* caches = currentCaches(this);
    if (!caches)
        return NSArray::array();
    return caches->activeContextCacheManager()->allObjectsForSourceObject_sortedUsingDescriptors(
        nullptr, TQMRankPathSortDescriptors());
}

Ref<NSArray> AppController::allProjects() {
    TQMDataStoreCaches* caches = currentCaches(this);
    if (!caches)
        return NSArray::array();
    // The caches hand out a plain set here, so the sorting that the managers do for contexts
    // happens in this call.
    return sorted(caches->assignableProjectTaskSet(), TQMRankPathSortDescriptors());
}

Ref<NSArray> AppController::tasksInContext(TQMContext* context) {
    return tasksInContext_forViewStyle(context, contextViewStyle());
}

Ref<NSArray> AppController::availableTasksInContext(TQMContext* context) {
    return tasksInContext_forViewStyle(context, AppViewStyleAvailable);
}

// Each style reads the cache closest to it and narrows the result afterwards. An unknown style
// gives null, whereas a closed store gives an empty array, so callers must be ready for both.
Ref<NSArray> AppController::tasksInContext_forViewStyle(TQMContext* context, NSInteger style) {
    TQMDataStoreCaches* caches = currentCaches(this);
    if (!caches)
        return NSArray::array();
    TQMQualifiedRelationshipCacheManager* manager = nullptr;
    switch (style) {
    // Next starts from the same cache as available and is cut down by a predicate below.
    case AppViewStyleNext:
    case AppViewStyleAvailable: manager = caches->contextToAvailableTasksInActiveProjectsCacheManager(); break;
    case AppViewStyleRemaining: manager = caches->contextToRemainingTasksInRemainingProjectsCacheManager(); break;
    case AppViewStyleAll: manager = caches->contextToAllTasksInAllProjectsCacheManager(); break;
    default: return nullptr;
    }
    Ref<NSArray> tasks = manager->allObjectsForSourceObject_sortedUsingDescriptors(context, _contextSortDescriptors());
    if (style == AppViewStyleNext)
        tasks = filtered(tasks, TQMPerspective::nextTaskFilterPredicate());
    // Applied last and to all styles, so a group or project can be dropped even when the view
    // shows everything.
    if (tasks && _shouldFilterParentsInContextMode())
        tasks = filtered(tasks, _filterParentTasksPredicate());
    return tasks;
}

Ref<NSPredicate> AppController::inboxActionFilterPredicate() { return predicateForTreeViewStyle(inboxViewStyle()); }

Ref<NSPredicate> AppController::projectActionFilterPredicate() { return predicateForTreeViewStyle(projectViewStyle()); }

Ref<NSArray> AppController::matchingChildrenForParentFolder(TQMFolder* folder) {
    return matchingChildrenForParentFolder_forViewStyle(folder, projectViewStyle());
}

// Lists a folder's projects and subfolders together in rank order. Projects are filtered by how
// complete they are, subfolders only by whether they are active.
Ref<NSArray> AppController::matchingChildrenForParentFolder_forViewStyle(TQMFolder* folder, NSInteger style) {
    TQMEditingContext* context = editingContext();
    if (!context)
        return NSArray::array();
    // This method reads the context directly instead of going through currentCaches, so it has to
    // process the pending changes itself.
    context->processPendingChanges();
    // Returns before any filtering, so inactive folders appear in this style only.
    if (style == AppViewStyleAll)
        return TQMFolderChildrenSortedByRank(context, folder);
    // An unrecognised style gives null here and so leaves projects unfiltered, while subfolders
    // must still be active.
    NSString* completion = style == AppViewStyleNext        ? NS("next")
                           : style == AppViewStyleAvailable ? NS("available")
                           : style == AppViewStyleRemaining ? NS("incomplete")
                                                            : nullptr;
    Ref<NSPredicate> projectFilter =
        completion ? TQMPerspective::projectFilterPredicateForContextActionCompletionIdentifier(completion) : nullptr;
    Ref<NSMutableArray> children = NSMutableArray::arrayWithArray(
        filtered(TQMFolderProjectsSortedByRank(context, folder), projectFilter));
    children->addObjectsFromArray(
        filtered(TQMFolderSubfoldersSortedByRank(context, folder), VYVKeyPathIsTrue(TQMEffectiveActiveKey)));
    // Each part is already in rank order, but the subfolders were appended after the projects.
    // Sorting again interleaves them: projects ranked 1 and 4 and a folder ranked 2 come out as 1,
    // 2, 4.
    return children->sortedArrayUsingDescriptors(TQMRankSortDescriptors());
}
