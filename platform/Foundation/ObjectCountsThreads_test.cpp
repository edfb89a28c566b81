#include <gtest/gtest.h>
#include <sys/single_threaded.h>

#include <thread>
#include <vector>

#include "platform/Foundation/Foundation.h"

namespace {

class DeathWatched : public NSObject {
public:
    explicit DeathWatched(bool* died) : _died(died) {}
    ~DeathWatched() override { *_died = true; }

private:
    bool* _died;
};

}  // namespace

// Counts change without atomics while the process has one thread: owners taken then must still
// be counted once threads share the object, and the object must die with its last owner.
TEST(ObjectCounts, OwnersTakenOnOneThreadStayCountedOnceThreadsShareTheObject) {
    // ctest runs each suite in a process of its own; run with the other suites, this one may
    // start after a thread has, and then has nothing to check.
    if (!__libc_single_threaded)
        GTEST_SKIP() << "a thread has started already; run this suite alone";
    bool died = false;
    Ref<DeathWatched> object = make<DeathWatched>(&died);
    constexpr int threadCount = 4;
    constexpr int ownersPerThread = 100;
    std::vector<Ref<DeathWatched>> early(threadCount * ownersPerThread, object);
    EXPECT_EQ(object->retainCount(), 1 + threadCount * ownersPerThread);

    std::vector<std::thread> threads;
    for (int thread = 0; thread < threadCount; ++thread) {
        threads.emplace_back([&early, thread] {
            for (int round = 0; round < 20000; ++round) {
                Ref<DeathWatched> held = early[static_cast<size_t>(thread * ownersPerThread)];
                held = nullptr;
            }
            for (int owner = 0; owner < ownersPerThread; ++owner)
                early[static_cast<size_t>(thread * ownersPerThread + owner)] = nullptr;
        });
    }
    EXPECT_FALSE(__libc_single_threaded);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(object->retainCount(), 1);
    EXPECT_FALSE(died);
    object = nullptr;
    EXPECT_TRUE(died);
}
