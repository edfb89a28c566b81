/*
 * Keeps one provider for the whole process behind a lock and asks it for the store on each
 * request.
 */
#include "model/TQMApplicationDataStore.h"

#include <mutex>

#include "model/TQMDataStore.h"

namespace {

std::mutex providerLock;

TQMApplicationDataStoreProvider& registeredProvider() {
    static TQMApplicationDataStoreProvider provider;
    return provider;
}

}  // namespace

void TQMSetApplicationDataStoreProvider(TQMApplicationDataStoreProvider provider) {
    std::lock_guard lock(providerLock);
    registeredProvider() = std::move(provider);
}

Ref<TQMDataStore> TQMApplicationDataStore() {
    TQMApplicationDataStoreProvider provider;
    {
        std::lock_guard lock(providerLock);
        provider = registeredProvider();
    }
    // Called on a copy after the lock is released, so a provider may itself register another
    // without deadlock.
    return provider ? provider() : nullptr;
}
