/*
 * Drives operation queues through their public interface: serial order, dependencies across
 * queues, cancelling, and the choice of thread. Atomic flags hold an operation at a known point,
 * so the outcome does not hang on how the threads are scheduled. The blocks capture locals of the
 * test by reference, which is why a test waits for its work before those locals go out of scope.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSThread.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"

namespace {

Ref<NSOperationQueue> serialOperationQueue(const char* name) {
    auto queue = make<NSOperationQueue>();
    queue->setMaxConcurrentOperationCount(1);
    queue->setName(NSString::stringWithUTF8String(name).get());
    return queue;
}

// Spins without a time limit, so a flag that is not set shows up as a hanging test rather than a
// failed expectation.
void waitForFlag(const std::atomic<bool>& flag) {
    while (!flag)
        std::this_thread::yield();
}

}  // namespace

TEST(NSOperationQueue, ASerialQueueRunsOneOperationAtATimeInOrderOffTheMainThread) {
    Ref<NSOperationQueue> queue = serialOperationQueue("file actions");
    std::mutex lock;
    std::vector<int> order;
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::atomic<int> onOwnQueue{0};
    for (int i = 0; i < 50; ++i) {
        queue->addOperationWithBlock([&, i] {
            // inside counts the blocks running at this moment and most keeps its peak; two
            // overlapping blocks would raise the peak to 2.
            int now = ++inside;
            most = std::max(most.load(), now);
            onOwnQueue += NSOperationQueue::currentQueue() == queue.get() && !NSThread::isMainThread();
            // Keeps each block inside long enough for an overlap to be noticed.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            {
                std::lock_guard guard(lock);
                order.push_back(i);
            }
            --inside;
        });
    }
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(queue->operationCount(), 0u);
    EXPECT_EQ(most, 1);
    EXPECT_EQ(onOwnQueue, 50);
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(queue->name()->UTF8String(), "file actions");
    // Outside any operation the test's own thread, the main one, gets the main queue.
    EXPECT_EQ(NSOperationQueue::currentQueue(), NSOperationQueue::mainQueue());
}

TEST(NSOperationQueue, AnOperationWaitsForItsDependenciesOnOtherQueuesAndASerialQueueBehindIt) {
    auto other = make<NSOperationQueue>();
    Ref<NSOperationQueue> serial = serialOperationQueue("serial");
    std::atomic<bool> releaseFirst{false};
    std::string trace;
    std::mutex lock;
    auto note = [&](const char* step) {
        std::lock_guard guard(lock);
        trace += step;
    };
    auto first = NSBlockOperation::blockOperationWithBlock([&] {
        waitForFlag(releaseFirst);
        note("a");
    });
    auto second = NSBlockOperation::blockOperationWithBlock([&] { note("b"); });
    second->addDependency(first.get());
    second->setCompletionBlock([&] { note("!"); });
    // second goes in before the operation it depends on is on any queue, and the block that adds
    // "c" has no dependency of its own: only the serial order holds it back.
    serial->addOperation(second.get());
    serial->addOperationWithBlock([&] { note("c"); });
    other->addOperation(first.get());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // first is held by the flag, so second cannot be ready however long the sleep takes.
    EXPECT_FALSE(second->isReady());
    EXPECT_EQ(serial->operationCount(), 2u);
    releaseFirst = true;
    serial->waitUntilAllOperationsAreFinished();
    // "a" comes from the other queue, then "b" and its completion block "!", and only then the
    // operation queued behind them.
    EXPECT_EQ(trace, "ab!c");
    EXPECT_TRUE(second->isFinished());
    EXPECT_THROW(serial->addOperation(second.get()), NSException);
}

TEST(NSOperationQueue, CancelledOperationsNeverRunButStillFinish) {
    Ref<NSOperationQueue> queue = serialOperationQueue("cancelled");
    std::atomic<bool> releaseFirst{false};
    std::atomic<bool> firstStarted{false};
    // The amounts tell the blocks apart: 1 for the running one, 100 for each later one, 1000 for
    // the one with a dependency. A total of 1 therefore means that no cancelled block ran.
    std::atomic<int> ran{0};
    queue->addOperationWithBlock([&] {
        firstStarted = true;
        waitForFlag(releaseFirst);
        ++ran;
    });
    std::vector<Ref<NSBlockOperation>> later;
    for (int i = 0; i < 5; ++i) {
        later.push_back(NSBlockOperation::blockOperationWithBlock([&] { ran += 100; }));
        queue->addOperation(later.back().get());
    }
    // One waits for an operation that is never run: the cancel lets it go anyway.
    auto never = NSBlockOperation::blockOperationWithBlock([] {});
    auto waiting = NSBlockOperation::blockOperationWithBlock([&] { ran += 1000; });
    waiting->addDependency(never.get());
    auto concurrent = make<NSOperationQueue>();
    concurrent->addOperation(waiting.get());

    // Without this wait the cancel could reach the first operation before its start, and the total
    // would be 0.
    waitForFlag(firstStarted);
    queue->cancelAllOperations();
    waiting->cancel();
    releaseFirst = true;
    queue->waitUntilAllOperationsAreFinished();
    waiting->waitUntilFinished();
    // An operation counts as finished before run() takes it off its queue, so the queue is waited
    // for as well.
    concurrent->waitUntilAllOperationsAreFinished();
    // The one already running goes on to its end.
    EXPECT_EQ(ran, 1);
    for (auto& operation : later)
        EXPECT_TRUE(operation->isCancelled() && operation->isFinished());
}

TEST(NSOperationQueue, TheDefaultQueueRunsOperationsSideBySideAndTheMainQueueOnTheMainThread) {
    auto queue = make<NSOperationQueue>();
    EXPECT_EQ(queue->maxConcurrentOperationCount(), NSOperationQueueDefaultMaxConcurrentOperationCount);
    std::atomic<bool> secondRan{false};
    // Ends only if the second operation runs while this one is still going; a queue running one at
    // a time would hang here.
    queue->addOperationWithBlock([&] { waitForFlag(secondRan); });
    queue->addOperationWithBlock([&] { secondRan = true; });
    queue->waitUntilAllOperationsAreFinished();

    std::atomic<bool> onMain{false};
    std::atomic<bool> done{false};
    queue->addOperationWithBlock([&] {
        NSOperationQueue::mainQueue()->addOperationWithBlock([&] {
            onMain = NSThread::isMainThread() && NSOperationQueue::currentQueue() == NSOperationQueue::mainQueue();
            done = true;
        });
    });
    // Main queue operations run from the main run loop, so this thread has to spin it; blocking
    // here would keep the block from running.
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return done.load(); }));
    EXPECT_TRUE(onMain);
}
