#include "model/TQMQualifiedRelationshipCacheManager.h"

#include <algorithm>
#include <unordered_map>

#include "model/TQMEditingContext.h"
#include "model/TQMQualifiedRelationshipCache.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVObject.h"
#include "object-database/VYVRelationship.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/Clock.h"
#include "platform/Foundation/NSNotificationCenter.h"

VORN_DEFINE_CLASS(TQMQualifiedRelationshipCacheManager, TQObject)

namespace {

// A cache untouched this long, and without observers, is let go at the next save.
constexpr NSTimeInterval kUnusedCacheLifetime = 60;

Ref<NSPredicate> orAlwaysTrue(NSPredicate* predicate) {
    return predicate ? Ref<NSPredicate>(predicate) : NSPredicate::predicateWithValue(true);
}

NSSet* changedObjects(NSNotification* notification, NSString* key) {
    NSDictionary* info = notification->userInfo();
    return info ? cast<NSSet>(info->objectForKey(key)) : nullptr;
}

// Which caches of a snapshot to tell about each changed object. A cache that neither holds the
// object nor has its source ignores the change, so when many objects change at once (a whole
// document read) one pass over the caches' members finds the holders for less than asking every
// cache about every object; for a few changes every cache is asked.
class ChangeRecipients {
public:
    ChangeRecipients(const std::vector<Ref<TQMQualifiedRelationshipCache>>& caches, NSUInteger changedCount)
        : _caches(caches) {
        size_t members = 0;
        for (const Ref<TQMQualifiedRelationshipCache>& cache : caches)
            if (NSSet* held = cache->heldObjects())
                members += held->count();
        _indexed = members + changedCount < size_t(changedCount) * caches.size();
        if (!_indexed)
            return;
        _holders.reserve(members);
        for (uint32_t position = 0; position < caches.size(); ++position) {
            _positionOfCache.emplace(caches[position].get(), position);
            if (NSSet* held = caches[position]->heldObjects())
                for (const id& member : *held)
                    _holders.emplace(member.get(), position);
        }
    }

    // Calls the function with the caches that hold the object and with the source's cache when it
    // is in the snapshot, in snapshot order.
    template <class Function>
    void forEach(NSObject* object, TQMQualifiedRelationshipCache* sourceCache, Function function) const {
        if (!_indexed) {
            for (const Ref<TQMQualifiedRelationshipCache>& cache : _caches)
                function(cache.get());
            return;
        }
        std::vector<uint32_t> positions;
        auto [first, last] = _holders.equal_range(object);
        for (auto found = first; found != last; ++found)
            positions.push_back(found->second);
        if (auto found = sourceCache ? _positionOfCache.find(sourceCache) : _positionOfCache.end();
            found != _positionOfCache.end())
            positions.push_back(found->second);
        std::sort(positions.begin(), positions.end());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
        for (uint32_t position : positions)
            function(_caches[position].get());
    }

private:
    const std::vector<Ref<TQMQualifiedRelationshipCache>>& _caches;
    bool _indexed = false;
    std::unordered_multimap<NSObject*, uint32_t> _holders;
    std::unordered_map<TQMQualifiedRelationshipCache*, uint32_t> _positionOfCache;
};

}  // namespace

TQMQualifiedRelationshipCacheManager::~TQMQualifiedRelationshipCacheManager() { invalidate(); }

Ref<TQMQualifiedRelationshipCacheManager> TQMQualifiedRelationshipCacheManager::
    initWithEditingContext_entityName_relationshipKey_requiredPredicate_filterPredicate_persistentIdentifier(
        TQMEditingContext* editingContext, NSString* entityName, NSString* relationshipKey,
        NSPredicate* requiredPredicate, NSPredicate* filterPredicate, NSString* persistentIdentifier) {
    VYVEntity* entity = VYVEntity_VYVEditingContext::entityForName_inEditingContext(entityName, editingContext);
    auto* relationship = entity ? cast<VYVRelationship>(entity->relationshipsByName()->objectForKey(relationshipKey))
                                : nullptr;
    if (!relationship || !relationship->isToMany())
        return nullptr;
    _persistentIdentifier = persistentIdentifier ? cast<NSString>(persistentIdentifier->copy()) : nullptr;
    _editingContext = editingContext;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { editingContextObjectsDidChange(notification); },
        VYVEditingContextObjectsDidChangeNotification, editingContext);
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { editingContextDidSave(notification); },
        VYVEditingContextDidSaveNotification, editingContext);
    center->addObserver_selector_name_object(
        this, [this](NSNotification*) { reset(); }, VYVEditingContextWillReset, editingContext);
    center->addObserver_selector_name_object(
        this, [this](NSNotification*) { reset(); }, VYVEditingContextDidReset, editingContext);
    editingContext->addObserverForDelayedFilteringRequest_selector(
        this, [this](NSNotification*) {
            for (const Ref<TQMQualifiedRelationshipCache>& cache : cacheSnapshot())
                cache->refilter();
        });
    _entity = entity;
    _relationship = relationship;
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

TQMQualifiedRelationshipCache* TQMQualifiedRelationshipCacheManager::existingCacheForSourceObject(
    NSObject* sourceObject) const {
    auto found = _cacheBySourceObject.find(id(sourceObject));
    return found == _cacheBySourceObject.end() ? nullptr : found->second;
}

Ref<TQMQualifiedRelationshipCache> TQMQualifiedRelationshipCacheManager::newCacheForSourceObject(
    NSObject* sourceObject) {
    return newCacheForSourceObject_deferFetching(sourceObject, false);
}

Ref<TQMQualifiedRelationshipCache> TQMQualifiedRelationshipCacheManager::newCacheForSourceObject_deferFetching(
    NSObject* sourceObject, bool deferFetching) {
    if (Ref<TQMQualifiedRelationshipCache> existing = existingCacheForSourceObject(sourceObject)) {
        existing->touch();
        return existing;
    }
    Ref<TQMQualifiedRelationshipCache> cache = make<TQMQualifiedRelationshipCache>();
    // Entered before it fetches, so that the changes a fetch may process already reach it.
    _cacheBySourceObject[id(sourceObject)] = cache;
    _recentlyTouchedCaches.push_back(cache);
    cache->initWithManager_sourceObject_deferFetching(this, sourceObject, deferFetching);
    return cache;
}

Ref<NSSet> TQMQualifiedRelationshipCacheManager::allObjectsForSourceObject(NSObject* sourceObject) {
    Ref<TQMQualifiedRelationshipCache> cache = newCacheForSourceObject(sourceObject);
    if (!cache->hasCachedObjects())
        cache->refetch();
    NSSet* objects = cache->objects();
    return objects ? Ref<NSSet>(objects) : NSSet::set();
}

Ref<NSMutableArray> TQMQualifiedRelationshipCacheManager::allObjectsForSourceObject_sortedUsingDescriptors(
    NSObject* sourceObject, NSArray* sortDescriptors) {
    Ref<NSMutableArray> objects = NSMutableArray::arrayWithArray(allObjectsForSourceObject(sourceObject)->allObjects());
    objects->sortUsingDescriptors(sortDescriptors);
    return objects;
}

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

void TQMQualifiedRelationshipCacheManager::invalidate() {
    if (Ref<TQMEditingContext> context = std::exchange(_editingContext, nullptr))
        context->removeObserverForDelayedFilteringRequest(this);
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    for (const Ref<TQMQualifiedRelationshipCache>& cache : cacheSnapshot())
        cache->invalidate();
    _cacheBySourceObject.clear();
    _recentlyTouchedCaches.clear();
}

NSString* TQMQualifiedRelationshipCacheManager::entityName() const { return _entity ? _entity->name() : nullptr; }

void TQMQualifiedRelationshipCacheManager::_removeCacheForSourceObject(NSObject* sourceObject) {
    _cacheBySourceObject.erase(id(sourceObject));
}

std::vector<Ref<TQMQualifiedRelationshipCache>> TQMQualifiedRelationshipCacheManager::cacheSnapshot() const {
    std::vector<Ref<TQMQualifiedRelationshipCache>> caches;
    caches.reserve(_cacheBySourceObject.size());
    for (const auto& [source, cache] : _cacheBySourceObject)
        caches.push_back(cache);
    return caches;
}

void TQMQualifiedRelationshipCacheManager::editingContextObjectsDidChange(NSNotification* notification) {
    Ref<TQMQualifiedRelationshipCacheManager> keepAlive(this);
    VYVEntity* destination = _relationship->destinationEntity();
    auto ofDestination = [destination](const id& member) {
        auto* object = cast<VYVObject>(member);
        return object && object->entity() == destination;
    };
    std::vector<Ref<TQMQualifiedRelationshipCache>> caches = cacheSnapshot();
    if (NSSet* updated = changedObjects(notification, VYVUpdatedObjectsKey)) {
        ChangeRecipients recipients(caches, updated->count());
        for (const id& object : *updated) {
            if (!ofDestination(object))
                continue;
            id source = object->valueForKey(_inverseRelationshipName);
            bool required = _requiredPredicate->evaluateWithObject(object);
            bool filtered = _filterPredicate->evaluateWithObject(object);
            recipients.forEach(object, existingCacheForSourceObject(source), [&](TQMQualifiedRelationshipCache* cache) {
                cache->_processUpdatedObject_sourceObject_matchesRequiredPredicate_matchesFilterPredicate(
                    object, source, required, filtered);
            });
        }
    }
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
        ChangeRecipients recipients(caches, deleted->count());
        for (const id& object : *deleted) {
            if (!ofDestination(object))
                continue;
            recipients.forEach(object, nullptr,
                               [&](TQMQualifiedRelationshipCache* cache) { cache->_processDeletedObject(object); });
        }
    }
}

void TQMQualifiedRelationshipCacheManager::editingContextDidSave(NSNotification*) {
    NSTimeInterval oldestUse = Clock::now() - kUnusedCacheLifetime;
    for (size_t position = _recentlyTouchedCaches.size(); position-- > 0;) {
        TQMQualifiedRelationshipCache* cache = _recentlyTouchedCaches[position];
        if (!cache->hasObservers() && cache->lastTouchedTimeInterval() < oldestUse)
            _recentlyTouchedCaches.erase(_recentlyTouchedCaches.begin() + static_cast<std::ptrdiff_t>(position));
    }
}

Ref<NSMutableDictionary> TQMQualifiedRelationshipCacheManager::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    if (_persistentIdentifier)
        dictionary->setObject_forKey(_persistentIdentifier, NS("_persistentIdentifier"));
    dictionary->setObject_forKey(_requiredPredicate, NS("_requiredPredicate"));
    dictionary->setObject_forKey(_filterPredicate, NS("_filterPredicate"));
    return dictionary;
}
