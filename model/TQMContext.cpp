/*
 * Turns a context's two switches, active and allowsNextAction, into one status word, and keeps the
 * task counts of a tree of contexts. When allowsNextAction or the effective active state changes,
 * the projects of the context's open tasks choose their next task again. Counts are lazy:
 * invalidateChildCounts marks a context and its ancestors, and the count getters go through
 * recountedUnsigned, which recounts if needed before it reads. updateChildrenCounts takes the
 * context's own tasks from the data store's caches and adds the stored counts of its active
 * children, so figures flow upward.
 */
#include "model/TQMContext.h"

#include "model/TQMDataStore.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMErrors.h"
#include "model/TQMIsTrue.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "model/TQMVisitedSet.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSSet.h"

VORN_DEFINE_CLASS(TQMContext, TQMActiveObject)
VORN_PROPERTIES(TQMContext, VORN_PROPERTY(status, &TQMContext::status, &TQMContext::setStatus),
                VORN_PROPERTY(allowsNextAction, &TQMContext::allowsNextAction, &TQMContext::setAllowsNextAction),
                VORN_PROPERTY(prohibitsNextAction, &TQMContext::prohibitsNextAction,
                              &TQMContext::setProhibitsNextAction))

namespace {

bool boolForKey(NSObject* object, NSString* key) {
    id value = object->valueForKey(key);
    return TQMIsTrue(value);
}

NSUInteger unsignedForKey(NSObject* object, NSString* key) {
    id value = object->valueForKey(key);
    auto* number = cast<NSNumber>(value.get());
    return number ? number->unsignedIntValue() : 0;
}

void assignNextTaskOf(NSObject* project) {
    if (auto* info = cast<TQMProjectInfo>(project))
        info->assignNextTask();
}

}  // namespace

Ref<NSString> TQMContext::displayStringForEmptyName() { return TQMLocalizedString(NS("untitled context")); }

Ref<NSString> TQMContext::description() { return computedHierarchicalName(); }

NSString* TQMContext::status() {
    if (!TQMIsTrue(active()))
        return TQMStatusDropped;
    return TQMIsTrue(allowsNextAction()) ? TQMStatusActive : TQMStatusInactive;
}

// Both switches are set whatever the word, so nothing of the earlier status remains: going from
// inactive to dropped sets active to false and turns allowsNextAction back to true. A null status
// counts as active.
void TQMContext::setStatus(NSString* status) {
    bool active = true;
    bool allows = true;
    if (status && status->isEqualToString(TQMStatusInactive))
        allows = false;
    else if (status && status->isEqualToString(TQMStatusDropped))
        active = false;
    // setAllowsNextAction announces the status only when its own value changes; this outer pair
    // also covers a change of active alone, such as active to dropped.
    willChangeValueForKey(TQMStatusKey);
    setActive(NSNumber::numberWithBool(active));
    setAllowsNextAction(NSNumber::numberWithBool(allows));
    didChangeValueForKey(TQMStatusKey);
}

id TQMContext::allowsNextAction() { return VYVObjectGetPrimitiveValueForKey(this, TQMAllowsNextActionKey); }

void TQMContext::setAllowsNextAction(NSNumber* allows) {
    id current = allowsNextAction();
    if (VYVValuesAreEqual(current, allows))
        return;
    // status and prohibitsNextAction are derived from this value, so their observers must be told
    // as well. The did calls run in the reverse order of the will calls, which keeps the pairs
    // nested.
    for (NSString* key : {TQMAllowsNextActionKey, TQMStatusKey, NS("prohibitsNextAction")})
        willChangeValueForKey(key);
    VYVObjectSetPrimitiveValueIfChanged(this, TQMAllowsNextActionKey, allows, nullptr);
    for (NSString* key : {NS("prohibitsNextAction"), TQMStatusKey, TQMAllowsNextActionKey})
        didChangeValueForKey(key);

    // The set holds each project once, however many open tasks of this context it has: three tasks
    // in one project lead to one assignNextTask. This runs after the new value is stored, so that
    // the choice can take it into account.
    Ref<NSMutableSet> projects = NSMutableSet::set();
    id tasks = valueForKey(TQMTasksKey);
    if (auto* taskSet = cast<NSSet>(tasks.get()))
        for (NSObject* task : *taskSet) {
            if (task->valueForKey(TQMDateCompletedKey))
                continue;
            id project = task->valueForKey(TQMContainingProjectInfoKey);
            if (project)
                projects->addObject(project);
        }
    for (NSObject* project : *projects)
        assignNextTaskOf(project);
}

bool TQMContext::prohibitsNextAction() { return !TQMIsTrue(allowsNextAction()); }

void TQMContext::setProhibitsNextAction(bool prohibits) { setAllowsNextAction(NSNumber::numberWithBool(!prohibits)); }

void TQMContext::effectiveActiveChanged() {
    TQMActiveObject::effectiveActiveChanged();
    id tasks = valueForKey(TQMTasksKey);
    // A snapshot shared by both loops below, so the relationship's own set is not being walked
    // while projects and tasks are updated.
    Ref<NSArray> taskArray = cast<NSSet>(tasks.get()) ? cast<NSSet>(tasks.get())->allObjects() : NSArray::array();
    Ref<NSMutableSet> seenProjects = NSMutableSet::set();
    for (NSObject* task : *taskArray) {
        if (task->valueForKey(TQMDateCompletedKey))
            continue;
        id project = task->valueForKey(TQMContainingProjectInfoKey);
        if (project && !seenProjects->containsObject(project)) {
            seenProjects->addObject(project);
            assignNextTaskOf(project);
        }
    }
    // Whether this context's counts belong in the parent's sums may have changed, so the parent
    // must recount.
    if (TQMTreeObject* parentContext = parent())
        parentContext->invalidateChildCounts();
    for (NSObject* task : *taskArray)
        if (auto* object = cast<TQMObject>(task))
            object->needsSummaryUpdate(NS("context effective active changed"));
}

void TQMContext::invalidateChildCounts() {
    // Parents arrive from other devices: the walk up ends at a context it has marked already.
    // Counts are renewed from the bottom up, so a context whose counts are invalid already has
    // invalid counts all the way up: the walk ends there too, and marking each of a deep chain's
    // contexts costs a step, not its depth.
    TQMVisitedSet<TQMTreeObject> seen;
    for (TQMTreeObject* context = this; context && seen.insert(context); context = context->parent()) {
        if (context != this && context->childCountsAreInvalid())
            break;
        // The qualified name calls the base version directly; a virtual call would enter this
        // override again and start a new walk, with an empty seen set, at each ancestor.
        context->TQMTreeObject::invalidateChildCounts();
    }
}

void TQMContext::updateChildrenCounts() {
    TQMActiveObject::updateChildrenCounts();
    TQMDataStore* store = TQMDataStore::dataStoreForManagedObject(this);
    TQMDataStoreCaches* caches = store ? store->caches() : nullptr;
    if (!caches)
        return;
    // Sums are kept in 64 bits and stored clamped, so no count wraps.
    uint64_t remaining = 0, available = 0, dueSoon = 0, overdue = 0;
    Ref<NSSet> tasks = caches->contextToRemainingTasksInRemainingProjectsCacheManager()->allObjectsForSourceObject(this);
    for (NSObject* task : *tasks) {
        ++remaining;
        if (!boolForKey(task, TQMBlockedKey))
            ++available;
        // Overdue wins: a task flagged both overdue and due soon adds to overdue alone. A due-soon
        // task blocked by a future start date adds to neither.
        if (boolForKey(task, TQMIsOverdueKey))
            ++overdue;
        else if (boolForKey(task, TQMIsDueSoonKey) && !boolForKey(task, TQMBlockedByFutureStartDateKey))
            ++dueSoon;
    }
    uint64_t childDueSoon = 0, childOverdue = 0;
    // A child's stored counts already hold those of its own active children, so one level is
    // enough here. The child == this test keeps a context that is its own parent from adding its
    // old totals to itself.
    if (calculateEffectiveActive(this)) {
        Ref<NSSet> children = caches->activeContextCacheManager()->allObjectsForSourceObject(this);
        for (NSObject* child : *children) {
            if (child == this)
                continue;
            remaining += unsignedForKey(child, TQMRemainingTaskCountKey);
            available += unsignedForKey(child, TQMAvailableTaskCountKey);
            childDueSoon += unsignedForKey(child, TQMTotalNumberOfDueSoonTasksKey);
            childOverdue += unsignedForKey(child, TQMTotalNumberOfOverdueTasksKey);
        }
    }
    // A sum of 4294967300 is stored as 4294967295; a plain cast would store 4.
    auto clamp = [](uint64_t value) { return static_cast<uint32_t>(std::min<uint64_t>(value, UINT32_MAX)); };
    VYVSetUnsignedIfChanged(this, TQMRemainingTaskCountKey, clamp(remaining), nullptr);
    VYVSetUnsignedIfChanged(this, TQMAvailableTaskCountKey, clamp(available), nullptr);
    // Remaining and available include the children in their one stored figure, while due soon and
    // overdue are kept twice: one overdue task here and two below give local 1 and total 3.
    VYVSetUnsignedIfChanged(this, TQMLocalNumberOfDueSoonTasksKey, clamp(dueSoon), nullptr);
    VYVSetUnsignedIfChanged(this, TQMLocalNumberOfOverdueTasksKey, clamp(overdue), nullptr);
    VYVSetUnsignedIfChanged(this, TQMTotalNumberOfDueSoonTasksKey, clamp(dueSoon + childDueSoon), nullptr);
    VYVSetUnsignedIfChanged(this, TQMTotalNumberOfOverdueTasksKey, clamp(overdue + childOverdue), nullptr);
}

// The recount has to come before the read, because the stored value may date from before the last
// invalidation.
NSUInteger TQMContext::recountedUnsigned(NSString* key) {
    updateChildrenCountsIfNeeded();
    id value = VYVObjectGetPrimitiveValueForKey(this, key);
    auto* number = cast<NSNumber>(value.get());
    return number ? number->unsignedIntValue() : 0;
}

NSUInteger TQMContext::totalTaskCount() { return recountedUnsigned(TQMRemainingTaskCountKey); }
NSUInteger TQMContext::dueSoonTaskCount() { return recountedUnsigned(TQMTotalNumberOfDueSoonTasksKey); }
NSUInteger TQMContext::overdueTaskCount() { return recountedUnsigned(TQMTotalNumberOfOverdueTasksKey); }

VYV_CLASS_OPERATIONS(TQMContext, TQMContextClassOperations)

NSArray* TQMContextClassOperations::allowedStatuses() {
    // Built once on the first call and never released, so the returned pointer stays valid for the
    // whole run.
    static NSArray* const statuses =
        NSArray::arrayWithObjects({TQMStatusActive, TQMStatusInactive, TQMStatusDropped}).leakRef();
    return statuses;
}

void TQMContextClassOperations::addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) {
    TQMActiveObjectClassOperations::addDerivedPropertyNames_withEntity(names, entity);
    // These are the six keys that updateChildrenCounts writes; a new count stored there belongs in
    // this list too.
    for (NSString* name : {TQMRemainingTaskCountKey, TQMAvailableTaskCountKey, TQMLocalNumberOfDueSoonTasksKey,
                           TQMLocalNumberOfOverdueTasksKey, TQMTotalNumberOfDueSoonTasksKey,
                           TQMTotalNumberOfOverdueTasksKey})
        names->addObject(name);
}

void TQMContextClassOperations::computeNonDateModifyingPropertyNameSet_withEntity(NSMutableSet* names,
                                                                                 VYVEntity* entity) {
    TQMActiveObjectClassOperations::computeNonDateModifyingPropertyNameSet_withEntity(names, entity);
    names->addObject(TQMTasksKey);
}
