/*
 * Brings derived values up to date before a save and keeps rank paths in step while objects are
 * read in or awake together. A save settles pending changes, fills caches, switches the memos on,
 * drains the queue of objects waiting for a summary update and then hands over to the base class.
 * The memos are plain lookups that hold only while placements, active flags and settings stand
 * still, so they are emptied at both ends of their use and whenever such a change is reported.
 * Rank paths are renewed from the top down, either at the end of a reading or during a shared
 * awakening.
 */
#include "model/TQMEditingContext.h"

#include "platform/Foundation/Class.h"
#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/TQMContext.h"
#include "model/TQMDataStore.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMFolder.h"
#include "model/TQMIndexPath.h"
#include "model/TQMModelKeys.h"
#include "model/TQMNamedObject.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMSettingWrapper.h"
#include "model/TQMTask.h"
#include "model/TQMTreeObject.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVObjectID.h"
#include "object-database/VYVObjectSweep.h"
#include "platform/Foundation/MergeSort.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSSet.h"

VORN_DEFINE_CLASS(TQMEditingContext, VYVEditingContext)

TQMSettingWrapper* TQMEditingContext::settingWrapper() {
    TQMDataStore* store = TQMDataStore::dataStoreForEditingContext(this);
    TQMDataStoreCaches* caches = store ? store->caches() : nullptr;
    return caches ? caches->settingWrapper() : nullptr;
}

id TQMEditingContext::settingValueForKey(NSString* key) {
    if (!key)
        return nullptr;
    // Every changed task asks with the same few constant keys: they are known by address, which
    // spares finding the store and copying and hashing the key's text.
    if (_taskWalkMemosOn)
        for (const auto& [held, value] : _settingValuesByKeyObject)
            if (held.get() == key)
                return value;
    TQMSettingWrapper* wrapper = settingWrapper();
    if (!wrapper)
        return nullptr;
    // Outside a save nothing is kept, so the wrapper is asked afresh each time.
    if (!_taskWalkMemosOn)
        return wrapper->objectForKey(key);
    // A setting without a value is kept as a null entry, so the second question finds it and does
    // not go to the wrapper again. Two key objects with the same text share this entry, and each
    // immutable one gets its own pair in the list searched by address.
    auto [entry, added] = _settingValues.try_emplace(std::u16string(key->characters()));
    if (added)
        entry->second = wrapper->objectForKey(key);
    // Text that can change under the same object is looked up by its text each time.
    if (!cast<NSMutableString>(key))
        _settingValuesByKeyObject.emplace_back(key, entry->second);
    return entry->second;
}

TQMPerspectiveWrapper* TQMEditingContext::perspectiveWrapper() {
    TQMDataStore* store = TQMDataStore::dataStoreForEditingContext(this);
    TQMDataStoreCaches* caches = store ? store->caches() : nullptr;
    return caches ? caches->perspectiveWrapper() : nullptr;
}

TQMEditingContext::~TQMEditingContext() = default;

void TQMEditingContext::objectNeedsSummaryUpdate(TQMObject* object) {
    // The set of updated objects exists only while a pass runs; outside one, any object given is
    // queued. A cycle enters its whole batch there before it starts, so marking an object that is
    // still waiting for its turn in that cycle changes nothing: its update is yet to come.
    if (!object || (_objectsAlreadyHavingSummariesUpdated && _objectsAlreadyHavingSummariesUpdated->containsObject(object)))
        return;
    if (!_objectsNeedingSummaryUpdates)
        _objectsNeedingSummaryUpdates = NSMutableSet::set();
    _objectsNeedingSummaryUpdates->addObject(object);
}

namespace {

// An object without a rank path counts as depth 0 and so sorts behind those that have a longer
// one.
NSUInteger rankPathLength(TQMObject* object) {
    Ref<TQMIndexPath> path = cast<TQMIndexPath>(object->valueForKey(TQMRankPathKey));
    return path ? path->length() : 0;
}

// The deepest objects first, so that children are summed up before their parents. Each depth is
// read once: reading it builds the object's rank path.
void sortDeepestFirst(std::vector<Ref<TQMObject>>& objects) {
    std::vector<std::pair<NSUInteger, Ref<TQMObject>>> byDepth;
    byDepth.reserve(objects.size());
    // The move is only a cast at this point: the reference leaves the vector inside emplace_back,
    // after the depth has been read. Until the last loop puts them back, the vector holds emptied
    // references.
    for (Ref<TQMObject>& object : objects)
        byDepth.emplace_back(rankPathLength(object), std::move(object));
    // The order is turned round on purpose: the longer path counts as ascending, so depths 1, 3, 2
    // come out as 3, 2, 1.
    mergeSort(byDepth, [](const auto& a, const auto& b) {
        return a.first > b.first ? NSOrderedAscending : a.first < b.first ? NSOrderedDescending : NSOrderedSame;
    });
    for (size_t index = 0; index < byDepth.size(); ++index)
        objects[index] = std::move(byDepth[index].second);
}

// An update reads the object's values, which lie apart in memory for thousands of objects: a
// sweep asks for them ahead.
void updateEach(const std::vector<Ref<TQMObject>>& objects) {
    VYVSweepObjects(
        objects.size(), true, [&](size_t index) { return static_cast<VYVObject*>(objects[index].get()); },
        [&](size_t index) { objects[index]->updateSummaries(); });
}

}  // namespace

bool TQMEditingContext::treeObjectIsOnParentCycle(TQMTreeObject* object) {
    // A top answers at once, with nothing worth remembering.
    if (!object || !object->parent())
        return false;
    std::vector<TQMTreeObject*> walked;
    std::unordered_set<TQMTreeObject*> seen;
    for (TQMTreeObject* current = object;; current = current->parent()) {
        if (!current || _treeObjectsLeadingToATop.count(current)) {
            // The whole walk shares the answer. With c under b under a top a, asking about c notes
            // all three, and a later question about b ends at its first step.
            _treeObjectsLeadingToATop.insert(walked.begin(), walked.end());
            return false;
        }
        // Back at an object of this walk: a cycle, which holds the object only when the walk
        // came back to it.
        if (!seen.insert(current).second)
            return current == object;
        walked.push_back(current);
    }
}

// The switches that turn the memos on are left alone, so within a save the memos fill again from
// the new placement.
void TQMEditingContext::placementChanged() {
    _treeObjectsLeadingToATop.clear();
    _effectiveActiveMemo.clear();
    _taskInInboxMemo.clear();
    for (auto& memo : _containingProjectMemos)
        memo.clear();
}

void TQMEditingContext::runSummaryCycle(NSSet* waiting) {
    // Updates may clear parents that form cycles; what led to a top still does, but each cycle
    // starts afresh all the same.
    _treeObjectsLeadingToATop.clear();
    std::vector<Ref<TQMObject>> projectInfos, tasks, contexts, folders;
    for (const id& member : *waiting) {
        auto* object = cast<TQMObject>(member);
        // An object may have been deleted after it was queued, so this is asked when its cycle
        // starts.
        if (!object || object->hasBeenDeletedOrInvalidated())
            continue;
        if (cast<TQMTask>(object))
            tasks.push_back(object);
        else if (cast<TQMProjectInfo>(object))
            projectInfos.push_back(object);
        else if (cast<TQMContext>(object))
            contexts.push_back(object);
        else if (cast<TQMFolder>(object))
            folders.push_back(object);
    }
    // The depths are read before any update of this cycle runs, so the order within the cycle
    // stays fixed whatever the updates change.
    sortDeepestFirst(tasks);
    sortDeepestFirst(contexts);
    sortDeepestFirst(folders);
    updateEach(projectInfos);
    updateEach(tasks);
    // Updating tasks changes their values. Those changes are processed here so that contexts and
    // folders are summed up from the processed state and not from one still pending.
    processPendingChanges();
    updateEach(contexts);
    updateEach(folders);
}

void TQMEditingContext::updateSummaries() {
    // The set of updated objects is forgotten however the pass ends.
    struct Forget {
        TQMEditingContext* context;
        ~Forget() {
            context->_objectsAlreadyHavingSummariesUpdated = nullptr;
            context->_treeObjectsLeadingToATop.clear();
            context->_effectiveActiveMemo.clear();
            context->_effectiveActiveMemoOn = false;
        }
    } forget{this};
    _effectiveActiveMemo.clear();
    _effectiveActiveMemoOn = true;

    // Read once, before the first cycle. An object that changes during the pass joins a later
    // cycle only through objectNeedsSummaryUpdate.
    Ref<NSSet> inserted = insertedObjects(), updated = updatedObjects();
    if (inserted->count() || updated->count()) {
        if (!_objectsNeedingSummaryUpdates)
            _objectsNeedingSummaryUpdates = NSMutableSet::set();
        _objectsNeedingSummaryUpdates->unionSet(inserted);
        _objectsNeedingSummaryUpdates->unionSet(updated);
    }
    while (_objectsNeedingSummaryUpdates && _objectsNeedingSummaryUpdates->count()) {
        // The queue is taken away whole, so marks made during the cycle go into a new set and not
        // into the one being walked over.
        Ref<NSMutableSet> waiting = std::exchange(_objectsNeedingSummaryUpdates, nullptr);
        // Noted before the cycle runs, which is what ends the loop: an object that has been in one
        // batch cannot be queued for another. If a child and its parent wait together and the
        // child marks the parent, the mark is dropped; a grandparent that was not waiting goes
        // into the next cycle.
        if (!_objectsAlreadyHavingSummariesUpdated)
            _objectsAlreadyHavingSummariesUpdated = NSMutableSet::setWithSet(waiting);
        else
            _objectsAlreadyHavingSummariesUpdated->unionSet(waiting);
        runSummaryCycle(waiting);
    }
}

void TQMEditingContext::setObjectsAwakingTogether(NSSet* objects) {
    _objectsAwakingTogether = objects;
    _renewedWhileAwaking.clear();
    _effectiveActiveMemo.clear();
    _effectiveActiveMemoOn = objects != nullptr;
}

void TQMEditingContext::renewHierarchyAttributesOfAwakingObject(TQMNamedObject* object) {
    std::vector<TQMNamedObject*> renewals{object};
    if (_objectsAwakingTogether) {
        std::unordered_set<NSObject*> climbed{object};
        // The climb stops at a container that is a fault, awakes separately, has been renewed or
        // was already passed, the last of which ends a cycle of containers. With d in c in b in a,
        // all awaking and a renewed, it collects d, c, b, and the loop below renews b, c, d.
        for (auto* container = cast<TQMNamedObject>(object->rankContainer());
             container && !container->isFault() && _objectsAwakingTogether->containsObject(container) &&
             !_renewedWhileAwaking.count(container) && climbed.insert(container).second;
             container = cast<TQMNamedObject>(container->rankContainer()))
            renewals.push_back(container);
    }
    for (auto position = renewals.rbegin(); position != renewals.rend(); ++position) {
        // Puts back the previous object, not null, even when the renewal raises, so a renewal
        // begun inside another leaves the outer one's mark in place.
        struct Restore {
            NSObject*& renewed;
            NSObject* previous;
            ~Restore() { renewed = previous; }
        } restore{_awakingObjectBeingRenewed, std::exchange(_awakingObjectBeingRenewed, *position)};
        // Noted before the update, so that a renewal started from within it does not climb to this
        // object again.
        _renewedWhileAwaking.insert(*position);
        (*position)->updateLocalTransientHierarchyAttributes();
    }
}

void TQMEditingContext::setReadingDocument(bool reading) {
    // The flag falls before the renewals run: a renewal asked for during them is then no longer
    // noted for later.
    _readingDocument = reading;
    if (!reading)
        renewDeferredHierarchyAttributes();
}

bool TQMEditingContext::deferHierarchyRenewal(TQMNamedObject* object) {
    // Still true for an object whose turn has not come while the noted renewals run, so the answer
    // depends on the pending set and not on the flag alone.
    if (!_readingDocument)
        return hierarchyRenewalIsPending(object);
    if (!_pendingHierarchyRenewals) {
        _pendingHierarchyRenewals = NSMutableSet::set();
        _deferredHierarchyRenewals = NSMutableArray::array();
    }
    if (!_pendingHierarchyRenewals->containsObject(object)) {
        _pendingHierarchyRenewals->addObject(object);
        _deferredHierarchyRenewals->addObject(object);
    }
    return true;
}

bool TQMEditingContext::hierarchyRenewalIsPending(TQMNamedObject* object) const {
    return _pendingHierarchyRenewals && _pendingHierarchyRenewals->containsObject(object);
}

void TQMEditingContext::dropHierarchyRenewal(TQMNamedObject* object) {
    // Only the set forgets the object. Its place in the list stays and is passed over, because the
    // climb there starts by asking whether the object is pending.
    if (_pendingHierarchyRenewals)
        _pendingHierarchyRenewals->removeObject(object);
}

void TQMEditingContext::renewDeferredHierarchyAttributes() {
    if (!_deferredHierarchyRenewals)
        return;
    Ref<NSArray> noted = std::exchange(_deferredHierarchyRenewals, nullptr);
    // Each renewal first renews the pending containers above the object, from the top down, so
    // that every path extends a current one. What a renewal reaches below it that is still
    // pending waits for its own turn, so no renewal runs down a whole chain.
    std::vector<TQMNamedObject*> above;
    std::unordered_set<TQMNamedObject*> climbed;
    // If c in b in a were noted as c, a, b, the turn of c renews a, b and c in that order, and the
    // turns of a and b find nothing left to do.
    for (const id& member : *noted) {
        above.clear();
        climbed.clear();
        for (auto* current = static_cast<TQMNamedObject*>(member.get());
             current && !current->isInvalid() && hierarchyRenewalIsPending(current) && climbed.insert(current).second;
             current = cast<TQMNamedObject>(current->rankContainer()))
            above.push_back(current);
        for (auto position = above.rbegin(); position != above.rend(); ++position) {
            // Taken off before its update, so that the update finds the object no longer pending.
            // The list still holds it, so the pointer stays good.
            _pendingHierarchyRenewals->removeObject(*position);
            // A deleted object is climbed over like the others but not renewed; the climb itself
            // asks only about invalid ones.
            if (!(*position)->isInvalid() && !(*position)->isDeleted())
                (*position)->updateLocalTransientHierarchyAttributes();
        }
    }
    _pendingHierarchyRenewals = nullptr;
}

bool TQMEditingContext::awakesWithObjectBeingRenewed(NSObject* object) const {
    return _awakingObjectBeingRenewed && object != _awakingObjectBeingRenewed && _objectsAwakingTogether &&
           _objectsAwakingTogether->containsObject(object);
}

void TQMEditingContext::addObserverForDelayedFilteringRequest_selector(NSObject* observer,
                                                                       NSNotificationCenter::Selector selector) {
    if (!_delayedFilteringNotificationCenter)
        _delayedFilteringNotificationCenter = make<NSNotificationCenter>();
    _delayedFilteringNotificationCenter->addObserver_selector_name_object(
        observer, std::move(selector), TQMManedObjectContextRequestDelayedFilter, this);
}

void TQMEditingContext::removeObserverForDelayedFilteringRequest(NSObject* observer) {
    if (_delayedFilteringNotificationCenter)
        _delayedFilteringNotificationCenter->removeObserver_name_object(observer,
                                                                        TQMManedObjectContextRequestDelayedFilter, this);
}

void TQMEditingContext::postDelayedFilteringRequest() {
    if (_delayedFilteringNotificationCenter)
        _delayedFilteringNotificationCenter->postNotificationName_object(TQMManedObjectContextRequestDelayedFilter,
                                                                         this);
}

id TQMEditingContext::fetchObjectWithPrimaryKey_entityName_error(NSString* primaryKey, NSString* entityName,
                                                                 Ref<NSError>* outError) {
    VYVEntity* entity = VYVEntity_VYVEditingContext::entityForName_inEditingContext(entityName, this);
    if (!entity)
        return nullptr;
    // What is not an object, null after a failure or NSNull for no match, is passed on as it came.
    id result = fetchObjectWithObjectID_error(make<VYVObjectID>(entity, primaryKey), outError);
    auto* object = cast<VYVObject>(result);
    if (!object)
        return result;
    auto* modelObject = cast<TQMObject>(object);
    bool gone = modelObject ? modelObject->hasBeenDeletedOrInvalidated() : object->isDeleted() || object->isInvalid();
    // An object whose deletion has not been saved can still be found by its key; it is answered as
    // if there were none.
    return gone ? id(NSNull::null()) : result;
}

bool TQMEditingContext::saveWithDate_error(NSDate* date, Ref<NSError>* outError) {
    struct ResetOrdinal {
        uint32_t& ordinal;
        ~ResetOrdinal() { ordinal = 0; }
    } resetOrdinal{_nextCreationOrdinal};

    // Processing changes can itself make new ones, so it is repeated until a round reports nothing
    // more.
    while (processPendingChanges()) {
    }
    if (database()->isFreshlyCreated())
        _batchPopulateCaches();
    else
        _batchPopulateCachesOfInsertedObjects();
    // The memos must outlast the summary pass, because the base class's save asks the same
    // questions when it tells objects they will be saved. The destructor switches them off and
    // empties them on failure and on exceptions too.
    struct TaskWalkMemos {
        TQMEditingContext* context;
        ~TaskWalkMemos() {
            context->_taskWalkMemosOn = false;
            context->placementChanged();
            context->settingChanged();
        }
    } taskWalkMemos{this};
    placementChanged();
    settingChanged();
    _taskWalkMemosOn = true;
    updateSummaries();
    return VYVEditingContext::saveWithDate_error(date, outError);
}
