// The application's services at the rate the application uses them.
//
// RescheduleNotifications: what the due-soon notifications do after each save, cancelling every
// scheduled notification and scheduling 64 again with the system, its journal written, beside
// writing the same 64 entries with the property-list serializer in one atomic write.
//
// DispatchRoundTrip: 100,000 blocks sent to the global queue, each answering on the main queue,
// beside a plain pool of threads on a mutex and a condition variable that posts each answer to
// the main run loop.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "platform/Foundation/Dispatch.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UILocalNotificationScheduler.h"

namespace {

constexpr int Notifications = 64;
constexpr int Blocks = 100000;

std::vector<Ref<UILocalNotification>> dueSoonNotifications() {
    std::vector<Ref<UILocalNotification>> all;
    for (int i = 0; i < Notifications; ++i) {
        auto notification = make<UILocalNotification>();
        notification->setFireDate(NSDate::dateWithTimeIntervalSinceNow(600 + i * 900.0).get());
        notification->setAlertBody(NSString::stringWithFormat(NS("Due: Action number %d (and %u more)"), i, 2u).get());
        notification->setSoundName(NS("DueAlert.caf"));
        notification->setUserInfo(NSDictionary::dictionaryWithPairs(
                                      {{NS("DueSoonTaskNotificationKey"),
                                        NSString::stringWithFormat(NS("vornix:///task/a%08d"), i)}})
                                      .get());
        all.push_back(notification);
    }
    return all;
}

void RescheduleNotifications(benchmark::State& state) {
    vorn_test::TemporaryFolder home("app-services-bench");
    setenv("VORNIX_HOME", home.root().c_str(), 1);
    UILocalNotificationScheduler::shared().reload();
    auto application = make<UIApplication>();
    std::vector<Ref<UILocalNotification>> notifications = dueSoonNotifications();
    auto entries = NSMutableArray::array();
    for (const auto& notification : notifications)
        entries->addObject(notification->propertyList().get());
    Ref<NSString> baselinePath = NSString::stringWithUTF8String(home.path("baseline.plist"));

    vorn_bench::compareInterleaved(
        state,
        [&] {
            application->cancelAllLocalNotifications();
            for (const auto& notification : notifications)
                application->scheduleLocalNotification(notification.get());
            if (!UILocalNotificationScheduler::shared().synchronize())
                state.SkipWithError("the journal was not written");
        },
        [&] {
            auto journal = NSDictionary::dictionaryWithPairs({{NS("scheduled"), entries}});
            Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList_format_options_error(
                journal.get(), NSPropertyListXMLFormat_v1_0, 0, nullptr);
            if (!data || !data->writeToFile_options_error(baselinePath.get(), NSDataWritingAtomic, nullptr))
                state.SkipWithError("the baseline was not written");
        });
    UILocalNotificationScheduler::shared().reload();
}

// The baseline's pool: as many threads as the global queue may start.
class PlainPool {
public:
    PlainPool() {
        for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
            std::thread([this] { work(); }).detach();
    }
    void post(std::function<void()> job) {
        {
            std::lock_guard guard(_lock);
            _jobs.push_back(std::move(job));
        }
        _ready.notify_one();
    }

private:
    void work() {
        std::unique_lock guard(_lock);
        for (;;) {
            _ready.wait(guard, [this] { return !_jobs.empty(); });
            std::function<void()> job = std::move(_jobs.front());
            _jobs.pop_front();
            guard.unlock();
            job();
            guard.lock();
        }
    }
    std::mutex _lock;
    std::condition_variable _ready;
    std::deque<std::function<void()>> _jobs;
};

// Runs the main loop until every answer has come. A distant timer keeps the loop waiting for
// the workers' answers, where a loop with nothing of its own to run would return at once.
void runMainLoopUntil(const int& answered) {
    Ref<NSTimer> keepWaiting = NSTimer::scheduledTimerWithTimeInterval_repeats_block(3600, false, [](NSTimer*) {});
    while (answered != Blocks)
        NSRunLoop::currentRunLoop()->runMode_untilCondition_beforeDate(
            NSDefaultRunLoopMode, [&] { return answered == Blocks; }, nullptr);
    keepWaiting->invalidate();
}

void DispatchRoundTrip(benchmark::State& state) {
    static PlainPool* const pool = new PlainPool();
    Ref<NSRunLoop> main = NSRunLoop::mainRunLoop();
    vorn_bench::compareInterleaved(
        state,
        [&] {
            int answered = 0;
            for (int i = 0; i < Blocks; ++i)
                dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                               [&answered] { dispatch_async(dispatch_get_main_queue(), [&answered] { ++answered; }); });
            runMainLoopUntil(answered);
        },
        [&] {
            int answered = 0;
            for (int i = 0; i < Blocks; ++i)
                pool->post([&answered, main] { main->performBlock([&answered] { ++answered; }); });
            runMainLoopUntil(answered);
        });
}

BENCHMARK(RescheduleNotifications)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);
BENCHMARK(DispatchRoundTrip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {
        {"cancel and schedule 64 notifications, journal written", "RescheduleNotifications", "",
         "the same 64 entries serialized and written atomically", 1.5},
        {"100,000 blocks to the global queue, each answering on the main queue", "DispatchRoundTrip", "",
         "a mutex and condition variable pool posting to the run loop", 1.5},
    });
}
