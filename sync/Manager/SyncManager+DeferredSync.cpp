/*
 * Holds one process-wide atomic flag; the exchange in the clearing call hands each set flag to a
 * single caller, even when several race.
 */
#include "sync/Manager/SyncManager+DeferredSync.h"

#include <atomic>

namespace {

std::atomic<bool> deferredSync{false};

}  // namespace

void SyncManager_DeferredSync::setDeferredSync() { deferredSync.store(true, std::memory_order_release); }

bool SyncManager_DeferredSync::isDeferredSync() { return deferredSync.load(std::memory_order_acquire); }

bool SyncManager_DeferredSync::clearDeferredSync() { return deferredSync.exchange(false, std::memory_order_acq_rel); }
