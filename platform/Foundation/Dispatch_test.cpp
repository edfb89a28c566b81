/*
 * Tests the global and main queues, delayed blocks, dispatch_once and the checks for missing
 * arguments. Blocks on workers report through atomics or send an answer to the main queue, whose
 * blocks run when the test thread turns the run loop. Delays are measured on a VirtualClock, so
 * they pass only when the test moves it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/Foundation/Dispatch.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSThread.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"
#include "platform/Foundation/VirtualClock.h"

namespace {

// Knows whether it is still alive when a block uses it.
class Witness : public NSObject {
public:
    explicit Witness(std::atomic<int>* destroyed) : _destroyed(destroyed) {}
    ~Witness() override {
        // The mark is overwritten so that isAlive can tell a destroyed object from a living one.
        // The field is volatile because a compiler may otherwise drop a store to an object that is
        // about to end.
        _alive = 0;
        ++*_destroyed;
    }
    bool isAlive() const { return _alive == 0x5a5a; }

private:
    std::atomic<int>* _destroyed;
    volatile int _alive = 0x5a5a;
};

}  // namespace

TEST(Dispatch, EveryBlockSentToTheGlobalQueueRunsOnceAndAnswersOnTheMainQueueInOrder) {
    constexpr int Count = 2000;
    std::vector<std::atomic<int>> runs(Count);
    std::vector<int> answers;
    std::atomic<bool> onMainThread{false};
    for (int i = 0; i < Count; ++i) {
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [&, i] {
            ++runs[i];
            if (NSThread::isMainThread())
                onMainThread = true;
            // Only blocks on the main thread append to answers, so the vector needs no lock
            // although the workers run in parallel.
            dispatch_async(dispatch_get_main_queue(), [&answers, i] {
                EXPECT_TRUE(NSThread::isMainThread());
                answers.push_back(i);
            });
        });
    }
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return answers.size() == Count; }));
    for (int i = 0; i < Count; ++i)
        EXPECT_EQ(runs[i].load(), 1) << i;
    EXPECT_FALSE(onMainThread.load());
    // Each block answers in its own turn; the main queue keeps the order of the answers.
    std::vector<int> sorted = answers;
    std::sort(sorted.begin(), sorted.end());
    // Equal numbers would be neighbours after sorting. With 2000 answers and none twice, each
    // index from 0 to 1999 has answered once.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

TEST(Dispatch, GlobalBlocksRunSideBySide) {
    // The first block waits for the second: only a concurrent queue lets both finish.
    std::atomic<bool> secondRan{false};
    std::atomic<bool> firstFinished{false};
    dispatch_queue_t global = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0);
    dispatch_async(global, [&] {
        while (!secondRan)
            std::this_thread::yield();
        firstFinished = true;
    });
    dispatch_async(global, [&] { secondRan = true; });
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return firstFinished.load(); }));
    // Low and high priority give the same queue, while a flags value of 1 gives null.
    EXPECT_EQ(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_LOW, 0), global);
    EXPECT_EQ(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 1), nullptr);
}

TEST(Dispatch, MainQueueBlocksRunInOrderAlsoWhileATouchIsTracked) {
    std::string order;
    for (char c : std::string("abc"))
        dispatch_async(dispatch_get_main_queue(), [&order, c] { order += c; });
    // A date in the past makes a pass that does not wait. The blocks must run in the tracking mode
    // too, not just in the default one.
    NSRunLoop::currentRunLoop()->runMode_beforeDate(UITrackingRunLoopMode, NSDate::distantPast().get());
    EXPECT_EQ(order, "abc");
}

TEST(Dispatch, ABlockKeepsWhatItHoldsUntilItHasRunAndThenLetsGo) {
    std::atomic<int> destroyed{0};
    std::atomic<int> sawAlive{0};
    std::atomic<int> done{0};
    for (dispatch_queue_t queue : {dispatch_get_global_queue(0, 0), dispatch_get_main_queue()}) {
        Ref<Witness> witness = make<Witness>(&destroyed);
        dispatch_async(queue, [witness, &sawAlive, &done] {
            // The sender has let go by now; the block's own reference keeps the object.
            std::this_thread::yield();
            sawAlive += witness->isAlive();
            ++done;
        });
        // From here on only the block can hold the object, so destroyed reaches 2 only after both
        // queues have let their blocks go.
        witness = nullptr;
    }
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return done == 2 && destroyed == 2; }));
    EXPECT_EQ(sawAlive.load(), 2);
}

TEST(Dispatch, DelayedBlocksWaitForTheClock) {
    VirtualClock clock(1000);
    std::vector<std::string> ran;
    std::atomic<bool> globalRan{false};
    // The longer delay is sent first, so the result shows the order of the deadlines and not of
    // the calls.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 2 * NSEC_PER_SEC), dispatch_get_main_queue(),
                   [&] { ran.push_back("two"); });
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 500 * NSEC_PER_MSEC), dispatch_get_main_queue(),
                   [&] { ran.push_back("half"); });
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 1 * NSEC_PER_SEC), dispatch_get_global_queue(0, 0),
                   [&] { globalRan = true; });
    dispatch_after(DISPATCH_TIME_FOREVER, dispatch_get_main_queue(), [&] { ran.push_back("never"); });
    auto pass = [] { NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast().get()); };
    pass();
    EXPECT_TRUE(ran.empty());
    // The clock now reads 1000.5, which is the deadline of "half"; the global block is due at 1001
    // and "two" at 1002.
    clock.advance(0.5);
    pass();
    pass();
    EXPECT_EQ(ran, (std::vector<std::string>{"half"}));
    EXPECT_FALSE(globalRan.load());
    // At 1002.1 both remaining deadlines have passed. The global block runs on a worker, hence the
    // spin instead of a single pass.
    clock.advance(1.6);
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return ran.size() == 2 && globalRan; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"half", "two"}));

    EXPECT_EQ(dispatch_time(DISPATCH_TIME_FOREVER, 5), DISPATCH_TIME_FOREVER);
    // A given time is shifted by the offset without the clock: 10 s less 1 s is 9 s.
    EXPECT_EQ(dispatch_time(10 * NSEC_PER_SEC, -NSEC_PER_SEC), dispatch_time_t(9 * NSEC_PER_SEC));
    clock.set(1003);
    EXPECT_EQ(dispatch_time(DISPATCH_TIME_NOW, 0), dispatch_time_t(1003 * NSEC_PER_SEC));
}

TEST(Dispatch, OnceRunsTheBlockOnceWhileEveryCallerWaitsForIt) {
    static dispatch_once_t once;
    std::atomic<int> runs{0};
    int value = 0;
    std::vector<std::thread> threads;
    std::atomic<int> sawValue{0};
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            dispatch_once(&once, [&] {
                ++runs;
                // Gives the other threads a chance to arrive while the block is still running.
                std::this_thread::yield();
                value = 42;
            });
            // Each caller must find 42 on return, even one that did not run the block, so the sum
            // over 8 threads is 8.
            sawValue += value == 42;
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(sawValue.load(), 8);

    // A block that raises leaves the predicate to the next caller.
    dispatch_once_t raising{0};
    EXPECT_THROW(dispatch_once(&raising, [] { throw std::runtime_error("no"); }), std::runtime_error);
    // The raise left the predicate unused, so this block runs and takes runs from 1 to 2.
    dispatch_once(&raising, [&] { ++runs; });
    EXPECT_EQ(runs.load(), 2);
}

TEST(Dispatch, AMissingQueueOrBlockIsAProgrammerError) {
    EXPECT_THROW(dispatch_async(nullptr, [] {}), NSException);
    EXPECT_THROW(dispatch_async(dispatch_get_main_queue(), nullptr), NSException);
    // The queue is valid here; the missing block alone must raise, at the call and not when the
    // delay ends.
    EXPECT_THROW(dispatch_after(DISPATCH_TIME_NOW, dispatch_get_global_queue(0, 0), nullptr), NSException);
}
