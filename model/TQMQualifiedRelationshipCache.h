#pragma once
// The destination objects that one source object reaches through its manager's relationship and
// that pass the manager's predicates. Filled by one fetch (or in one batch pass over the objects
// of a new database) and then kept current by its manager from the editing context's changes.
//
// "objects" is observable: each change is announced by hand as one set mutation carrying only the
// objects added or removed. Adding or removing an observer counts as a use of the cache, and a
// cache with observers is never let go by its manager.
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSSet.h"

class TQMQualifiedRelationshipCacheManager;

class TQMQualifiedRelationshipCache : public TQObject {
    VORN_DECLARE_CLASS(TQMQualifiedRelationshipCache)
public:
    // Tells the manager, when there still is one, that the cache is gone.
    ~TQMQualifiedRelationshipCache() override;

    // Keeps the manager without owning it; unless deferred, makes the empty set and fetches.
    Ref<TQMQualifiedRelationshipCache> initWithManager_sourceObject_deferFetching(
        TQMQualifiedRelationshipCacheManager* manager, NSObject* sourceObject, bool deferFetching);

    // The live set; null for a deferred cache never populated. Touches the cache.
    NSSet* objects();
    NSObject* sourceObject() const { return _sourceObject; }
    TQMQualifiedRelationshipCacheManager* manager() const { return _manager; }
    NSError* lastError() const { return _lastError; }
    // Announced to observers of "lastError".
    void setLastError(NSError* error);
    NSTimeInterval lastTouchedTimeInterval() const { return _lastTouchedTimeInterval; }
    bool hasCachedObjects() const { return _cachedObjects != nullptr; }
    // The live set, without counting as a use of the cache.
    NSSet* heldObjects() const { return _cachedObjects; }
    bool isBatchPopulating() const { return _isBatchPopulating; }
    bool hasObservers() const { return _observationInfo != nullptr; }

    void touch();
    // Fetches the matching objects and announces the difference from the cached ones; a failed
    // fetch records its error and changes nothing.
    void refetch();
    // Drops the cached objects that no longer pass both predicates.
    void refilter();

    // Filling without a fetch: begin makes an empty set, objects are added without notices.
    void beginBatchPopulating();
    void addBatchPopulatingObject(NSObject* object);
    void endBatchPopulating() { _isBatchPopulating = false; }

    // The manager's incremental rules.
    void _processInsertedObject(NSObject* object);
    void _processUpdatedObject_sourceObject_matchesRequiredPredicate_matchesFilterPredicate(
        NSObject* object, NSObject* sourceObject, bool matchesRequiredPredicate, bool matchesFilterPredicate);
    void _processDeletedObject(NSObject* object);

    // Forgets the manager.
    void invalidate() { _manager = nullptr; }

    void addObserver_forKeyPath_options_context(NSObject* observer, NSString* keyPath,
                                                NSKeyValueObservingOptions options, void* context) override;
    void removeObserver_forKeyPath(NSObject* observer, NSString* keyPath) override;
    void* observationInfo() const override { return _observationInfo; }
    void setObservationInfo(void* info) override { _observationInfo = info; }

    // "<QRC:0x... identifier source>"
    Ref<NSString> shortDescription() override;

private:
    // Each change of the members is told to the manager, which keeps the holders of each object.
    void addObjects(NSSet* objects);
    void removeObjects(NSSet* objects);
    // Tells the manager that the cache holds none of its members any more.
    void forgetHeldObjects();

    TQMQualifiedRelationshipCacheManager* _manager = nullptr;
    id _sourceObject;
    void* _observationInfo = nullptr;
    Ref<NSError> _lastError;
    Ref<NSMutableSet> _cachedObjects;
    NSTimeInterval _lastTouchedTimeInterval = 0;
    bool _isBatchPopulating = false;
};
