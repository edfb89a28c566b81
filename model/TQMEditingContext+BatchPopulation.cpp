// Filling relationship caches in one pass over objects in memory instead of one fetch per source
// object: every cache of a database just created, and the caches of the objects a save inserts
// into an existing one.
#include <vector>

#include "model/TQMContext.h"
#include "model/TQMDataStore.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "model/TQMFolder.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "model/TQMTask.h"

namespace {

class BatchPopulation {
public:
    // A cache that holds nothing yet starts batch population; those that do are left alone.
    Ref<TQMQualifiedRelationshipCache> takeCache(TQMQualifiedRelationshipCacheManager* manager,
                                                 NSObject* sourceObject) {
        Ref<TQMQualifiedRelationshipCache> cache = manager->newCacheForSourceObject_deferFetching(sourceObject, true);
        if (!cache->hasCachedObjects()) {
            cache->beginBatchPopulating();
            _populating.push_back(cache);
        }
        return cache;
    }

    explicit BatchPopulation(bool onlyInsertedSources) : _onlyInsertedSources(onlyInsertedSources) {}

    // Takes the caches of the sources it may fill: all of them, or only those of inserted objects.
    void takeCacheIfFillable(TQMQualifiedRelationshipCacheManager* manager, VYVObject* sourceObject) {
        if (!_onlyInsertedSources || sourceObject->isInserted())
            takeCache(manager, sourceObject);
    }

    // Puts the object into the cache of its source when it passes the manager's predicates.
    void offer(TQMQualifiedRelationshipCacheManager* manager, VYVObject* object) {
        id source = object->valueForKey(manager->inverseRelationshipName());
        if (_onlyInsertedSources) {
            auto* sourceObject = cast<VYVObject>(source.get());
            if (!sourceObject || !sourceObject->isInserted())
                return;
        }
        Ref<TQMQualifiedRelationshipCache> cache = takeCache(manager, source);
        if (cache->isBatchPopulating() && manager->requiredPredicate()->evaluateWithObject(object) &&
            manager->filterPredicate()->evaluateWithObject(object))
            cache->addBatchPopulatingObject(object);
    }

    // Every cache that began ends, the empty ones too: they are complete and need no fetch.
    ~BatchPopulation() {
        for (const Ref<TQMQualifiedRelationshipCache>& cache : _populating)
            cache->endBatchPopulating();
    }

private:
    std::vector<Ref<TQMQualifiedRelationshipCache>> _populating;
    bool _onlyInsertedSources;
};

// Offers each object to the caches of its sources, and takes the caches of each folder and
// context.
template <class Objects>
void populate(TQMDataStoreCaches* caches, const Objects& objects, bool onlyInsertedSources) {
    TQMQualifiedRelationshipCacheManager* activeContexts = caches->activeContextCacheManager();
    TQMQualifiedRelationshipCacheManager* allFolders = caches->allFolderCacheManager();
    TQMQualifiedRelationshipCacheManager* activeProjects = caches->folderToActiveProjectInfoCacheManager();
    TQMQualifiedRelationshipCacheManager* remainingTasks =
        caches->contextToRemainingTasksInRemainingProjectsCacheManager();
    BatchPopulation population(onlyInsertedSources);
    for (NSObject* member : objects) {
        auto* object = cast<TQMObject>(member);
        if (!object || object->hasBeenDeletedOrInvalidated())
            continue;
        if (cast<TQMTask>(object)) {
            population.offer(remainingTasks, object);
        } else if (cast<TQMProjectInfo>(object)) {
            population.offer(activeProjects, object);
        } else if (cast<TQMFolder>(object)) {
            population.offer(allFolders, object);
            population.takeCacheIfFillable(allFolders, object);
            population.takeCacheIfFillable(activeProjects, object);
        } else if (cast<TQMContext>(object)) {
            population.offer(activeContexts, object);
            population.takeCacheIfFillable(activeContexts, object);
            population.takeCacheIfFillable(remainingTasks, object);
        }
    }
}

}  // namespace

void TQMEditingContext::_batchPopulateCaches() {
    TQMDataStore* store = TQMDataStore::dataStoreForEditingContext(this);
    TQMDataStoreCaches* caches = store ? store->caches() : nullptr;
    if (!caches)
        return;
    std::vector<NSObject*> objects;
    Ref<NSDictionary> registered = registeredObjectByID();
    for (const auto& entry : *registered)
        objects.push_back(entry.value);
    populate(caches, objects, false);
}

void TQMEditingContext::_batchPopulateCachesOfInsertedObjects() {
    TQMDataStore* store = TQMDataStore::dataStoreForEditingContext(this);
    TQMDataStoreCaches* caches = store ? store->caches() : nullptr;
    if (!caches)
        return;
    // Nothing saved refers to an object that is not saved yet: what belongs in its caches has
    // been inserted or changed, and a fetch per source object would go over all of that again.
    std::vector<NSObject*> objects;
    Ref<NSSet> inserted = insertedObjects(), updated = updatedObjects();
    for (NSSet* changed : {inserted.get(), updated.get()})
        for (const id& object : *changed)
            objects.push_back(object);
    populate(caches, objects, true);
}
