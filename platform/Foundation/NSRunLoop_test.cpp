/*
 * Checks the run loop from outside: which stages a pass goes through, what ends a run, and how
 * work arrives from timers, sources, queued blocks and selector sends. Stages and callouts append
 * letters to a string, so one comparison covers both what ran and in which order. Where time
 * matters, a virtual clock is set by hand or by an observer at the end of a pass. Threads are
 * joined, or a waiting call has returned, before their results are read. The tests share one
 * thread's loop, so what a test adds to it is invalidated or used up before the test ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/VirtualClock.h"

namespace {

// The limit lies in the past, so the pass does not wait. False means the mode had nothing to run,
// and then no stage is reported either.
bool runOnePass(NSString* mode = NSDefaultRunLoopMode) {
    return NSRunLoop::currentRunLoop()->runMode_beforeDate(mode, NSDate::distantPast());
}

// Records every stage of every pass as a letter, and removes itself at the end of the test.
struct StageRecorder {
    std::string stages;
    // The callback holds this, so a recorder has to stay where it was built; stages is declared
    // first so that it exists before the observer.
    Ref<NSRunLoopObserver> observer = make<NSRunLoopObserver>(
        NSRunLoopAllActivities, true, 0, [this](NSRunLoopObserver*, NSRunLoopActivity activity) {
            switch (activity) {
            case NSRunLoopEntry: stages += 'E'; break;
            case NSRunLoopBeforeTimers: stages += 'T'; break;
            case NSRunLoopBeforeSources: stages += 'S'; break;
            case NSRunLoopBeforeWaiting: stages += 'W'; break;
            case NSRunLoopAfterWaiting: stages += 'A'; break;
            case NSRunLoopExit: stages += 'X'; break;
            // An activity other than the six above shows up as '?' and breaks the exact comparison
            // in a test.
            default: stages += '?';
            }
        });
    explicit StageRecorder(NSString* mode = NSRunLoopCommonModes) {
        NSRunLoop::currentRunLoop()->addObserver_forMode(observer, mode);
    }
    // The loop outlives the recorder, and a further pass would otherwise write to a stages string
    // that is gone.
    ~StageRecorder() { observer->invalidate(); }
};

}  // namespace

TEST(NSRunLoop, OnePerThreadAndTheMainOneIsKnownEverywhere) {
    Ref<NSRunLoop> main = NSRunLoop::currentRunLoop();
    EXPECT_EQ(main, NSRunLoop::mainRunLoop());
    EXPECT_TRUE(NSThread::isMainThread());
    Ref<NSRunLoop> seenByWorker;
    Ref<NSRunLoop> workerLoop;
    std::thread worker([&] {
        seenByWorker = NSRunLoop::mainRunLoop();
        workerLoop = NSRunLoop::currentRunLoop();
        EXPECT_EQ(workerLoop, NSRunLoop::currentRunLoop());
        EXPECT_FALSE(NSThread::isMainThread());
        EXPECT_FALSE(NSThread::mainThread()->isCurrentThread());
    });
    worker.join();
    EXPECT_EQ(seenByWorker, main);
    EXPECT_NE(workerLoop, main);
    // A loop has a mode only while it runs.
    EXPECT_EQ(main->currentMode(), nullptr);
}

TEST(NSRunLoop, AThreadIsKnownByItsObjectNotByAReusableKernelNumber) {
    // Threads that follow each other may get the same kernel thread number; the objects that
    // outlive them still tell them apart, and none of them is the asking thread.
    std::vector<Ref<NSThread>> ended;
    std::vector<Ref<NSRunLoop>> endedLoops;
    for (int i = 0; i < 8; ++i) {
        // Each thread is joined before the next starts, so the vectors need no lock, and a kernel
        // number is free for reuse.
        std::thread([&] {
            ended.push_back(NSThread::currentThread());
            endedLoops.push_back(NSRunLoop::currentRunLoop());
            EXPECT_TRUE(ended.back()->isCurrentThread());
        }).join();
    }
    std::thread([&] {
        for (const auto& thread : ended)
            EXPECT_FALSE(thread->isCurrentThread());
        for (const auto& loop : endedLoops) {
            EXPECT_FALSE(loop->isCurrentRunLoop());
            EXPECT_THROW(loop->runMode_beforeDate(NSDefaultRunLoopMode, nullptr), NSException);
        }
    }).join();
    // A loop whose thread has gone still takes work without harm; it never runs it.
    endedLoops.front()->performBlock([] { ADD_FAILURE() << "ran on a loop whose thread has ended"; });
}

TEST(NSRunLoop, APassRunsItsStagesInOrder) {
    VirtualClock clock(0);
    StageRecorder recorder;
    std::string& stages = recorder.stages;
    Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();

    EXPECT_FALSE(runOnePass()) << "nothing to run: the loop returns at once";
    EXPECT_EQ(stages, "");

    // An interval of 0 makes the timer due at once, although the virtual clock stands still.
    Ref<NSTimer> timer = NSTimer::scheduledTimerWithTimeInterval_repeats_block(0, false, [&](NSTimer*) { stages += 't'; });
    loop->performBlock([&] {
        stages += 'p';
        EXPECT_EQ(NSRunLoop::currentRunLoop()->currentMode(), NSDefaultRunLoopMode);
    });
    EXPECT_TRUE(runOnePass());
    // Entry, before timers, the timer, before sources, the block, before waiting, exit. There is
    // no 'A', because the pass never waits.
    EXPECT_EQ(stages, "ETtSpWX");

    // A perform queued during a pass runs in the next one; a timer firing does not end a run.
    stages.clear();
    loop->performBlock([&] { loop->performBlock([&] { stages += 'q'; }); });
    runOnePass();
    runOnePass();
    // The first pass runs the outer block, which leaves no letter; the block it queued gives the
    // 'q' in the second.
    EXPECT_EQ(stages, "ETSWXETSqWX");
}

TEST(NSRunLoop, ObserversRunByOrderAndOnlyForTheirStagesAndModes) {
    Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();
    std::string calls;
    auto observer = [&](uint32_t activities, bool repeats, NSInteger order, char mark, NSString* mode) {
        Ref<NSRunLoopObserver> o = make<NSRunLoopObserver>(activities, repeats, order,
                                                           [&calls, mark](NSRunLoopObserver*, NSRunLoopActivity) {
                                                               // mark is copied because it is a parameter of the
                                                               // helper, gone once the helper returns; calls lives
                                                               // in the test and is taken by reference.
                                                               calls += mark;
                                                           });
        loop->addObserver_forMode(o, mode);
        return o;
    };
    // Added first but run last: the order value decides, and the time of adding counts only
    // between equals such as 'a' and 'b'.
    Ref<NSRunLoopObserver> late = observer(NSRunLoopBeforeWaiting, true, 2000000, 'z', NSRunLoopCommonModes);
    Ref<NSRunLoopObserver> first = observer(NSRunLoopBeforeWaiting, true, 0, 'a', NSRunLoopCommonModes);
    Ref<NSRunLoopObserver> tie = observer(NSRunLoopBeforeWaiting, true, 0, 'b', NSDefaultRunLoopMode);
    Ref<NSRunLoopObserver> once = observer(NSRunLoopBeforeWaiting, false, -1, '1', NSRunLoopCommonModes);
    Ref<NSRunLoopObserver> exit = observer(NSRunLoopExit, true, 0, 'x', NSRunLoopCommonModes);

    auto runOnce = [&](NSString* mode) {
        // Without a perform the mode would have no input, the pass would not run and no observer
        // would be called.
        loop->performInModes_block(NSArray::arrayWithObject(mode), [] {});
        runOnePass(mode);
    };
    runOnce(NSDefaultRunLoopMode);
    runOnce(UITrackingRunLoopMode);
    loop->removeObserver_forMode(first, NSRunLoopCommonModes);
    runOnce(NSDefaultRunLoopMode);
    // The first pass runs all five. Tracking lacks 'b', which is in the default mode only, and
    // '1', used up by its single call. The third pass is in the default mode again, with 'a'
    // removed.
    EXPECT_EQ(calls, "1abzx" "azx" "bzx");
    EXPECT_FALSE(once->isValid());
    for (const auto& o : {late, first, tie, exit})
        o->invalidate();
}

TEST(NSRunLoop, NestedRunsInAnotherModeLeaveRunningCalloutsAlone) {
    VirtualClock clock(0);
    Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();
    std::string calls;
    int depth = 0;
    Ref<NSRunLoopObserver> endOfPass = make<NSRunLoopObserver>(
        NSRunLoopBeforeWaiting, true, 0, [&](NSRunLoopObserver*, NSRunLoopActivity) {
            calls += "w" + std::to_string(depth);
            if (depth == 0) {
                // A callout spinning a nested loop (a modal screen) is not called again inside it.
                ++depth;
                loop->performInModes_block(NSArray::arrayWithObject(UITrackingRunLoopMode), [&] { calls += "p"; });
                runOnePass(UITrackingRunLoopMode);
                --depth;
            }
        });
    loop->addObserver_forMode(endOfPass, NSRunLoopCommonModes);
    loop->performBlock([&] {
        calls += "outer ";
        Ref<NSTimer> commonTimer = NSTimer::timerWithTimeInterval_repeats_block(0, false, [&](NSTimer*) {
            calls += "t(" + std::string(loop->currentMode()->UTF8String()) + ")";
        });
        loop->addTimer_forMode(commonTimer, NSRunLoopCommonModes);
        loop->performInModes_block(NSArray::arrayWithObject(UITrackingRunLoopMode), [&] { calls += "q"; });
        // A depth of 1 makes the observer log w1 and skip its own nested run during the pass
        // below.
        ++depth;
        runOnePass(UITrackingRunLoopMode);
        --depth;
        EXPECT_EQ(loop->currentMode(), NSDefaultRunLoopMode);
    });
    runOnePass();
    // The block's nested pass fires the common timer in tracking mode, then runs q, then the
    // observer logs w1. Back in the outer pass the observer logs w0 and spins a nested pass of its
    // own, which runs p; no second w1 follows, because the observer is still running.
    EXPECT_EQ(calls, "outer t(UITrackingRunLoopMode)qw1w0p");
    EXPECT_EQ(loop->currentMode(), nullptr);
    endOfPass->invalidate();
}

TEST(NSRunLoop, OtherThreadsWakeAWaitingLoop) {
    Ref<NSRunLoop> main = NSRunLoop::currentRunLoop();
    Ref<NSRunLoopSource> source;
    std::atomic<int> handled = 0;
    source = make<NSRunLoopSource>(0, [&] { ++handled; });
    main->addSource_forMode(source, NSDefaultRunLoopMode);

    // Each run waits without a limit; only the other thread's signal or perform ends it.
    std::thread signaller([&] {
        // The mark comes before the wake-up. In the other order the loop could wake, find nothing
        // signalled and wait again.
        source->signal();
        main->wakeUp();
    });
    EXPECT_TRUE(main->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantFuture()));
    signaller.join();
    EXPECT_EQ(handled, 1);

    std::string performedOn;
    // performBlock ends the wait by itself. The source, still in the mode, gives the loop
    // something to wait on if the block has not arrived when the run starts.
    std::thread performer([&] { main->performBlock([&] { performedOn = NSThread::isMainThread() ? "main" : "other"; }); });
    EXPECT_TRUE(main->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantFuture()));
    performer.join();
    EXPECT_EQ(performedOn, "main");
    source->invalidate();
}

namespace {

// Receives the selector sends, noting a null argument as "nil" and the thread of the latest send.
struct TestRunLoopRecipient : NSObject {
    VORN_DECLARE_CLASS(TestRunLoopRecipient)
public:
    std::vector<std::string> received;
    std::atomic<bool> onMain = false;
    void take(NSString* text) {
        received.push_back(text ? text->UTF8String() : "nil");
        onMain = NSThread::isMainThread();
    }
};
VORN_DEFINE_CLASS(TestRunLoopRecipient, NSObject)

}  // namespace

TEST(NSRunLoop, PerformOnMainThreadWaitsUntilDone) {
    Ref<TestRunLoopRecipient> recipient = make<TestRunLoopRecipient>();
    std::atomic<bool> returned = false;
    std::thread worker([&] {
        performSelectorOnMainThread_withObject_waitUntilDone(recipient, VORN_SELECTOR(TestRunLoopRecipient, take), NS("hi"), true);
        returned = true;
    });
    // Nothing else is queued on this loop, so it waits in poll until the worker's perform arrives.
    Ref<NSRunLoopSource> keepWaiting = make<NSRunLoopSource>(0, [] {});
    // The source is never signalled; it only gives the mode input, without which the run would
    // return false if the worker's perform had not come yet.
    NSRunLoop::currentRunLoop()->addSource_forMode(keepWaiting, NSDefaultRunLoopMode);
    // received is written and read on this thread alone, so the condition needs no lock.
    EXPECT_TRUE(NSRunLoop::currentRunLoop()->runMode_untilCondition_beforeDate(
        NSDefaultRunLoopMode, [&] { return !recipient->received.empty(); }, nullptr));
    keepWaiting->invalidate();
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_TRUE(recipient->onMain);
    EXPECT_EQ(recipient->received, std::vector<std::string>{"hi"});

    // On the target thread itself, waiting sends at once; not waiting queues for the next pass.
    performSelectorOnMainThread_withObject_waitUntilDone(recipient, VORN_SELECTOR(TestRunLoopRecipient, take), nullptr, true);
    performSelectorOnMainThread_withObject_waitUntilDone(recipient, VORN_SELECTOR(TestRunLoopRecipient, take), NS("later"), false);
    // The null send has arrived; "later" is still queued.
    EXPECT_EQ(recipient->received.size(), 2u);
    runOnePass();
    EXPECT_EQ(recipient->received, (std::vector<std::string>{"hi", "nil", "later"}));
}

TEST(NSRunLoop, PerformOnAWorkerThreadRunsThere) {
    Ref<TestRunLoopRecipient> recipient = make<TestRunLoopRecipient>();
    // The worker makes its thread object before the main thread may ask for it.
    std::promise<Ref<NSThread>> workerThreadPromise;
    // A plain bool is enough: the worker's thread both runs the block that sets it and checks the
    // condition.
    bool stop = false;
    std::thread worker([&] {
        workerThreadPromise.set_value(NSThread::currentThread());
        // A worker keeps its loop alive with a source of its own while it waits for work.
        Ref<NSRunLoopSource> keepAlive = make<NSRunLoopSource>(0, [] {});
        NSRunLoop::currentRunLoop()->addSource_forMode(keepAlive, NSDefaultRunLoopMode);
        NSRunLoop::currentRunLoop()->runMode_untilCondition_beforeDate(NSDefaultRunLoopMode, [&] { return stop; },
                                                                       nullptr);
        keepAlive->invalidate();
    });
    Ref<NSThread> workerThread = workerThreadPromise.get_future().get();
    performSelector_onThread_withObject_waitUntilDone(recipient, VORN_SELECTOR(TestRunLoopRecipient, take), workerThread,
                                                      NS("work"), true);
    EXPECT_EQ(recipient->received, std::vector<std::string>{"work"});
    EXPECT_FALSE(recipient->onMain);
    // Handing the block to the worker's loop also ends its wait, after which the condition is
    // checked and holds.
    workerThread->runLoop()->performBlock([&] { stop = true; });
    worker.join();
}

TEST(NSRunLoop, DelayedPerformsRunInALaterPassAndCanBeCancelled) {
    VirtualClock clock(0);
    Ref<TestRunLoopRecipient> recipient = make<TestRunLoopRecipient>();
    Selector take = VORN_SELECTOR(TestRunLoopRecipient, take);
    performSelector_withObject_afterDelay(recipient, take, NS("now"), 0);
    performSelector_withObject_afterDelay(recipient, take, NS("a"), 5);
    performSelector_withObject_afterDelay(recipient, take, NS("b"), 5);
    performSelector_withObject_afterDelay(recipient, take, nullptr, 5);
    EXPECT_TRUE(recipient->received.empty()) << "a delay of 0 never sends during the call";
    // One reference is held here and one for each of the four pending sends.
    EXPECT_EQ(recipient->retainCount(), 5);
    runOnePass();
    EXPECT_EQ(recipient->received, std::vector<std::string>{"now"});

    // Cancelling compares the argument by equality and null with null.
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget_selector_object(
        recipient, take, NSString::stringWithUTF8String("a"));
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget_selector_object(recipient, take, nullptr);
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget_selector_object(
        recipient, Selector("other", [](NSObject*, NSObject*) {}), NS("b"));
    // Of the three sends due now, "a" was matched by an equal string and the null one by null.
    // Cancelling "b" under another selector matched nothing, so it is still made.
    clock.set(5);
    runOnePass();
    EXPECT_EQ(recipient->received, (std::vector<std::string>{"now", "b"}));

    performSelector_withObject_afterDelay(recipient, take, NS("c"), 1);
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget(recipient);
    EXPECT_EQ(recipient->retainCount(), 1) << "cancelling lets go of the target";
    clock.set(10);
    runOnePass();
    EXPECT_EQ(recipient->received.size(), 2u);
}

namespace {

// Cancels its pending sends as it goes, as a view does.
struct TestCancellingRecipient : NSObject {
    VORN_DECLARE_CLASS(TestCancellingRecipient)
public:
    ~TestCancellingRecipient() override { NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget(this); }
};
VORN_DEFINE_CLASS(TestCancellingRecipient, NSObject)

// Made in a thread before the thread's first delayed send, so it is torn down after the thread's
// list of sends, as a process-wide object holding a view outlives the main thread's at exit.
struct TestOutlivingHolder {
    Ref<NSObject> object = make<TestCancellingRecipient>();
};

}  // namespace

TEST(NSRunLoop, AnObjectOutlivingItsThreadsSendsCancelsNothingAndTheThreadsEndLetsGoOfTargets) {
    Ref<TestRunLoopRecipient> recipient = make<TestRunLoopRecipient>();
    std::thread worker([&] {
        // Initialised when control first passes here, ahead of the first send. Thread-local
        // objects are destroyed in reverse order, so the holder is still there when the thread's
        // list of sends goes.
        thread_local TestOutlivingHolder holder;
        Selector take = VORN_SELECTOR(TestRunLoopRecipient, take);
        // The worker never runs its loop, so neither send can be made.
        performSelector_withObject_afterDelay(recipient, take, NS("late"), 60);
        performSelector_withObject_afterDelay(recipient, take, holder.object, 60);
    });
    worker.join();
    EXPECT_EQ(recipient->retainCount(), 1) << "the thread's end lets go of the targets of sends never made";
    EXPECT_TRUE(recipient->received.empty());
}

TEST(NSRunLoop, RunUntilDateStopsAtItsLimit) {
    VirtualClock clock(0);
    Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();
    std::vector<NSTimeInterval> ticks;
    Ref<NSTimer> timer = NSTimer::scheduledTimerWithTimeInterval_repeats_block(
        1, true, [&](NSTimer*) { ticks.push_back(clock.now()); });
    // Stands in for the time that passes while the loop waits: it jumps to whatever comes next.
    Ref<NSRunLoopObserver> passTime = make<NSRunLoopObserver>(
        NSRunLoopBeforeWaiting, true, 0, [&](NSRunLoopObserver*, NSRunLoopActivity) {
            // The next fire dates 1, 2 and 3 are taken as they are; the one at 4 is capped at 3.5,
            // which brings the clock exactly to the limit and ends the run before a fourth tick.
            clock.set(std::min(timer->fireDate()->timeIntervalSinceReferenceDate(), 3.5));
        });
    loop->addObserver_forMode(passTime, NSDefaultRunLoopMode);
    loop->runUntilDate(NSDate::dateWithTimeIntervalSinceReferenceDate(3.5));
    EXPECT_EQ(ticks, (std::vector<NSTimeInterval>{1, 2, 3}));
    EXPECT_DOUBLE_EQ(clock.now(), 3.5);
    passTime->invalidate();
    timer->invalidate();
}

TEST(NSRunLoop, MisuseIsRefused) {
    Ref<NSTimer> timer = NSTimer::timerWithTimeInterval_repeats_block(1, false, [](NSTimer*) {});
    NSRunLoop::currentRunLoop()->addTimer_forMode(timer, NSDefaultRunLoopMode);
    Ref<NSRunLoop> workerLoop;
    std::thread worker([&] { workerLoop = NSRunLoop::currentRunLoop(); });
    worker.join();
    EXPECT_THROW(workerLoop->addTimer_forMode(timer, NSDefaultRunLoopMode), NSException);
    // No pass runs before the source is invalidated, so descriptor 0 is never polled.
    Ref<NSRunLoopDescriptorSource> source = make<NSRunLoopDescriptorSource>(0, NSRunLoopDescriptorReadable,
                                                                            [](NSRunLoopDescriptorSource*, uint32_t) {});
    NSRunLoop::currentRunLoop()->addDescriptorSource_forMode(source, UITrackingRunLoopMode);
    EXPECT_THROW(workerLoop->addDescriptorSource_forMode(source, NSDefaultRunLoopMode), NSException);
    source->invalidate();
    EXPECT_THROW(workerLoop->runMode_beforeDate(NSDefaultRunLoopMode, nullptr), NSException);
    // The common modes stand for a set of modes to add to and cannot be run themselves.
    EXPECT_THROW(runOnePass(NSRunLoopCommonModes), NSException);
    timer->invalidate();

    Ref<NSObject> plain = make<NSObject>();
    // A selector checks the class of its receiver, so a plain NSObject is refused rather than
    // treated as a recipient.
    EXPECT_THROW(VORN_SELECTOR(TestRunLoopRecipient, take).perform(plain, nullptr), NSException);
}
