/*
 * Gives each source object at most one cache and passes the editing context's changes on to the
 * caches they concern. A map finds a cache by its source without owning it, a second index finds
 * the caches that hold a given object, and the list of recent caches owns them for a while.
 * Changes arrive by notification and go to the holders and to the cache of the object's present
 * source. Saves thin out the list, and a cache that nobody owns any more removes itself from the
 * map and the index.
 */
#include "model/TQMQualifiedRelationshipCacheManager.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "model/TQMEditingContext.h"
#include "model/TQMQualifiedRelationshipCache.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVPredicateBuilding.h"
#include "object-database/VYVObject.h"
#include "object-database/VYVRelationship.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/Clock.h"
#include "platform/Foundation/NSNotificationCenter.h"

VORN_DEFINE_CLASS(TQMQualifiedRelationshipCacheManager, TQObject)

namespace {

// A cache untouched this long, and without observers, is let go at the next save.
constexpr NSTimeInterval kUnusedCacheLifetime = 60;

// Sources named in one fetch that fills many caches, well under SQLite's limit of bound values.
constexpr size_t kSourcesPerFetch = 500;

// A missing predicate becomes one that is true for everything, so the rest of the code can
// evaluate both without checking for null.
Ref<NSPredicate> orAlwaysTrue(NSPredicate* predicate) {
    return predicate ? Ref<NSPredicate>(predicate) : NSPredicate::predicateWithValue(true);
}

// Null when the notification has no such set, in which case the caller skips that kind of change.
NSSet* changedObjects(NSNotification* notification, NSString* key) {
    NSDictionary* info = notification->userInfo();
    return info ? cast<NSSet>(info->objectForKey(key)) : nullptr;
}

}  // namespace

TQMQualifiedRelationshipCacheManager::~TQMQualifiedRelationshipCacheManager() { invalidate(); }

Ref<TQMQualifiedRelationshipCacheManager> TQMQualifiedRelationshipCacheManager::
    initWithEditingContext_entityName_relationshipKey_requiredPredicate_filterPredicate_persistentIdentifier(
        TQMEditingContext* editingContext, NSString* entityName, NSString* relationshipKey,
        NSPredicate* requiredPredicate, NSPredicate* filterPredicate, NSString* persistentIdentifier) {
    VYVEntity* entity = VYVEntity_VYVEditingContext::entityForName_inEditingContext(entityName, editingContext);
    auto* relationship = entity ? cast<VYVRelationship>(entity->relationshipsByName()->objectForKey(relationshipKey))
                                : nullptr;
    // An unknown entity, an unknown relationship or one to a single object answers null, before
    // any observer is registered.
    if (!relationship || !relationship->isToMany())
        return nullptr;
    _persistentIdentifier = persistentIdentifier ? cast<NSString>(persistentIdentifier->copy()) : nullptr;
    _editingContext = editingContext;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // Each observer is tied to this one editing context, so changes in another context don't reach
    // these caches.
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { editingContextObjectsDidChange(notification); },
        VYVEditingContextObjectsDidChangeNotification, editingContext);
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { editingContextDidSave(notification); },
        VYVEditingContextDidSaveNotification, editingContext);
    // The caches refetch both before and after a reset of the context, through the same method.
    center->addObserver_selector_name_object(
        this, [this](NSNotification*) { reset(); }, VYVEditingContextWillReset, editingContext);
    center->addObserver_selector_name_object(
        this, [this](NSNotification*) { reset(); }, VYVEditingContextDidReset, editingContext);
    editingContext->addObserverForDelayedFilteringRequest_selector(
        this, [this](NSNotification*) {
            // Updates leave in place an object that fails only the filter predicate; this request
            // is when such objects are dropped.
            for (const Ref<TQMQualifiedRelationshipCache>& cache : cacheSnapshot())
                cache->refilter();
        });
    _entity = entity;
    _relationship = relationship;
    // The relationship must have an inverse. Its name serves both to fetch the objects of a source
    // and to read the source from a changed object.
    _inverseRelationshipName = cast<NSString>(relationship->inverseRelationship()->name()->copy());
    _requiredPredicate = orAlwaysTrue(requiredPredicate);
    _filterPredicate = orAlwaysTrue(filterPredicate);
    return this;
}

Ref<TQMQualifiedRelationshipCacheManager>
TQMQualifiedRelationshipCacheManager::initWithEditingContext_entityName_relationshipKey_persistentIdentifier(
    TQMEditingContext* editingContext, NSString* entityName, NSString* relationshipKey, NSString* persistentIdentifier) {
    return initWithEditingContext_entityName_relationshipKey_requiredPredicate_filterPredicate_persistentIdentifier(
        editingContext, entityName, relationshipKey, nullptr, nullptr, persistentIdentifier);
}

Ref<TQMQualifiedRelationshipCacheManager> TQMQualifiedRelationshipCacheManager::
    initWithEditingContext_entityName_relationshipKey_requiredPredicate_persistentIdentifier(
        TQMEditingContext* editingContext, NSString* entityName, NSString* relationshipKey,
        NSPredicate* requiredPredicate, NSString* persistentIdentifier) {
    return initWithEditingContext_entityName_relationshipKey_requiredPredicate_filterPredicate_persistentIdentifier(
        editingContext, entityName, relationshipKey, requiredPredicate, nullptr, persistentIdentifier);
}

Ref<TQMQualifiedRelationshipCacheManager> TQMQualifiedRelationshipCacheManager::
    initWithEditingContext_entityName_relationshipKey_filterPredicate_persistentIdentifier(
        TQMEditingContext* editingContext, NSString* entityName, NSString* relationshipKey,
        NSPredicate* filterPredicate, NSString* persistentIdentifier) {
    return initWithEditingContext_entityName_relationshipKey_requiredPredicate_filterPredicate_persistentIdentifier(
        editingContext, entityName, relationshipKey, nullptr, filterPredicate, persistentIdentifier);
}

// A plain lookup that neither makes a cache nor counts as a use. The pointer isn't owning, so a
// caller that runs other code while using it must hold a reference.
TQMQualifiedRelationshipCache* TQMQualifiedRelationshipCacheManager::existingCacheForSourceObject(
    NSObject* sourceObject) const {
    auto found = _cacheBySourceObject.find(id(sourceObject));
    return found == _cacheBySourceObject.end() ? nullptr : found->second;
}

Ref<TQMQualifiedRelationshipCache> TQMQualifiedRelationshipCacheManager::newCacheForSourceObject(
    NSObject* sourceObject) {
    return newCacheForSourceObject_deferFetching(sourceObject, false);
}

// Answers the existing cache when there is one, whatever deferFetching says. An existing cache
// that was never filled is therefore not fetched here either.
Ref<TQMQualifiedRelationshipCache> TQMQualifiedRelationshipCacheManager::newCacheForSourceObject_deferFetching(
    NSObject* sourceObject, bool deferFetching) {
    if (Ref<TQMQualifiedRelationshipCache> existing = existingCacheForSourceObject(sourceObject)) {
        existing->touch();
        return existing;
    }
    Ref<TQMQualifiedRelationshipCache> cache = make<TQMQualifiedRelationshipCache>();
    // Entered before it fetches, so that the changes a fetch may process already reach it.
    _cacheBySourceObject[id(sourceObject)] = cache;
    // This entry owns the cache, so it outlives a caller that uses it only briefly and can be
    // found again until a save lets it go.
    _recentlyTouchedCaches.push_back(cache);
    cache->initWithManager_sourceObject_deferFetching(this, sourceObject, deferFetching);
    return cache;
}

Ref<NSSet> TQMQualifiedRelationshipCacheManager::allObjectsForSourceObject(NSObject* sourceObject) {
    Ref<TQMQualifiedRelationshipCache> cache = newCacheForSourceObject(sourceObject);
    // A deferred cache may exist without ever having been filled, so it is fetched on first use.
    if (!cache->hasCachedObjects())
        cache->refetch();
    NSSet* objects = cache->objects();
    // The answer is the cache's live set, not a copy, so later changes show in it. If the fetch
    // failed and there is still no set, an empty one is answered.
    return objects ? Ref<NSSet>(objects) : NSSet::set();
}

Ref<NSMutableArray> TQMQualifiedRelationshipCacheManager::allObjectsForSourceObject_sortedUsingDescriptors(
    NSObject* sourceObject, NSArray* sortDescriptors) {
    // Copied out of the set once, straight into the array that is sorted and answered.
    Ref<NSSet> all = allObjectsForSourceObject(sourceObject);
    std::vector<id> members;
    members.reserve(all->count());
    for (const id& member : *all)
        members.push_back(member);
    Ref<NSMutableArray> objects = make<NSMutableArray>(std::move(members));
    objects->sortUsingDescriptors(sortDescriptors);
    return objects;
}

// Fills the caches of many sources with few fetches instead of one each. It only saves work: a
// source left out here is fetched when its objects are asked for.
void TQMQualifiedRelationshipCacheManager::prepareCachesForSourceObjects(NSArray* sourceObjects) {
    if (!_editingContext || !sourceObjects)
        return;
    std::vector<id> missing;
    std::unordered_set<NSObject*> seen;
    // Null sources, repeats and sources that already have a cache are dropped, so each remaining
    // one is named once.
    for (const id& source : *sourceObjects)
        if (source && seen.insert(source.get()).second && !existingCacheForSourceObject(source))
            missing.push_back(source);
    // One source fetches as it would when asked for.
    if (missing.size() < 2)
        return;
    // Works through the sources in slices. With 1200 missing, the slices are 0 to 500, 500 to 1000
    // and 1000 to 1200, the last cut short by the minimum.
    for (size_t start = 0; start < missing.size(); start += kSourcesPerFetch) {
        const size_t end = std::min(missing.size(), start + kSourcesPerFetch);
        Ref<NSArray> sources = make<NSArray>(std::vector<id>(missing.begin() + std::ptrdiff_t(start),
                                                             missing.begin() + std::ptrdiff_t(end)));
        Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
        request->setEntity(_relationship->destinationEntity());
        // The predicates are applied to the fetched objects: beside a long IN list SQLite would
        // rather walk the index of a column they test ("projectInfo IS NULL" say), over most of
        // the table, once per fetch.
        request->setPredicate(VYVKeyPathCompareToValue(_inverseRelationshipName, NSInPredicateOperatorType, sources));
        // A failed fetch ends the preparation. Caches filled by earlier slices stay, and no empty
        // cache is made for the others, which would wrongly say that they have no objects.
        Ref<NSMutableArray> fetched = _editingContext->executeFetchRequest_error(request, nullptr);
        if (!fetched)
            return;
        std::unordered_map<NSObject*, std::vector<NSObject*>> membersBySource;
        // Each object that passes both predicates is put under the source that its inverse
        // relationship names.
        for (const id& object : *fetched)
            if (_requiredPredicate->evaluateWithObject(object) && _filterPredicate->evaluateWithObject(object))
                membersBySource[object->valueForKey(_inverseRelationshipName).get()].push_back(object);
        for (const id& source : sources->objects()) {
            // Made by now if filling another cache made it.
            if (existingCacheForSourceObject(source))
                continue;
            // Deferred, so that making the cache doesn't start a fetch of its own; its members are
            // already at hand.
            Ref<TQMQualifiedRelationshipCache> cache = newCacheForSourceObject_deferFetching(source, true);
            cache->beginBatchPopulating();
            // A source without members gets an empty list here, and its cache ends up filled but
            // empty, so it isn't fetched again.
            for (NSObject* member : membersBySource[source.get()])
                cache->addBatchPopulatingObject(member);
            cache->endBatchPopulating();
        }
    }
}

// Without a refetch the caches can only shrink: objects that pass the new predicates but weren't
// held are missing until a fetch. Use the refetch when the new predicates may let in more.
void TQMQualifiedRelationshipCacheManager::setRequiredPredicate_filterPredicate_refetchExistingCaches(
    NSPredicate* requiredPredicate, NSPredicate* filterPredicate, bool refetch) {
    _requiredPredicate = orAlwaysTrue(requiredPredicate);
    _filterPredicate = orAlwaysTrue(filterPredicate);
    for (const Ref<TQMQualifiedRelationshipCache>& cache : cacheSnapshot()) {
        if (refetch)
            cache->refetch();
        else
            cache->refilter();
    }
}

void TQMQualifiedRelationshipCacheManager::reset() {
    for (const Ref<TQMQualifiedRelationshipCache>& cache : cacheSnapshot())
        cache->refetch();
}

// Can run twice, as the destructor calls it as well: the exchange leaves a null context, and the
// second run finds empty containers.
void TQMQualifiedRelationshipCacheManager::invalidate() {
    if (Ref<TQMEditingContext> context = std::exchange(_editingContext, nullptr))
        context->removeObserverForDelayedFilteringRequest(this);
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    // The caches forget the manager before the containers are cleared. Clearing the list may
    // destroy caches, and their destructors would otherwise reach back into the containers being
    // emptied.
    for (const Ref<TQMQualifiedRelationshipCache>& cache : cacheSnapshot())
        cache->invalidate();
    _cacheBySourceObject.clear();
    _holdersByObject.clear();
    _recentlyTouchedCaches.clear();
}

NSString* TQMQualifiedRelationshipCacheManager::entityName() const { return _entity ? _entity->name() : nullptr; }

// Called from the cache's destructor, so it takes the source object as the key and never touches
// the cache.
void TQMQualifiedRelationshipCacheManager::_removeCacheForSourceObject(NSObject* sourceObject) {
    _cacheBySourceObject.erase(id(sourceObject));
}

// Keeps one entry for each pair of object and cache. A repeated report adds nothing, so a single
// removal is enough to end the holding.
void TQMQualifiedRelationshipCacheManager::_cacheDidAddObject(TQMQualifiedRelationshipCache* cache,
                                                              NSObject* object) {
    auto [first, last] = _holdersByObject.equal_range(object);
    if (std::none_of(first, last, [cache](const auto& entry) { return entry.second == cache; }))
        _holdersByObject.emplace(object, cache);
}

void TQMQualifiedRelationshipCacheManager::_cacheDidRemoveObject(TQMQualifiedRelationshipCache* cache,
                                                                 NSObject* object) {
    auto [first, last] = _holdersByObject.equal_range(object);
    for (auto entry = first; entry != last; ++entry)
        if (entry->second == cache) {
            _holdersByObject.erase(entry);
            // Returns at once, since erasing makes the iterator unusable and a pair is entered
            // only once.
            return;
        }
}

// Answers the holders of an object and the cache of its present source, without naming a cache
// twice. When an object moves from source A to source B, A's cache is found as holder and drops
// it, while B's is found by source and takes it in. The answer owns the caches, as delivering a
// change alters the index and may release some of them.
std::vector<Ref<TQMQualifiedRelationshipCache>> TQMQualifiedRelationshipCacheManager::recipientsForObject_sourceCache(
    NSObject* object, TQMQualifiedRelationshipCache* sourceCache) const {
    std::vector<Ref<TQMQualifiedRelationshipCache>> recipients;
    auto [first, last] = _holdersByObject.equal_range(object);
    for (auto entry = first; entry != last; ++entry)
        recipients.emplace_back(entry->second);
    if (sourceCache && std::none_of(recipients.begin(), recipients.end(),
                                    [sourceCache](const auto& held) { return held.get() == sourceCache; }))
        recipients.emplace_back(sourceCache);
    return recipients;
}

// Callers walk this copy because a refetch or its notices may make or destroy caches, which would
// upset a walk over the map itself. The references keep each cache alive until the walk ends.
std::vector<Ref<TQMQualifiedRelationshipCache>> TQMQualifiedRelationshipCacheManager::cacheSnapshot() const {
    std::vector<Ref<TQMQualifiedRelationshipCache>> caches;
    caches.reserve(_cacheBySourceObject.size());
    for (const auto& [source, cache] : _cacheBySourceObject)
        caches.push_back(cache);
    return caches;
}

void TQMQualifiedRelationshipCacheManager::editingContextObjectsDidChange(NSNotification* notification) {
    // With no cache made, a change has nowhere to go: a save of thousands of objects with no
    // list open costs nothing here.
    if (_cacheBySourceObject.empty() && _holdersByObject.empty())
        return;
    // Delivering changes wakes observers, who may let go of the manager; this reference keeps it
    // alive to the end of the method.
    Ref<TQMQualifiedRelationshipCacheManager> keepAlive(this);
    VYVEntity* destination = _relationship->destinationEntity();
    auto ofDestination = [destination](const id& member) {
        // Entities are compared by identity, so objects of other entities are passed over before
        // their inverse relationship is read.
        auto* object = cast<VYVObject>(member);
        return object && object->entity() == destination;
    };
    // A cache that neither holds an object nor has its source ignores the object's change, so
    // each change goes only to the holders and the source's cache.
    if (NSSet* updated = changedObjects(notification, VYVUpdatedObjectsKey)) {
        for (const id& object : *updated) {
            if (!ofDestination(object))
                continue;
            // This is the source after the change. A former source's cache is reached through the
            // index of holders instead.
            id source = object->valueForKey(_inverseRelationshipName);
            std::vector<Ref<TQMQualifiedRelationshipCache>> recipients =
                recipientsForObject_sourceCache(object, existingCacheForSourceObject(source));
            if (recipients.empty())
                continue;
            // Evaluated once for each object and shared by its recipients, and only after at least
            // one recipient is known.
            bool required = _requiredPredicate->evaluateWithObject(object);
            bool filtered = _filterPredicate->evaluateWithObject(object);
            for (const Ref<TQMQualifiedRelationshipCache>& cache : recipients)
                cache->_processUpdatedObject_sourceObject_matchesRequiredPredicate_matchesFilterPredicate(
                    object, source, required, filtered);
        }
    }
    // An inserted object matters only to the cache of its source, and only if it passes both
    // predicates. If there is no such cache yet, a later fetch will find the object.
    if (NSSet* inserted = changedObjects(notification, VYVInsertedObjectsKey)) {
        for (const id& object : *inserted) {
            if (!ofDestination(object) || !_requiredPredicate->evaluateWithObject(object) ||
                !_filterPredicate->evaluateWithObject(object))
                continue;
            if (Ref<TQMQualifiedRelationshipCache> cache =
                    existingCacheForSourceObject(object->valueForKey(_inverseRelationshipName)))
                cache->_processInsertedObject(object);
        }
    }
    if (NSSet* deleted = changedObjects(notification, VYVDeletedObjectsKey)) {
        for (const id& object : *deleted) {
            if (!ofDestination(object))
                continue;
            // Neither the source nor the predicates are asked about a deleted object: whichever
            // caches hold it must drop it.
            for (const Ref<TQMQualifiedRelationshipCache>& cache : recipientsForObject_sourceCache(object, nullptr))
                cache->_processDeletedObject(object);
        }
    }
}

void TQMQualifiedRelationshipCacheManager::editingContextDidSave(NSNotification*) {
    NSTimeInterval oldestUse = Clock::now() - kUnusedCacheLifetime;
    // Walks from the end, so that erasing an entry moves only entries already visited. With three
    // entries, erasing position 2 leaves positions 1 and 0 where they were.
    for (size_t position = _recentlyTouchedCaches.size(); position-- > 0;) {
        TQMQualifiedRelationshipCache* cache = _recentlyTouchedCaches[position];
        // With the lifetime of 60 seconds, a cache last used 61 seconds ago goes and one used 59
        // seconds ago stays, while one with observers stays at any age. Erasing ends only this
        // list's ownership: a cache that someone else still holds remains in the map and keeps
        // receiving changes.
        if (!cache->hasObservers() && cache->lastTouchedTimeInterval() < oldestUse)
            _recentlyTouchedCaches.erase(_recentlyTouchedCaches.begin() + static_cast<std::ptrdiff_t>(position));
    }
}

Ref<NSMutableDictionary> TQMQualifiedRelationshipCacheManager::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    // The identifier is optional and a dictionary can't hold null, so it is entered only when
    // there is one. The predicates are never null after a successful init.
    if (_persistentIdentifier)
        dictionary->setObject_forKey(_persistentIdentifier, NS("_persistentIdentifier"));
    dictionary->setObject_forKey(_requiredPredicate, NS("_requiredPredicate"));
    dictionary->setObject_forKey(_filterPredicate, NS("_filterPredicate"));
    return dictionary;
}
