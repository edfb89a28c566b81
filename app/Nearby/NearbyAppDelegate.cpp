/*
 * Holds the one installed delegate and answers store questions through its editing context. The
 * path runs from editing context to data store to caches, and a null at any step ends it.
 */
#include "app/Nearby/NearbyAppDelegate.h"

#include "model/TQMContext.h"
#include "model/TQMDataStore.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "platform/Foundation/NSSortDescriptor.h"

namespace {
// Returned by reference, so that the setter can assign through the same function the getter reads.
NearbyAppDelegate*& installed() {
    static NearbyAppDelegate* delegate = nullptr;
    return delegate;
}
}  // namespace

NearbyAppDelegate* NearbyAppDelegate::current() { return installed(); }
void NearbyAppDelegate::setCurrent(NearbyAppDelegate* delegate) { installed() = delegate; }

TQMDataStoreCaches* NearbyAppDelegate::caches() {
    TQMEditingContext* context = editingContext();
    TQMDataStore* store = context ? TQMDataStore::dataStoreForEditingContext(context) : nullptr;
    return store ? store->caches() : nullptr;
}

// Without a store or a context the answer is an empty array, so callers can iterate it unchecked.
Ref<NSArray> NearbyAppDelegate::availableTasksInContext(TQMContext* context) {
    TQMDataStoreCaches* storeCaches = caches();
    if (!storeCaches || !context)
        return NSArray::array();
    // Equal ranks fall back to the date added, oldest first. The descriptors are built on the
    // first call and kept.
    static NSArray* const byRank = immortal(NSArray::arrayWithObjects({NSSortDescriptor::sortDescriptorWithKey_ascending(
                                                                  TQMRankKey, true),
                                                              NSSortDescriptor::sortDescriptorWithKey_ascending(
                                                                  TQMDateAddedKey, true)}));
    return storeCaches->contextToAvailableTasksInActiveProjectsCacheManager()->allObjectsForSourceObject_sortedUsingDescriptors(
        context, byRank);
}
