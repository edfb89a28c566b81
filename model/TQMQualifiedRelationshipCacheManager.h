#pragma once
// One to-many relationship of the model with two predicates on its destination objects: hands
// out one cache per source object and routes every change of the editing context to its caches,
// so that they follow the model without fetching again.
//
// The required predicate decides membership at every change. The filter predicate decides it
// when an object is inserted, when a cache fetches and when the caches filter again on request:
// an object of the cache's source that still passes the required predicate but stops passing the
// filter stays until then. A missing predicate is the always-true one.
//
// The manager keeps the caches it made alive in a list and lets go, after each save, of those
// without observers that no one used for a minute. The source object may be null, standing for
// the top level (destination objects without a source). Used by the thread that owns the
// editing context.
#include <unordered_map>
#include <vector>

#include "foundation/Base/TQObject.h"
#include "model/TQMEditingContext.h"
#include "model/TQMObjectKey.h"
#include "model/TQMQualifiedRelationshipCache.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVRelationship.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSPredicate.h"

class NSNotification;

class TQMQualifiedRelationshipCacheManager : public TQObject {
    VORN_DECLARE_CLASS(TQMQualifiedRelationshipCacheManager)
public:
    ~TQMQualifiedRelationshipCacheManager() override;

    // Null when the model has no entity of that name or it has no to-many relationship under the
    // key.
    Ref<TQMQualifiedRelationshipCacheManager>
    initWithEditingContext_entityName_relationshipKey_requiredPredicate_filterPredicate_persistentIdentifier(
        TQMEditingContext* editingContext, NSString* entityName, NSString* relationshipKey,
        NSPredicate* requiredPredicate, NSPredicate* filterPredicate, NSString* persistentIdentifier);
    Ref<TQMQualifiedRelationshipCacheManager> initWithEditingContext_entityName_relationshipKey_persistentIdentifier(
        TQMEditingContext* editingContext, NSString* entityName, NSString* relationshipKey,
        NSString* persistentIdentifier);
    Ref<TQMQualifiedRelationshipCacheManager>
    initWithEditingContext_entityName_relationshipKey_requiredPredicate_persistentIdentifier(
        TQMEditingContext* editingContext, NSString* entityName, NSString* relationshipKey,
        NSPredicate* requiredPredicate, NSString* persistentIdentifier);
    Ref<TQMQualifiedRelationshipCacheManager>
    initWithEditingContext_entityName_relationshipKey_filterPredicate_persistentIdentifier(
        TQMEditingContext* editingContext, NSString* entityName, NSString* relationshipKey,
        NSPredicate* filterPredicate, NSString* persistentIdentifier);

    // The source's cache, fetched when new.
    Ref<TQMQualifiedRelationshipCache> newCacheForSourceObject(NSObject* sourceObject);
    // The existing cache, touched and not fetched again; else a new one, fetched unless deferred.
    Ref<TQMQualifiedRelationshipCache> newCacheForSourceObject_deferFetching(NSObject* sourceObject,
                                                                            bool deferFetching);
    // The objects of the source's cache, made and fetched when needed; the set stays the cache's.
    Ref<NSSet> allObjectsForSourceObject(NSObject* sourceObject);
    Ref<NSMutableArray> allObjectsForSourceObject_sortedUsingDescriptors(NSObject* sourceObject,
                                                                        NSArray* sortDescriptors);

    // Makes the caches of the sources that have none and fills them from one fetch (a few, for
    // very many sources) instead of one fetch each: for a walk that is about to ask for the
    // caches of many sources in turn. Sources with a cache are left alone; after a failed fetch
    // the caches are not made, and each fetches on its own when asked for.
    void prepareCachesForSourceObjects(NSArray* sourceObjects);

    // Replaces both predicates; every existing cache then fetches again, or filters again.
    void setRequiredPredicate_filterPredicate_refetchExistingCaches(NSPredicate* requiredPredicate,
                                                                    NSPredicate* filterPredicate, bool refetch);
    // Every existing cache fetches again.
    void reset();
    // Ends every registration of the manager and lets its caches go; a cache that outlives the
    // manager no longer changes. Runs once.
    void invalidate();

    TQMEditingContext* editingContext() const { return _editingContext; }
    VYVEntity* entity() const { return _entity; }
    NSString* entityName() const;
    VYVRelationship* relationship() const { return _relationship; }
    NSString* inverseRelationshipName() const { return _inverseRelationshipName; }
    NSPredicate* requiredPredicate() const { return _requiredPredicate; }
    NSPredicate* filterPredicate() const { return _filterPredicate; }
    NSString* persistentIdentifier() const { return _persistentIdentifier; }

    // Called by a cache that goes away.
    void _removeCacheForSourceObject(NSObject* sourceObject);
    // Called by a cache as it gains or loses a member, so that a change of an object reaches only
    // the caches that hold it and the cache of its source.
    void _cacheDidAddObject(TQMQualifiedRelationshipCache* cache, NSObject* object);
    void _cacheDidRemoveObject(TQMQualifiedRelationshipCache* cache, NSObject* object);

    Ref<NSMutableDictionary> debugDictionary() override;

private:
    using CacheMap = std::unordered_map<id, TQMQualifiedRelationshipCache*, TQMObjectKeyHash, TQMObjectKeyEqual>;

    void editingContextObjectsDidChange(NSNotification* notification);
    void editingContextDidSave(NSNotification* notification);
    // Holds every cache and its source while the caller works on them.
    std::vector<Ref<TQMQualifiedRelationshipCache>> cacheSnapshot() const;
    // The caches that hold the object, then the source's cache when it has one, each once; held
    // while the caller tells them about the object.
    std::vector<Ref<TQMQualifiedRelationshipCache>> recipientsForObject_sourceCache(
        NSObject* object, TQMQualifiedRelationshipCache* sourceCache) const;
    TQMQualifiedRelationshipCache* existingCacheForSourceObject(NSObject* sourceObject) const;

    Ref<TQMEditingContext> _editingContext;
    Ref<VYVEntity> _entity;
    Ref<VYVRelationship> _relationship;
    Ref<NSString> _inverseRelationshipName;
    Ref<NSString> _persistentIdentifier;
    Ref<NSPredicate> _requiredPredicate;
    Ref<NSPredicate> _filterPredicate;
    CacheMap _cacheBySourceObject;
    // Each member of a live cache with the caches that hold it: nearly always one, two while an
    // object that moved to another source has not yet been told to its old cache.
    std::unordered_multimap<NSObject*, TQMQualifiedRelationshipCache*> _holdersByObject;
    std::vector<Ref<TQMQualifiedRelationshipCache>> _recentlyTouchedCaches;
};
