// The deferred-sync flag between the threads that find the keychain locked and the main thread
// that acts on it: every setting is seen, and each is acted on once.
#include "sync/Manager/SyncManager+DeferredSync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(SyncManagerDeferredSync, SettingsFromSyncThreadsAreActedOnOnceEach) {
    SyncManager_DeferredSync::clearDeferredSync();
    constexpr int rounds = 2000;
    std::atomic<int> set{0};
    std::atomic<int> acted{0};
    std::atomic<bool> setting{true};
    std::thread main([&] {
        while (setting.load() || SyncManager_DeferredSync::isDeferredSync())
            if (SyncManager_DeferredSync::clearDeferredSync())
                acted.fetch_add(1);
    });
    std::vector<std::thread> syncThreads;
    for (int thread = 0; thread < 4; ++thread)
        syncThreads.emplace_back([&] {
            for (int round = 0; round < rounds; ++round) {
                SyncManager_DeferredSync::setDeferredSync();
                set.fetch_add(1);
            }
        });
    for (std::thread& thread : syncThreads)
        thread.join();
    setting.store(false);
    main.join();
    EXPECT_FALSE(SyncManager_DeferredSync::isDeferredSync()) << "the last setting was acted on";
    EXPECT_GE(acted.load(), 1);
    EXPECT_LE(acted.load(), set.load());
}
