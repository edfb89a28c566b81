// Filling the relationship caches of a database just created: one pass over the registered
// objects instead of one fetch per source object.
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

    // Puts the object into the cache of its source when it passes the manager's predicates.
    void offer(TQMQualifiedRelationshipCacheManager* manager, VYVObject* object) {
        id source = object->valueForKey(manager->inverseRelationshipName());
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
};

}  // namespace

void TQMEditingContext::_batchPopulateCaches() {
    TQMDataStore* store = TQMDataStore::dataStoreForEditingContext(this);
    TQMDataStoreCaches* caches = store ? store->caches() : nullptr;
    if (!caches)
        return;
    TQMQualifiedRelationshipCacheManager* activeContexts = caches->activeContextCacheManager();
    TQMQualifiedRelationshipCacheManager* allFolders = caches->allFolderCacheManager();
    TQMQualifiedRelationshipCacheManager* activeProjects = caches->folderToActiveProjectInfoCacheManager();
    TQMQualifiedRelationshipCacheManager* remainingTasks =
        caches->contextToRemainingTasksInRemainingProjectsCacheManager();
    BatchPopulation population;
    Ref<NSDictionary> registered = registeredObjectByID();
    for (const auto& entry : *registered) {
        auto* object = cast<TQMObject>(entry.value);
        if (!object || object->hasBeenDeletedOrInvalidated())
            continue;
        if (cast<TQMTask>(object)) {
            population.offer(remainingTasks, object);
        } else if (cast<TQMProjectInfo>(object)) {
            population.offer(activeProjects, object);
        } else if (cast<TQMFolder>(object)) {
            population.offer(allFolders, object);
            population.takeCache(allFolders, object);
            population.takeCache(activeProjects, object);
        } else if (cast<TQMContext>(object)) {
            population.offer(activeContexts, object);
            population.takeCache(activeContexts, object);
            population.takeCache(remainingTasks, object);
        }
    }
}
