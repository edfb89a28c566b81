#include "model/TQMEditingContext.h"

#include "platform/Foundation/Class.h"
#include <algorithm>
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
#include "model/TQMTask.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVObjectID.h"
#include "platform/Foundation/MergeSort.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSSet.h"

VORN_DEFINE_CLASS(TQMEditingContext, VYVEditingContext)

TQMSettingWrapper* TQMEditingContext::settingWrapper() {
    TQMDataStore* store = TQMDataStore::dataStoreForEditingContext(this);
    TQMDataStoreCaches* caches = store ? store->caches() : nullptr;
    return caches ? caches->settingWrapper() : nullptr;
}

TQMPerspectiveWrapper* TQMEditingContext::perspectiveWrapper() {
    TQMDataStore* store = TQMDataStore::dataStoreForEditingContext(this);
    TQMDataStoreCaches* caches = store ? store->caches() : nullptr;
    return caches ? caches->perspectiveWrapper() : nullptr;
}

TQMEditingContext::~TQMEditingContext() = default;

void TQMEditingContext::objectNeedsSummaryUpdate(TQMObject* object) {
    if (!object || (_objectsAlreadyHavingSummariesUpdated && _objectsAlreadyHavingSummariesUpdated->containsObject(object)))
        return;
    if (!_objectsNeedingSummaryUpdates)
        _objectsNeedingSummaryUpdates = NSMutableSet::set();
    _objectsNeedingSummaryUpdates->addObject(object);
}

namespace {

NSUInteger rankPathLength(TQMObject* object) {
    Ref<TQMIndexPath> path = cast<TQMIndexPath>(object->valueForKey(TQMRankPathKey));
    return path ? path->length() : 0;
}

// The deepest objects first, so that children are summed up before their parents. Each depth is
// read once: reading it builds the object's rank path.
void sortDeepestFirst(std::vector<Ref<TQMObject>>& objects) {
    std::vector<std::pair<NSUInteger, Ref<TQMObject>>> byDepth;
    byDepth.reserve(objects.size());
    for (Ref<TQMObject>& object : objects)
        byDepth.emplace_back(rankPathLength(object), std::move(object));
    mergeSort(byDepth, [](const auto& a, const auto& b) {
        return a.first > b.first ? NSOrderedAscending : a.first < b.first ? NSOrderedDescending : NSOrderedSame;
    });
    for (size_t index = 0; index < byDepth.size(); ++index)
        objects[index] = std::move(byDepth[index].second);
}

void updateEach(const std::vector<Ref<TQMObject>>& objects) {
    for (const Ref<TQMObject>& object : objects)
        object->updateSummaries();
}

}  // namespace

void TQMEditingContext::runSummaryCycle(NSSet* waiting) {
    std::vector<Ref<TQMObject>> projectInfos, tasks, contexts, folders;
    for (const id& member : *waiting) {
        auto* object = cast<TQMObject>(member);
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
    sortDeepestFirst(tasks);
    sortDeepestFirst(contexts);
    sortDeepestFirst(folders);
    updateEach(projectInfos);
    updateEach(tasks);
    processPendingChanges();
    updateEach(contexts);
    updateEach(folders);
}

void TQMEditingContext::updateSummaries() {
    // The set of updated objects is forgotten however the pass ends.
    struct Forget {
        Ref<NSMutableSet>& set;
        ~Forget() { set = nullptr; }
    } forget{_objectsAlreadyHavingSummariesUpdated};

    Ref<NSSet> inserted = insertedObjects(), updated = updatedObjects();
    if (inserted->count() || updated->count()) {
        if (!_objectsNeedingSummaryUpdates)
            _objectsNeedingSummaryUpdates = NSMutableSet::set();
        _objectsNeedingSummaryUpdates->unionSet(inserted);
        _objectsNeedingSummaryUpdates->unionSet(updated);
    }
    while (_objectsNeedingSummaryUpdates && _objectsNeedingSummaryUpdates->count()) {
        Ref<NSMutableSet> waiting = std::exchange(_objectsNeedingSummaryUpdates, nullptr);
        if (!_objectsAlreadyHavingSummariesUpdated)
            _objectsAlreadyHavingSummariesUpdated = NSMutableSet::setWithSet(waiting);
        else
            _objectsAlreadyHavingSummariesUpdated->unionSet(waiting);
        runSummaryCycle(waiting);
    }
}

void TQMEditingContext::renewHierarchyAttributesOfAwakingObject(TQMNamedObject* object) {
    struct Restore {
        NSObject*& renewed;
        NSObject* previous;
        ~Restore() { renewed = previous; }
    } restore{_awakingObjectBeingRenewed, std::exchange(_awakingObjectBeingRenewed, object)};
    object->updateLocalTransientHierarchyAttributes();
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
    id result = fetchObjectWithObjectID_error(make<VYVObjectID>(entity, primaryKey), outError);
    auto* object = cast<VYVObject>(result);
    if (!object)
        return result;
    auto* modelObject = cast<TQMObject>(object);
    bool gone = modelObject ? modelObject->hasBeenDeletedOrInvalidated() : object->isDeleted() || object->isInvalid();
    return gone ? id(NSNull::null()) : result;
}

bool TQMEditingContext::saveWithDate_error(NSDate* date, Ref<NSError>* outError) {
    struct ResetOrdinal {
        uint32_t& ordinal;
        ~ResetOrdinal() { ordinal = 0; }
    } resetOrdinal{_nextCreationOrdinal};

    while (processPendingChanges()) {
    }
    if (database()->isFreshlyCreated())
        _batchPopulateCaches();
    updateSummaries();
    return VYVEditingContext::saveWithDate_error(date, outError);
}
