// A worker thread makes and ends stores while another thread looks stores up and asks for the
// model: the registry and the model's loading must stand that (the ThreadSanitizer build runs
// this file).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "model/TQMEditingContext.h"
#include "model/TQMModel.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

TEST(TQMDataStoreThreads, TheFirstLoadOfTheModelIsSharedByEveryThread) {
    // Run alone in a fresh process, so that the model is not loaded yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TQMUseSourceTreeResources();
            std::vector<std::thread> threads;
            std::vector<VYVModel*> models(8, nullptr);
            std::atomic<bool> go{false};
            for (size_t index = 0; index < models.size(); ++index)
                threads.emplace_back([&, index] {
                    while (!go.load())
                        std::this_thread::yield();
                    models[index] = TQMModel();
                    TQMForwardedTaskKeys();
                });
            go.store(true);
            for (std::thread& thread : threads)
                thread.join();
            bool same = models[0] != nullptr;
            for (VYVModel* model : models)
                same = same && model == models[0];
            std::exit(same ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(TQMDataStoreThreads, StoresComeAndGoWhileOthersAreLookedUp) {
    TQMUseSourceTreeResources();
    ASSERT_TRUE(TQMModel());
    constexpr int kStores = 20;
    std::mutex lock;
    std::vector<std::pair<VYVEditingContext*, TQMDataStore*>> published;
    std::atomic<bool> done{false};
    std::atomic<int> lookups{0};

    std::thread worker([&] {
        Ref<TQMTestDataStoreOwner> owner = make<TQMTestDataStoreOwner>(nullptr);
        std::vector<Ref<TQMTestDataStore>> stores;
        for (int index = 0; index < kStores; ++index) {
            stores.push_back(make<TQMTestDataStore>(owner.get()));
            std::lock_guard guard(lock);
            published.push_back({stores.back()->editingContext(), stores.back().get()});
        }
        // Ending the stores only once the other thread has looked one up keeps the test from
        // passing, or spinning forever, when the scheduler runs this thread to the end first.
        while (lookups.load() == 0)
            std::this_thread::yield();
        for (Ref<TQMTestDataStore>& store : stores) {
            {
                std::lock_guard guard(lock);
                std::erase_if(published, [&](const auto& entry) { return entry.second == store.get(); });
            }
            store->invalidate();
        }
        done.store(true);
    });

    while (!done.load()) {
        std::vector<std::pair<VYVEditingContext*, TQMDataStore*>> seen;
        {
            std::lock_guard guard(lock);
            seen = published;
        }
        for (const auto& [context, store] : seen) {
            TQMDataStore* answer = TQMDataStore::dataStoreForEditingContext(context);
            ++lookups;
            if (answer)
                EXPECT_EQ(answer, store);
        }
        TQMModel();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_GT(lookups.load(), 0);
}
