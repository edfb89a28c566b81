/*
 * Tests custom queues, target chains, sync calls and groups with real threads. Blocks record what
 * they see in counters, lists or an OverlapMeter, and a sync block, a barrier or a group wait
 * makes sure they have ended before the results are read. Blocks meant for the main queue run only
 * while the test thread turns the run loop, so those tests need to be on the main thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Foundation/Dispatch.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSThread.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"

namespace {

// Counts the blocks that overlap in time: a serial arrangement never sees two at once.
class OverlapMeter {
public:
    // Raises _most to this thread's count if that is higher. A failed exchange reloads seen, so
    // the loop ends once this value is stored or another thread has stored one at least as high:
    // with now at 2, a rival's 3 ends it.
    void enter() {
        int now = ++_inside;
        int seen = _most.load();
        while (now > seen && !_most.compare_exchange_weak(seen, now)) {
        }
        // Staying inside for a moment gives a block that wrongly runs in parallel time to overlap.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    void leave() { --_inside; }
    int most() const { return _most; }

private:
    std::atomic<int> _inside{0};
    std::atomic<int> _most{0};
};


}  // namespace

TEST(DispatchQueues, ASerialQueueRunsItsBlocksOneAtATimeInTheOrderTheyCame) {
    Ref<DispatchQueue> queue = dispatch_queue_create("serial.order", DISPATCH_QUEUE_SERIAL);
    OverlapMeter meter;
    std::mutex lock;
    // The three threads mix freely, so the order is known only among the blocks of one sender;
    // each gets its own list.
    std::vector<int> order[3];
    std::vector<std::thread> senders;
    for (int sender = 0; sender < 3; ++sender) {
        senders.emplace_back([&, sender] {
            for (int i = 0; i < 100; ++i) {
                // The sender and the index are copied because the block may outlive this pass of
                // the loop. The rest is held by reference and lives until the sync call below has
                // seen the blocks end.
                dispatch_async(queue.get(), [&, sender, i] {
                    meter.enter();
                    EXPECT_STREQ(dispatch_queue_get_label(DISPATCH_CURRENT_QUEUE_LABEL), "serial.order");
                    {
                        std::lock_guard guard(lock);
                        order[sender].push_back(i);
                    }
                    meter.leave();
                });
            }
        });
    }
    for (auto& sender : senders)
        sender.join();
    // A sync block comes after every block sent before it.
    dispatch_sync(queue.get(), [] {});
    // A count of 1 means that no block entered while another was inside, although three threads
    // were sending.
    EXPECT_EQ(meter.most(), 1);
    for (auto& blocks : order) {
        ASSERT_EQ(blocks.size(), 100u);
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(blocks[i], i);
    }
    EXPECT_STREQ(dispatch_queue_get_label(queue.get()), "serial.order");
    // A null label is kept as an empty string. The temporary queue lives until the end of the
    // statement, so its label can still be read here.
    EXPECT_STREQ(dispatch_queue_get_label(dispatch_queue_create(nullptr, nullptr).get()), "");
}

TEST(DispatchQueues, AConcurrentQueueRunsBlocksSideBySideAndABarrierAlone) {
    Ref<DispatchQueue> queue = dispatch_queue_create("concurrent", DISPATCH_QUEUE_CONCURRENT);
    // The first block waits for the second: only blocks side by side both end.
    std::atomic<bool> secondRan{false};
    dispatch_async(queue.get(), [&] {
        while (!secondRan)
            std::this_thread::yield();
    });
    dispatch_async(queue.get(), [&] { secondRan = true; });

    std::atomic<int> before{0};
    std::atomic<int> after{0};
    std::atomic<int> running{0};
    std::atomic<bool> barrierSawOthers{false};
    for (int i = 0; i < 20; ++i)
        dispatch_async(queue.get(), [&] {
            // Raised for as long as the block runs, so the barrier would see a value other than 0
            // if it overlapped one of these.
            ++running;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            ++before;
            --running;
        });
    // Plain integers are enough: only the barrier block writes them, and they are read after the
    // later sync barrier has run.
    int beforeSeenByBarrier = -1;
    int afterSeenByBarrier = -1;
    dispatch_barrier_async(queue.get(), [&] {
        barrierSawOthers = running != 0;
        beforeSeenByBarrier = before;
        // The pause gives the blocks sent after the barrier time to run if they are not held back;
        // the second reading of after would then be above 0.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        afterSeenByBarrier = after;
    });
    for (int i = 0; i < 20; ++i)
        dispatch_async(queue.get(), [&] { ++after; });
    // Waits for every block sent before it, so none of them still uses the local variables when
    // the test returns.
    dispatch_barrier_sync(queue.get(), [] {});
    EXPECT_TRUE(secondRan);
    EXPECT_FALSE(barrierSawOthers);
    EXPECT_EQ(beforeSeenByBarrier, 20);
    EXPECT_EQ(afterSeenByBarrier, 0);
    EXPECT_EQ(after, 20);
}

TEST(DispatchQueues, SyncRunsOnTheCallingThreadAndPassesOnWhatItRaises) {
    Ref<DispatchQueue> queue = dispatch_queue_create("sync", nullptr);
    std::thread::id ranOn;
    dispatch_sync(queue.get(), [&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_THROW(dispatch_sync(queue.get(), [] { throw std::runtime_error("inside"); }), std::runtime_error);
    // The queue goes on after a block raised.
    bool ran = false;
    // A serial queue still occupied by the block that raised would leave this call waiting
    // forever.
    dispatch_sync(queue.get(), [&] { ran = true; });
    EXPECT_TRUE(ran);

    // From a worker, the main queue runs the block on the main thread.
    std::atomic<bool> onMain{false};
    std::atomic<bool> done{false};
    // The sync call is made from a worker because the main thread may not wait for its own queue.
    // The worker stays blocked until the spin below lets the main queue run the block.
    dispatch_async(dispatch_get_global_queue(0, 0), [&] {
        dispatch_sync(dispatch_get_main_queue(), [&] { onMain = NSThread::isMainThread(); });
        done = true;
    });
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return done.load(); }));
    EXPECT_TRUE(onMain);
}

TEST(DispatchQueues, ASyncWaitThatCouldNeverEndRaisesInstead) {
    Ref<DispatchQueue> serial = dispatch_queue_create("self.serial", nullptr);
    Ref<DispatchQueue> concurrent = dispatch_queue_create("self.concurrent", DISPATCH_QUEUE_CONCURRENT);
    Ref<DispatchQueue> inner = dispatch_queue_create("inner", nullptr);
    // A block of inner runs inside a turn of serial, so a block of serial that waits for inner
    // would be waiting for itself.
    dispatch_set_target_queue(inner.get(), serial.get());
    Ref<DispatchQueue> onMain = dispatch_queue_create("on.main", nullptr);
    dispatch_set_target_queue(onMain.get(), dispatch_get_main_queue());

    struct Case {
        const char* name;
        DispatchQueue* running;  // the queue whose block asks (null: the main thread itself)
        DispatchQueue* asked;
        bool barrier;
        bool raises;
    };
    // What decides is whether the running block holds something the asked queue needs. A
    // concurrent queue can run a plain sync block beside the one that asks, but a barrier needs
    // _running to be 0, and the asking block keeps it at 1. The last case succeeds because the
    // asked queue has nothing running.
    const Case cases[] = {
        {"serial onto itself", serial.get(), serial.get(), false, true},
        {"onto a queue that targets the running serial queue", serial.get(), inner.get(), false, true},
        {"concurrent onto itself", concurrent.get(), concurrent.get(), false, false},
        {"barrier onto its own concurrent queue", concurrent.get(), concurrent.get(), true, true},
        {"main queue from the main thread", nullptr, dispatch_get_main_queue(), false, true},
        {"a queue ending on the main queue from the main thread", nullptr, onMain.get(), false, true},
        {"another serial queue", serial.get(), concurrent.get(), true, false},
    };
    for (const Case& c : cases) {
        bool raised = false;
        auto ask = [&] {
            try {
                if (c.barrier)
                    dispatch_barrier_sync(c.asked, [] {});
                else
                    dispatch_sync(c.asked, [] {});
            } catch (const NSException& exception) {
                // Only this exception name counts as the refusal; another NSException leaves
                // raised false and fails the cases that expect it.
                raised = exception.name()->isEqualToString(NSInternalInconsistencyException);
            }
        };
        // The question is asked from inside a block of the running queue, so that the thread holds
        // that queue at the time. The exception is caught within ask and does not pass through the
        // outer call.
        if (c.running)
            dispatch_sync(c.running, ask);
        else
            ask();
        EXPECT_EQ(raised, c.raises) << c.name;
    }
}

TEST(DispatchQueues, QueuesThatTargetOneSerialQueueTakeTurnsWithIt) {
    Ref<DispatchQueue> target = dispatch_queue_create("target", nullptr);
    Ref<DispatchQueue> first = dispatch_queue_create("first", nullptr);
    // Concurrent by itself, yet its blocks must still run one at a time, because each needs a turn
    // of the serial target.
    Ref<DispatchQueue> second = dispatch_queue_create("second", DISPATCH_QUEUE_CONCURRENT);
    dispatch_set_target_queue(first.get(), target.get());
    dispatch_set_target_queue(second.get(), target.get());
    EXPECT_EQ(first->targetQueue().get(), target.get());
    OverlapMeter meter;
    Ref<DispatchGroup> group = dispatch_group_create();
    std::atomic<int> labelsRight{0};
    for (int i = 0; i < 50; ++i) {
        for (DispatchQueue* queue : {first.get(), second.get(), target.get()}) {
            dispatch_group_async(group.get(), queue, [&, queue] {
                meter.enter();
                // The comparison adds 1 or 0. Each block must see the queue it was sent to as
                // current, not the target it runs inside: 50 passes over 3 queues make 150.
                labelsRight += std::strcmp(dispatch_queue_get_label(DISPATCH_CURRENT_QUEUE_LABEL), queue->label()) == 0;
                meter.leave();
            });
        }
        // A sync block goes through the target's turns as well.
        dispatch_sync(second.get(), [&] {
            meter.enter();
            meter.leave();
        });
    }
    // Covers the group's blocks only; the sync blocks have each ended before their loop pass went
    // on.
    EXPECT_EQ(dispatch_group_wait(group.get(), DISPATCH_TIME_FOREVER), 0);
    EXPECT_EQ(meter.most(), 1);
    EXPECT_EQ(labelsRight, 150);

    // A target that leads back raises and changes nothing.
    EXPECT_THROW(dispatch_set_target_queue(target.get(), first.get()), NSException);
    EXPECT_EQ(target->targetQueue().get(), dispatch_get_global_queue(0, 0));
    // The main and the global queue keep their place.
    dispatch_set_target_queue(dispatch_get_main_queue(), target.get());
    // The main queue has no target, and the call above must not have given it one.
    EXPECT_EQ(dispatch_get_main_queue()->targetQueue().get(), nullptr);
}

TEST(DispatchQueues, AGroupTellsOnceEveryBlockHasEnded) {
    Ref<DispatchGroup> group = dispatch_group_create();
    Ref<DispatchQueue> serial = dispatch_queue_create("group.serial", nullptr);
    std::atomic<int> ran{0};
    std::atomic<bool> release{false};
    int ranWhenNotified = -1;
    // With the ten blocks below the count reaches 11, so the group stays entered even after they
    // have all run.
    dispatch_group_enter(group.get());  // work of one's own, left below
    for (int i = 0; i < 10; ++i) {
        dispatch_group_async(group.get(), i % 2 ? serial.get() : dispatch_get_global_queue(0, 0), [&] {
            while (!release)
                std::this_thread::yield();
            ++ran;
        });
    }
    // The notification runs on the main thread, which also reads ranWhenNotified, so a plain
    // integer is enough; -1 means not told yet.
    dispatch_group_notify(group.get(), dispatch_get_main_queue(), [&] { ranWhenNotified = ran; });
    // The blocks spin until release is set, so these 5 ms run out and the result is not 0.
    EXPECT_NE(dispatch_group_wait(group.get(), dispatch_time(DISPATCH_TIME_NOW, 5 * NSEC_PER_MSEC)), 0);
    release = true;
    EXPECT_NE(dispatch_group_wait(group.get(), DISPATCH_TIME_NOW), 0);  // still entered
    dispatch_group_leave(group.get());
    EXPECT_EQ(dispatch_group_wait(group.get(), DISPATCH_TIME_FOREVER), 0);
    // The wait above returns when the count is 0, but the notification is then only queued on the
    // main queue and still needs the run loop.
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return ranWhenNotified >= 0; }));
    EXPECT_EQ(ranWhenNotified, 10);

    // An empty group tells at once; a leave without an enter is a programmer error.
    bool told = false;
    dispatch_group_notify(group.get(), dispatch_get_main_queue(), [&] { told = true; });
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return told; }));
    EXPECT_THROW(dispatch_group_leave(group.get()), NSException);
}
