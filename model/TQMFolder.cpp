/*
 * Derives a folder's state from what it contains and keeps its children in rank order. A change of
 * the effective active state travels down to the projects, while task counts travel up:
 * updateSummaries() adds the counts of projects and subfolders, and a changed sum marks the parent
 * folder for its own update. The free functions further down list the children of a folder, or of
 * the top level, from the data store's caches. The move functions build on those lists and write
 * the rank first, the container second.
 */
#include "model/TQMFolder.h"

#include <algorithm>

#include "model/NSArray+TQMExtensions.h"
#include "model/TQMContainerDescription.h"
#include "model/TQMDataStore.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "model/TQMErrors.h"
#include "model/TQMIsTrue.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "model/TQMRankSortDescriptors.h"
#include "model/TQMTaskAvailability.h"
#include "model/TQMVisitedSet.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSSet.h"

VORN_DEFINE_CLASS(TQMFolder, TQMActiveObject)
VORN_PROPERTIES(TQMFolder, VORN_PROPERTY(status, &TQMFolder::status, &TQMFolder::setStatus),
                VORN_READONLY_PROPERTY(dateCompleted, &TQMFolder::dateCompleted))

namespace {

bool boolForKey(NSObject* object, NSString* key) {
    id value = object ? object->valueForKey(key) : nullptr;
    return TQMIsTrue(value);
}

// A value that is missing or not a number counts as 0, so it adds nothing to a sum. Unlike
// boolForKey(), this needs an object that is not null.
uint64_t unsignedForKey(NSObject* object, NSString* key) {
    id value = object->valueForKey(key);
    auto* number = cast<NSNumber>(value.get());
    return number ? number->unsignedIntValue() : 0;
}

// Whether an active project can itself be worked on: it is available, its next action or due.
bool projectIsWorkable(NSObject* project) {
    switch (TQMProjectAvailabilityCode(cast<TQMProjectInfo>(project))) {
    case TQMTaskAvailabilityAvailable:
    case TQMTaskAvailabilityNextAction:
    case TQMTaskAvailabilityDueSoon:
    case TQMTaskAvailabilityOverdue:
        return true;
    default:
        return false;
    }
}

// The folder that contains a member of a sections list: a folder's parent, a project's folder.
NSObject* containerOf(NSObject* member) {
    if (auto* folder = cast<TQMFolder>(member))
        return folder->parent();
    // Folders have been handled above, since they keep their container under "parent" and not
    // under this key. Null means that the member has no containing folder.
    id folder = member->valueForKey(TQMFolderKey);
    // The project's folder is registered in its context, which keeps it alive.
    return cast<TQMFolder>(folder.get());
}

}  // namespace

// The folder's own flag decides here, not effectiveActive(), so the state of the folders above it
// does not show in the status.
NSString* TQMFolder::status() { return TQMIsTrue(active()) ? TQMStatusActive : TQMStatusDropped; }

void TQMFolder::setStatus(NSString* status) {
    // Null and NSNull both stand for no status. They are tested first because the comparison needs
    // a real string.
    bool active = !status || cast<NSNull>(status) || status->isEqualToString(TQMStatusActive);
    setActive(NSNumber::numberWithBool(active));
}

void TQMFolder::effectiveActiveChanged() {
    TQMActiveObject::effectiveActiveChanged();
    id projects = valueForKey(TQMProjectInfosKey);
    auto* projectSet = cast<NSSet>(projects.get());
    if (!projectSet)
        return;
    // Read after the base class step, so that the projects get the state as it is then. One value
    // is passed to them all.
    id state = effectiveActive();
    // The loop runs over an array taken beforehand, so a project that reacts by changing the
    // relationship does not disturb the iteration.
    Ref<NSArray> all = projectSet->allObjects();
    for (NSObject* project : *all)
        if (auto* info = cast<TQMProjectInfo>(project))
            info->folderEffectiveActiveChanged(cast<NSNumber>(state.get()));
}

// Starts from 0 and writes the counts in every case, so a folder that becomes inactive overwrites
// its old numbers with 0. For example, a workable project with 3 available tasks gives 3 + 1 = 4,
// and a subfolder that stores 2 brings the folder to 6.
void TQMFolder::updateSummaries() {
    TQMActiveObject::updateSummaries();
    uint64_t dueSoon = 0, overdue = 0, available = 0;
    TQMDataStore* store = TQMDataStore::dataStoreForManagedObject(this);
    TQMDataStoreCaches* caches = store ? store->caches() : nullptr;
    if (caches && calculateEffectiveActive(this)) {
        Ref<NSSet> projects = caches->folderToActiveProjectInfoCacheManager()->allObjectsForSourceObject(this);
        for (NSObject* project : *projects) {
            dueSoon += unsignedForKey(project, TQMNumberOfDueSoonTasksKey);
            overdue += unsignedForKey(project, TQMNumberOfOverdueTasksKey);
            available += unsignedForKey(project, TQMNumberOfAvailableTasksKey);
            // A workable project counts as one available item in addition to its tasks. One that
            // holds single actions is left out, so only its tasks count.
            if (!boolForKey(project, TQMContainsSingletonActionsKey) && projectIsWorkable(project))
                ++available;
        }
        Ref<NSSet> subfolders = caches->allFolderCacheManager()->allObjectsForSourceObject(this);
        for (NSObject* subfolder : *subfolders) {
            // A folder that is its own ancestor adds nothing of itself.
            if (subfolder == this)
                continue;
            // The subfolder's stored counts already include those of its own subfolders, so
            // nothing deeper is visited here. This relies on each subfolder marking its parent
            // when a count changes.
            dueSoon += unsignedForKey(subfolder, TQMNumberOfDueSoonTasksKey);
            overdue += unsignedForKey(subfolder, TQMNumberOfOverdueTasksKey);
            available += unsignedForKey(subfolder, TQMNumberOfAvailableTasksKey);
        }
    }
    // The sums are 64 bits wide and the stored counts 32. A bare cast would turn 4294967296 into
    // 0; clamped, it is stored as 4294967295.
    auto clamp = [](uint64_t value) { return static_cast<uint32_t>(std::min<uint64_t>(value, UINT32_MAX)); };
    // On a cycle of parents the counts would feed each other for ever: the parent is not marked.
    auto* parentFolder = isOnParentCycle() ? nullptr : cast<TQMFolder>(parent());
    const std::pair<NSString*, uint64_t> counts[] = {{TQMNumberOfDueSoonTasksKey, dueSoon},
                                                     {TQMNumberOfOverdueTasksKey, overdue},
                                                     {TQMNumberOfAvailableTasksKey, available}};
    // Matched to counts by index, so both arrays must keep the same order and the length that the
    // loop below uses.
    NSString* const reasons[] = {NS("child number of soon due tasks changed"), NS("child number of overdue tasks changed"),
                                 NS("child number of available tasks changed")};
    // The setter stands left of the && so that the count is stored even when there is no parent to
    // mark. An unchanged count marks nothing, which ends the upward chain of updates.
    for (size_t i = 0; i < 3; ++i)
        if (VYVSetUnsignedIfChanged(this, counts[i].first, clamp(counts[i].second), nullptr) && parentFolder)
            parentFolder->needsSummaryUpdate(reasons[i]);
}

bool TQMObjectOrAncestorIsInSet(NSObject* object, NSSet* set) {
    if (!object || !set)
        return false;
    // Ends the walk on a cycle of parents: with A under B and B under A, the second visit to A
    // fails to insert and the result is false.
    TQMVisitedSet<NSObject> seen;
    for (NSObject* current = object; current && seen.insert(current);) {
        if (set->containsObject(current))
            return true;
        // An object that is not a tree object is still looked up itself, but has no ancestors to
        // follow.
        auto* tree = cast<TQMTreeObject>(current);
        current = tree ? tree->parent() : nullptr;
    }
    return false;
}

// Works in two passes, as a member can only be judged once all members are known. Given folder F,
// its subfolder G, a project in G and a project at the top level, it returns F and the top-level
// project. An argument that is neither an array nor a set gives an empty set.
Ref<NSSet> TQMFolder::topSectionsForSections(NSObject* sections) {
    Ref<NSMutableSet> members = NSMutableSet::set();
    Ref<NSArray> all;
    if (auto* array = cast<NSArray>(sections))
        all = array;
    else if (auto* set = cast<NSSet>(sections))
        all = set->allObjects();
    if (!all)
        return members;
    for (NSObject* member : *all)
        if (cast<TQMFolder>(member) || cast<TQMProjectInfo>(member))
            members->addObject(member);
    Ref<NSMutableSet> top = NSMutableSet::set();
    // The search starts at the container, because the member itself is in the set and would find
    // itself. It goes through all ancestors, so a member is dropped even if the folders between it
    // and the containing member are not listed.
    for (NSObject* member : *members)
        if (!TQMObjectOrAncestorIsInSet(containerOf(member), members))
            top->addObject(member);
    return top;
}

Ref<NSString> TQMFolder::displayStringForEmptyName() { return TQMLocalizedString(NS("untitled folder")); }

bool TQMFolder::updateContentsTransientHierarchyAttributes() {
    // The relationship is tested before it is read, since reading a fault would load the projects
    // from the store. The false result tells the caller that the projects were not updated.
    if (!TQMActiveObject::updateContentsTransientHierarchyAttributes() || hasFaultForRelationshipNamed(TQMProjectInfosKey))
        return false;
    id value = valueForKey(TQMProjectInfosKey);
    Ref<NSArray> projects = value ? cast<NSSet>(value.get())->allObjects() : NSArray::array();
    for (NSObject* project : *projects)
        if (auto* info = cast<TQMProjectInfo>(project))
            info->updateTaskLocalTransientHierarchyAttributes();
    return true;
}
VYV_CLASS_OPERATIONS(TQMFolder, TQMFolderClassOperations)

NSArray* TQMFolderClassOperations::allowedStatuses() {
    // Made once and never released, so the plain pointer stays valid for every caller.
    static NSArray* const statuses = NSArray::arrayWithObjects({TQMStatusActive, TQMStatusDropped}).leakRef();
    return statuses;
}

void TQMFolderClassOperations::addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) {
    TQMActiveObjectClassOperations::addDerivedPropertyNames_withEntity(names, entity);
    // These are the keys that updateSummaries() writes; a count added there belongs here too.
    for (NSString* name : {TQMNumberOfDueSoonTasksKey, TQMNumberOfOverdueTasksKey, TQMNumberOfAvailableTasksKey})
        names->addObject(name);
}

void TQMFolderClassOperations::computeNonDateModifyingPropertyNameSet_withEntity(NSMutableSet* names,
                                                                                VYVEntity* entity) {
    TQMActiveObjectClassOperations::computeNonDateModifyingPropertyNameSet_withEntity(names, entity);
    // Must follow the base class call, which could otherwise put the name back.
    names->removeObject(TQMProjectInfosKey);
}

namespace {

// Reads the caches as they stand and processes no pending changes, which is left to the callers. A
// null folder asks for the top level. Without a store or caches the result is an empty array, not
// null, so callers can change it at once.
Ref<NSMutableArray> childrenFrom(TQMEditingContext* context, TQMFolder* folder, bool projects, bool subfolders) {
    Ref<NSMutableArray> children = NSMutableArray::array();
    TQMDataStore* store = TQMDataStore::dataStoreForEditingContext(context);
    TQMDataStoreCaches* caches = store ? store->caches() : nullptr;
    if (!caches)
        return children;
    if (projects) {
        Ref<NSSet> found = caches->folderToAllProjectInfoCacheManager()->allObjectsForSourceObject(folder);
        children->addObjectsFromArray(found->allObjects());
    }
    if (subfolders) {
        Ref<NSSet> found = caches->allFolderCacheManager()->allObjectsForSourceObject(folder);
        children->addObjectsFromArray(found->allObjects());
    }
    // Sorted only after both kinds are added, so projects and subfolders mix by rank instead of
    // forming two blocks.
    children->sortUsingDescriptors(TQMRankSortDescriptors());
    return children;
}

}  // namespace

Ref<NSMutableArray> TQMFolderChildrenSortedByRank(TQMEditingContext* context, TQMFolder* folder) {
    if (context && context->hasUnprocessedChanges())
        context->processPendingChanges();
    return childrenFrom(context, folder, true, true);
}

Ref<NSMutableArray> TQMFolderChildrenSortedByRankExcluding(TQMEditingContext* context, TQMFolder* folder,
                                                           NSObject* excluded) {
    Ref<NSMutableArray> children = TQMFolderChildrenSortedByRank(context, folder);
    // Inside a folder the excluded object stays in the list; only the top level leaves it out.
    // Identity decides, not equality.
    if (!folder && excluded)
        children->removeObjectIdenticalTo(excluded);
    return children;
}

// Unlike TQMFolderChildrenSortedByRank(), this does not process the context's pending changes
// first.
Ref<NSMutableArray> TQMFolderProjectsSortedByRank(TQMEditingContext* context, TQMFolder* folder) {
    return childrenFrom(context, folder, true, false);
}

Ref<NSMutableArray> TQMFolderSubfoldersSortedByRank(TQMEditingContext* context, TQMFolder* folder) {
    return childrenFrom(context, folder, false, true);
}

void TQMMoveObjectInFolder(TQMEditingContext* context, TQMFolder* folder, NSObject* object, NSInteger index) {
    if (!object)
        return;
    Ref<NSMutableArray> sections = TQMFolderChildrenSortedByRank(context, folder);
    // At the top level the index therefore counts the other sections only. With p1, top and p2
    // listed, moving p1 to index 1 places it between top and p2.
    if (!folder)
        sections->removeObjectIdenticalTo(object);
    // The sign is tested before the cast, which would make a huge number of -1. With 3 sections,
    // both -1 and 9 give 3, the end.
    NSUInteger destination = index < 0 ? sections->count() : std::min(static_cast<NSUInteger>(index), sections->count());
    moveObjects_toIndex_inArraySortedByIntegerKey(sections, NSArray::arrayWithObjects({object}), destination, TQMRankKey);
    if (auto* subfolder = cast<TQMFolder>(object)) {
        // A folder changes its container through a description, where a null folder with a null
        // entity name means the top level. The tests expect a folder sent into its own subfolder
        // to keep its parent.
        Ref<TQMContainerDescription> description = TQMContainerDescription::containerDescriptionWithContainer_entityName(
            folder, folder ? TQMFolderEntityName : nullptr);
        subfolder->setContainerFromDescription(description);
    } else {
        object->setValue_forKey(folder, TQMFolderKey);
    }
}

void TQMMoveObjectToEndOfFolder(TQMEditingContext* context, TQMFolder* folder, NSObject* object) {
    TQMMoveObjectInFolder(context, folder, object, -1);
}

void TQMAddObjectAtEndOfFolder(TQMEditingContext* context, TQMFolder* folder, NSObject* object) {
    TQMMoveObjectInFolder(context, folder, object, -1);
}

// Splits the set into the members that stay and those that move, sorts both by rank and places the
// second group behind the first. Objects in the list that are missing from the set are moved as
// well.
void TQMMoveObjectsToEndByRank(NSSet* objects, NSMutableArray* moved) {
    if (!objects || !moved)
        return;
    Ref<NSMutableArray> others = NSMutableArray::array();
    Ref<NSArray> members = objects->allObjects();
    for (NSObject* member : *members)
        if (moved->indexOfObjectIdenticalTo(member) == NSUInteger(NSNotFound))
            others->addObject(member);
    // The others must be in rank order before the call below, which takes an array sorted by that
    // key.
    others->sortUsingDescriptors(TQMRankSortDescriptors());
    moved->sortUsingDescriptors(TQMRankSortDescriptors());
    moveObjects_toIndex_inArraySortedByIntegerKey(others, moved, others->count(), TQMRankKey);
}
