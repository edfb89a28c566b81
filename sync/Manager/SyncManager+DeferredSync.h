#pragma once
// The application sync manager's deferred-sync flag: set by the thread whose request found the
// keychain locked (a sync thread), read and cleared on the main thread when a sync starts or the
// application becomes active. One atomic flag for the process.
struct SyncManager_DeferredSync {
    static void setDeferredSync();
    static bool isDeferredSync();
    // Clears the flag; true when it was set, so that only one caller acts on it.
    static bool clearDeferredSync();
};
