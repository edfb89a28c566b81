/*
 * Checks timers on the current thread's run loop against a virtual clock, so no test waits for
 * real time. The clock is made before the timers, because a timer's first date is read from it;
 * the tests then move the clock and pump the loop to see what fires. The loop outlives a test, so
 * timers still valid at the end are invalidated there.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/VirtualClock.h"

namespace {

// Runs one pass of the current loop without waiting.
void pumpTimers(NSString* mode = NSDefaultRunLoopMode) {
    NSRunLoop::currentRunLoop()->runMode_beforeDate(mode, NSDate::distantPast());
}

struct TestTimerTarget : NSObject {
    VORN_DECLARE_CLASS(TestTimerTarget)
public:
    int count = 0;
    void tick(NSTimer*) { ++count; }
};
VORN_DEFINE_CLASS(TestTimerTarget, NSObject)

}  // namespace

TEST(NSTimer, OneShotFiresOnceWhenItsDateHasCome) {
    VirtualClock clock(1000);
    int fired = 0;
    Ref<NSTimer> timer = NSTimer::scheduledTimerWithTimeInterval_repeats_block(5, false, [&](NSTimer* t) {
        EXPECT_FALSE(t->isValid());
        ++fired;
    });
    EXPECT_DOUBLE_EQ(timer->fireDate()->timeIntervalSinceReferenceDate(), 1005);
    EXPECT_EQ(timer->timeInterval(), 0);
    // At 1004.999 the date 1005 is still ahead; a date equal to now counts as due. The pass 100
    // seconds later shows that there is no second firing.
    clock.advance(4.999);
    pumpTimers();
    EXPECT_EQ(fired, 0);
    clock.advance(0.001);
    pumpTimers();
    clock.advance(100);
    pumpTimers();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isValid());
}

TEST(NSTimer, RepeatingKeepsItsRhythmAndSkipsMissedFirings) {
    VirtualClock clock(0);
    std::vector<NSTimeInterval> firedAt;
    Ref<NSTimer> timer = NSTimer::scheduledTimerWithTimeInterval_repeats_block(
        10, true, [&](NSTimer*) { firedAt.push_back(clock.now()); });
    // At 9 nothing is due and the date stays 10. At 75 the date is 30, so 40 to 70 are passed over
    // and the next is 80. Five passes give four firings.
    struct Step {
        NSTimeInterval now;
        NSTimeInterval nextFire;
    };
    // A late pass fires once and moves to the next date of the schedule, not to now + interval.
    for (const Step& step : {Step{9, 10}, Step{10, 20}, Step{23, 30}, Step{75, 80}, Step{80, 90}}) {
        clock.set(step.now);
        pumpTimers();
        EXPECT_DOUBLE_EQ(timer->fireDate()->timeIntervalSinceReferenceDate(), step.nextFire) << step.now;
    }
    EXPECT_EQ(firedAt, (std::vector<NSTimeInterval>{10, 23, 75, 80}));
    timer->invalidate();
    clock.set(200);
    pumpTimers();
    EXPECT_EQ(firedAt.size(), 4u);
}

TEST(NSTimer, DueTimersFireInDateOrderAndFollowANewFireDate) {
    VirtualClock clock(0);
    std::vector<int> order;
    // Added out of date order, so the expected 1, 3 shows sorting by date and not by order of
    // adding.
    Ref<NSTimer> late = NSTimer::scheduledTimerWithTimeInterval_repeats_block(3, false, [&](NSTimer*) { order.push_back(3); });
    Ref<NSTimer> early = NSTimer::scheduledTimerWithTimeInterval_repeats_block(1, false, [&](NSTimer*) { order.push_back(1); });
    Ref<NSTimer> moved = NSTimer::scheduledTimerWithTimeInterval_repeats_block(2, false, [&](NSTimer*) { order.push_back(2); });
    moved->setFireDate(NSDate::dateWithTimeIntervalSinceReferenceDate(50));
    clock.set(10);
    pumpTimers();
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    clock.set(50);
    pumpTimers();
    EXPECT_EQ(order, (std::vector<int>{1, 3, 2}));
}

TEST(NSTimer, TargetIsHeldUntilInvalidated) {
    VirtualClock clock(0);
    Ref<TestTimerTarget> counter = make<TestTimerTarget>();
    Ref<NSTimer> timer = NSTimer::scheduledTimerWithTimeInterval_target_selector_userInfo_repeats(
        1, counter, VORN_SELECTOR(TestTimerTarget, tick), NS("info"), true);
    // One reference is the local variable's, the other is held by the timer's block.
    EXPECT_EQ(counter->retainCount(), 2);
    EXPECT_TRUE(timer->userInfo()->isEqual(NS("info")));
    // Due at 1, the timer ticks once at 3.5 and moves to 4; fire() adds the second tick although
    // that date is still ahead.
    clock.set(3.5);
    pumpTimers();
    timer->fire();
    EXPECT_EQ(counter->count, 2);
    EXPECT_TRUE(timer->isValid());
    timer->invalidate();
    // The count falls while the timer object still exists, because invalidate() destroys the block
    // at once.
    EXPECT_EQ(counter->retainCount(), 1);
}

TEST(NSTimer, FiresOnlyInItsModes) {
    VirtualClock clock(0);
    std::vector<std::string> fired;
    auto add = [&](const char* name, NSString* mode) {
        // The name is captured by value: it is a parameter of add, gone before the block runs.
        Ref<NSTimer> timer = NSTimer::timerWithTimeInterval_repeats_block(1, false, [&fired, name](NSTimer*) {
            fired.push_back(name);
        });
        NSRunLoop::currentRunLoop()->addTimer_forMode(timer, mode);
        return timer;
    };
    Ref<NSTimer> defaultOnly = add("default", NSDefaultRunLoopMode);
    Ref<NSTimer> tracking = add("tracking", UITrackingRunLoopMode);
    Ref<NSTimer> common = add("common", NSRunLoopCommonModes);
    Ref<NSTimer> custom = add("custom", NS("CustomMode"));
    clock.set(5);
    pumpTimers(UITrackingRunLoopMode);
    // Both were due at 1, so the expected order is the one they were added in.
    EXPECT_EQ(fired, (std::vector<std::string>{"tracking", "common"}));
    // The common timer has already fired its one time, so this pass adds just the default one.
    pumpTimers(NSDefaultRunLoopMode);
    EXPECT_EQ(fired, (std::vector<std::string>{"tracking", "common", "default"}));
    EXPECT_TRUE(custom->isValid());
    // Its block refers to the local vector, so it must be dropped before the vector goes.
    custom->invalidate();
}
