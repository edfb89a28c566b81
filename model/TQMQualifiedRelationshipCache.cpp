/*
 * Holds the members for one source object and keeps three things in step: the set, its observers
 * and the manager's record of which cache holds which object. Fetches, refiltering and single
 * changes all end in addObjects or removeObjects, which update the three together; batch filling
 * updates the set and the record but sends no notices. A null set means the cache was never
 * filled, and single changes are then ignored because a later fetch will find them.
 */
#include "model/TQMQualifiedRelationshipCache.h"

#include "foundation/Base/NSObject+KZDebuggingExtensions.h"

#include "model/TQMEditingContext.h"
#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVPredicateBuilding.h"
#include "object-database/VYVRelationship.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/Clock.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSKeyValueObserving.h"

VORN_DEFINE_CLASS(TQMQualifiedRelationshipCache, TQObject)
VORN_PROPERTIES(TQMQualifiedRelationshipCache,
                VORN_READONLY_PROPERTY(objects, &TQMQualifiedRelationshipCache::objects),
                VORN_PROPERTY(lastError, &TQMQualifiedRelationshipCache::lastError,
                              &TQMQualifiedRelationshipCache::setLastError))

namespace {
NSString* const kObjectsKey = NS("objects");
}  // namespace

TQMQualifiedRelationshipCache::~TQMQualifiedRelationshipCache() {
    // The manager's record points at this cache without owning it, so the entries must go before
    // the object does. After invalidate there is no manager to tell.
    if (_manager) {
        forgetHeldObjects();
        _manager->_removeCacheForSourceObject(_sourceObject);
    }
    if (_observationInfo)
        NSKeyValueObservingDiscardInfo(_observationInfo);
}

Ref<TQMQualifiedRelationshipCache> TQMQualifiedRelationshipCache::initWithManager_sourceObject_deferFetching(
    TQMQualifiedRelationshipCacheManager* manager, NSObject* sourceObject, bool deferFetching) {
    _manager = manager;
    _sourceObject = sourceObject;
    touch();
    if (!deferFetching) {
        // The set exists before the fetch starts, so that changes processed during the fetch are
        // taken in instead of ignored as for an unfilled cache.
        _cachedObjects = NSMutableSet::set();
        refetch();
    }
    return this;
}

NSSet* TQMQualifiedRelationshipCache::objects() {
    touch();
    return _cachedObjects;
}

void TQMQualifiedRelationshipCache::setLastError(NSError* error) {
    willChangeValueForKey(NS("lastError"));
    _lastError = error;
    didChangeValueForKey(NS("lastError"));
}

void TQMQualifiedRelationshipCache::touch() { _lastTouchedTimeInterval = Clock::now(); }

// The set must already exist. An empty addition returns before the notices, so observers aren't
// woken for nothing, and the manager's record is complete by the time they hear that the change is
// done.
void TQMQualifiedRelationshipCache::addObjects(NSSet* objects) {
    if (!objects->count())
        return;
    willChangeValueForKey_withSetMutation_usingObjects(kObjectsKey, NSKeyValueUnionSetMutation, objects);
    _cachedObjects->unionSet(objects);
    if (_manager)
        for (const id& object : *objects)
            _manager->_cacheDidAddObject(this, object);
    didChangeValueForKey_withSetMutation_usingObjects(kObjectsKey, NSKeyValueUnionSetMutation, objects);
}

void TQMQualifiedRelationshipCache::removeObjects(NSSet* objects) {
    if (!objects->count())
        return;
    willChangeValueForKey_withSetMutation_usingObjects(kObjectsKey, NSKeyValueMinusSetMutation, objects);
    _cachedObjects->minusSet(objects);
    if (_manager)
        for (const id& object : *objects)
            _manager->_cacheDidRemoveObject(this, object);
    didChangeValueForKey_withSetMutation_usingObjects(kObjectsKey, NSKeyValueMinusSetMutation, objects);
}

void TQMQualifiedRelationshipCache::refetch() {
    if (!_manager)
        return;
    // Keeps the manager alive through the fetch and the notices, which can run other code.
    Ref<TQMQualifiedRelationshipCacheManager> manager(_manager);
    Ref<NSPredicate> predicate =
        VYVAndPredicates(VYVKeyPathEqualToValue(manager->inverseRelationshipName(), _sourceObject),
                         manager->requiredPredicate(), manager->filterPredicate());
    _lastError = nullptr;
    touch();
    Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
    request->setEntity(manager->relationship()->destinationEntity());
    request->setPredicate(predicate);
    if (VYVSQLLoggingOn())
        request->setReason(NSString::stringWithFormat(NS("-refetch on %@"), shortDescription()));
    Ref<NSError> error;
    Ref<NSMutableArray> fetched = manager->editingContext()->executeFetchRequest_error(request, &error);
    // Goes through the setter so that observers of "lastError" are told. A success passes null and
    // a failure leaves the members as they were.
    setValue_forKey(fetched ? nullptr : error.get(), NS("lastError"));
    if (!fetched)
        return;
    if (!_cachedObjects)
        _cachedObjects = NSMutableSet::set();
    Ref<NSMutableSet> fetchedSet = NSMutableSet::setWithArray(fetched);
    // The difference is taken after the fetch, from what the set holds by then. With {a, b} held
    // and {b, c} fetched, a is removed first, then b is struck from the fetched set and only c is
    // added.
    Ref<NSMutableSet> gone = NSMutableSet::setWithSet(_cachedObjects);
    gone->minusSet(fetchedSet);
    removeObjects(gone);
    fetchedSet->minusSet(_cachedObjects);
    addObjects(fetchedSet);
}

void TQMQualifiedRelationshipCache::refilter() {
    if (!_manager || !_cachedObjects || !_cachedObjects->count())
        return;
    NSPredicate* required = _manager->requiredPredicate();
    NSPredicate* filter = _manager->filterPredicate();
    // Failing objects are gathered first, because removing them inside the loop would change the
    // set being walked. Objects that have newly come to pass aren't found here; that takes a
    // refetch.
    Ref<NSMutableSet> failing = NSMutableSet::set();
    for (const id& object : *_cachedObjects) {
        if (!required->evaluateWithObject(object) || !filter->evaluateWithObject(object))
            failing->addObject(object);
    }
    removeObjects(failing);
}

void TQMQualifiedRelationshipCache::beginBatchPopulating() {
    // The old members' entries are withdrawn while the old set can still be walked; after it is
    // replaced they would stay in the manager's record.
    forgetHeldObjects();
    _isBatchPopulating = true;
    _cachedObjects = NSMutableSet::set();
}

// Needs beginBatchPopulating first, which makes the set that this adds to.
void TQMQualifiedRelationshipCache::addBatchPopulatingObject(NSObject* object) {
    _cachedObjects->addObject(object);
    if (_manager)
        _manager->_cacheDidAddObject(this, object);
}

void TQMQualifiedRelationshipCache::forgetHeldObjects() {
    if (_manager && _cachedObjects)
        for (const id& object : *_cachedObjects)
            _manager->_cacheDidRemoveObject(this, object);
}

// The caller has already checked the predicates and the source; only a repeated object is turned
// away here.
void TQMQualifiedRelationshipCache::_processInsertedObject(NSObject* object) {
    if (_cachedObjects && !_cachedObjects->containsObject(object))
        addObjects(NSSet::setWithObject(object));
}

// An object joins when it passes both predicates and has this source. It leaves at once when it
// fails the required predicate or changes source. If it fails only the filter predicate it stays,
// so a held object that no longer matches the filter remains until refilter or refetch drops it.
void TQMQualifiedRelationshipCache::_processUpdatedObject_sourceObject_matchesRequiredPredicate_matchesFilterPredicate(
    NSObject* object, NSObject* sourceObject, bool matchesRequiredPredicate, bool matchesFilterPredicate) {
    if (!_cachedObjects)
        return;
    bool ofThisSource = sourceObject == _sourceObject.get();
    bool belongs = matchesRequiredPredicate && ofThisSource && matchesFilterPredicate;
    bool holds = _cachedObjects->containsObject(object);
    if (belongs == holds)
        return;
    if (belongs)
        addObjects(NSSet::setWithObject(object));
    else if (!(matchesRequiredPredicate && ofThisSource))
        removeObjects(NSSet::setWithObject(object));
}

void TQMQualifiedRelationshipCache::_processDeletedObject(NSObject* object) {
    if (_cachedObjects && _cachedObjects->containsObject(object))
        removeObjects(NSSet::setWithObject(object));
}

void TQMQualifiedRelationshipCache::addObserver_forKeyPath_options_context(NSObject* observer, NSString* keyPath,
                                                                           NSKeyValueObservingOptions options,
                                                                           void* context) {
    touch();
    TQObject::addObserver_forKeyPath_options_context(observer, keyPath, options, context);
}

void TQMQualifiedRelationshipCache::removeObserver_forKeyPath(NSObject* observer, NSString* keyPath) {
    // Starts the unused time afresh, so a cache that has just lost its last observer isn't let go
    // at the very next save.
    touch();
    TQObject::removeObserver_forKeyPath(observer, keyPath);
}

Ref<NSString> TQMQualifiedRelationshipCache::shortDescription() {
    return NSString::stringWithFormat(NS("<QRC:%p %@ %@>"), static_cast<void*>(this),
                                      _manager ? _manager->persistentIdentifier() : nullptr,
                                      ::shortDescription(_sourceObject));
}
