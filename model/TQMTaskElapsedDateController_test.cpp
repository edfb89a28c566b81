#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "model/TQMTaskElapsedDateController.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/Foundation/VirtualClock.h"
#include "platform/UIKit/UIApplicationNotificationNames.h"

using namespace tqm_test;

namespace {

constexpr double kStart = 1000000;
constexpr double kDay = 86400;
constexpr double kDueSoonInterval = 2 * kDay;

class Announcements : public NSObject {
public:
    std::vector<Keys> posted;
    void record(NSNotification* notification) {
        auto* tasks = cast<NSArray>(notification->userInfo()->objectForKey(NS("tasks")));
        posted.push_back(keysOf(tasks));
    }
};

class TQMTaskElapsedDateControllerTest : public TQMStoreTest {
protected:
    void TearDown() override {
        if (caches)
            caches->removeTaskElapsedDateObserver(announcements);
        TQMStoreTest::TearDown();
    }

    TQMTask* inboxAction(const char* key, std::initializer_list<std::pair<NSString*, id>> values) {
        TQMTask* made = task(key, {{TQMInInboxKey, yes()}});
        for (const auto& [name, value] : values)
            made->setValue_forKey(value, name);
        return made;
    }
    static Ref<NSDate> at(double seconds) { return NSDate::dateWithTimeIntervalSinceReferenceDate(kStart + seconds); }
    void observe() {
        caches->addTaskElapsedDateObserver_selector(announcements,
                                                    [this](NSNotification* notification) { announcements->record(notification); });
    }
    // Moves the clock to the controller's timer and runs one pass of the main loop.
    double fireNext(TQMTaskElapsedDateController* controller) {
        NSTimer* timer = controller->timer();
        EXPECT_TRUE(timer);
        if (!timer)
            return 0;
        double fire = timer->fireDate()->timeIntervalSinceReferenceDate();
        clock.set(fire);
        runPass();
        return fire - kStart;
    }
    static void runPass() {
        NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::dateWithTimeIntervalSinceReferenceDate(0));
    }

    VirtualClock clock{kStart};
    Ref<Announcements> announcements = make<Announcements>();
};

TEST_F(TQMTaskElapsedDateControllerTest, AStartDateThatPassedMeanwhileIsProcessedAtStart) {
    // Saved before the start date, opened after it.
    clock.set(kStart - 120);
    inboxAction("waiting", {{TQMDateToStartKey, at(-60)}});
    inboxAction("later", {{TQMDateToStartKey, at(kDay)}});
    ASSERT_TRUE(save());
    clock.set(kStart);
    observe();
    caches->startTaskElapsedDateControllers();
    EXPECT_EQ(announcements->posted, (std::vector<Keys>{{"waiting"}}));
    // The end of the event saves the change; the other action lies beyond the window, so the
    // timer moves the window in two hours.
    runPass();
    EXPECT_EQ(fireNext(caches->taskElapsedStartDateController()), 7200);
}

TEST_F(TQMTaskElapsedDateControllerTest, DueSoonFiresWhenTheIntervalReachesTheDueDate) {
    inboxAction("a", {{TQMDateDueKey, at(3 * kDay)}});
    inboxAction("b", {{TQMDateDueKey, at(3 * kDay)}});
    ASSERT_TRUE(save());
    observe();
    TQMTaskElapsedDateController* dueSoon = caches->taskElapsedDueSoonDateController();
    EXPECT_EQ(dueSoon->limitDateOffset(), kDueSoonInterval);
    std::vector<double> fired;
    while (announcements->posted.empty() && fired.size() < 20)
        fired.push_back(fireNext(dueSoon));
    // The window moves every two hours until the due date enters it, exactly as the flag is due
    // to flip: the timer then waits its shortest interval, one second.
    ASSERT_FALSE(fired.empty());
    EXPECT_EQ(fired.back(), kDay + 1);
    EXPECT_EQ(fired.front(), 7200);
    // Both actions flip in one firing and are announced together.
    EXPECT_EQ(announcements->posted, (std::vector<Keys>{{"a", "b"}}));
}

TEST_F(TQMTaskElapsedDateControllerTest, ClockChangesAndDisabledTimers) {
    inboxAction("due", {{TQMDateDueKey, at(600)}});
    ASSERT_TRUE(save());
    observe();
    TQMTaskElapsedDateController* overdue = caches->taskElapsedOverdueDateController();
    EXPECT_EQ(overdue->timer()->fireDate()->timeIntervalSinceReferenceDate(), kStart + 600);

    // The device slept past the due date: becoming active resets the timer, which fires a second later.
    clock.set(kStart + 5000);
    NSNotificationCenter::defaultCenter()->postNotificationName_object(UIApplicationDidBecomeActiveNotification, nullptr);
    EXPECT_EQ(overdue->timer()->fireDate()->timeIntervalSinceReferenceDate(), kStart + 5001);

    // A firing while timers are disabled is skipped, and caught up by processing on request.
    TQMTaskElapsedDateController::setTimersDisabled(true);
    fireNext(overdue);
    TQMTaskElapsedDateController::setTimersDisabled(false);
    EXPECT_TRUE(announcements->posted.empty());
    // The action has been due soon since it was saved: only its overdue flag flips now.
    caches->processElapsedDateTimers();
    EXPECT_EQ(announcements->posted, (std::vector<Keys>{{"due"}}));
}

TEST_F(TQMTaskElapsedDateControllerTest, ClosingTheStoreUnschedulesThePendingTimer) {
    inboxAction("due", {{TQMDateDueKey, at(600)}});
    ASSERT_TRUE(save());
    Ref<NSDate> fire = caches->taskElapsedOverdueDateController()->timer()->fireDate();
    closeStore();
    clock.set(fire->timeIntervalSinceReferenceDate() + 10);
    runPass();
}

TEST_F(TQMTaskElapsedDateControllerTest, TimersCanBeDisabledFromAWorker) {
    inboxAction("due", {{TQMDateDueKey, at(600)}});
    ASSERT_TRUE(save());
    TQMTaskElapsedDateController* overdue = caches->taskElapsedOverdueDateController();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i)
            TQMTaskElapsedDateController::setTimersDisabled(i % 2 == 0);
        TQMTaskElapsedDateController::setTimersDisabled(false);
        done = true;
    });
    while (!done) {
        overdue->resetTimer();
        runPass();
    }
    worker.join();
    EXPECT_FALSE(TQMTaskElapsedDateController::timersDisabled());
}

// A worker that opens a database makes the controllers while the timers are disabled, and the
// main thread resets their timers once it is done: the worker never waits for the main thread,
// which may be busy or waiting for the worker itself.
TEST_F(TQMTaskElapsedDateControllerTest, AWorkerMakesTheControllersWithoutWaitingForTheMainThread) {
    inboxAction("due", {{TQMDateDueKey, at(600)}});
    ASSERT_TRUE(save());
    struct Disabled {
        Disabled() { TQMTaskElapsedDateController::setTimersDisabled(true); }
        ~Disabled() { TQMTaskElapsedDateController::setTimersDisabled(false); }
    };
    {
        Disabled whileTheWorkerWorks;
        std::atomic<bool> made{false};
        std::thread worker([&] {
            caches->startTaskElapsedDateControllers();
            made = true;
        });
        // The main loop does not turn meanwhile.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!made && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(made) << "the worker waited for the main thread";
        while (!made)
            runPass();
        worker.join();
    }
    caches->resetTaskElapsedDateTimers();
    TQMTaskElapsedDateController* overdue = caches->taskElapsedOverdueDateController();
    ASSERT_TRUE(overdue->timer());
    EXPECT_EQ(overdue->timer()->fireDate()->timeIntervalSinceReferenceDate(), kStart + 600);
}

}  // namespace
