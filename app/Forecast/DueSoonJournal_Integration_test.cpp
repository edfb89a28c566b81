// The due-soon notifications that reach the system's journal against an outside computation from
// the store's cache: a Python script selects the remaining actions of the fortnight from the start
// of today in Berlin, groups them by the coalesce interval from each group's first, keeps the
// soonest 64 (one in the foreground) and names them; a second reading of the journal's property
// list must say the same, before and after the virtual clock passes midnight.
#include <algorithm>
#include <sstream>

#include "app/Forecast/DueSoonNotifier.h"
#include "app/Forecast/TestSupport/ForecastStoreTest.h"
#include "object-database/VYVDatabase.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSURL.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/UIKit/UIApplicationNotificationNames.h"
#include "platform/UIKit/UILocalNotificationScheduler.h"

namespace forecast_test {
namespace {

constexpr const char* Zone = "Europe/Berlin";
// 23:30 in Berlin on March 10, then 00:30 on March 11.
constexpr NSTimeInterval BeforeMidnight = March10 + 22.5 * Hour;
constexpr NSTimeInterval AfterMidnight = March10 + 23.5 * Hour;

class DueSoonJournal_Integration : public ForecastStoreTest {
protected:
    void SetUp() override {
        ForecastStoreTest::SetUp();
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(NSString::stringWithUTF8String(Zone)).get());
        clock.set(BeforeMidnight);
        setPreference(NS("EnableDueAlerts"), tqm_test::yes());
        setPreference(NS("DueAlertSound"), NS(""));
        application->cancelAllLocalNotifications();
    }
    void TearDown() override {
        notifier = nullptr;
        application->cancelAllLocalNotifications();
        UILocalNotificationScheduler::shared().synchronize();
        ForecastStoreTest::TearDown();
    }

    // A fixed mix of actions from a day back to sixteen days ahead: clusters a few minutes
    // apart, actions of the inbox and of active and on-hold projects, some completed, and a
    // few inbox actions due in the hour either side of half past eleven. No two share a due
    // second.
    void makeActions() {
        TQMProjectInfo* active = project("Active");
        TQMProjectInfo* onHold = project("On hold", {{TQMStatusKey, TQMStatusInactive}});
        uint32_t seed = 20260310;
        auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
        NSTimeInterval due = BeforeMidnight - Day;
        for (int i = 0; i < 240; ++i) {
            const uint32_t roll = next();
            due += 60 * (roll % 3 == 0 ? 1 + next() % 12 : 60 + next() % 180);
            const NSTimeInterval at =
                (i % 40 == 10 ? BeforeMidnight + 60 * (static_cast<double>(next() % 120) - 60) : due) + i;
            const std::string name = "action " + std::to_string(i);
            Ref<NSDate> date = NSDate::dateWithTimeIntervalSinceReferenceDate(at);
            TQMTask* made;
            if (i % 4 == 1)
                made = task(name.c_str(), {{TQMParentKey, active->valueForKey(TQMTaskKey)}, {TQMDateDueKey, date}});
            else if (i % 5 == 2)
                made = task(name.c_str(), {{TQMParentKey, onHold->valueForKey(TQMTaskKey)}, {TQMDateDueKey, date}});
            else
                made = inboxTask(name.c_str(), at);
            if (i % 6 == 3)
                made->setValue_forKey(NSDate::dateWithTimeIntervalSinceReferenceDate(March10), TQMDateCompletedKey);
        }
        ASSERT_TRUE(save());
    }

    std::string oracle(double coalesceSeconds, NSUInteger limit, bool foreground) {
        std::ostringstream command;
        command.precision(17);
        command << "/usr/bin/python3 " VORNIX_SOURCE_DIR "/app/Forecast/TestSupport/due_soon_oracle.py expected '"
                << store->database()->connectedURL()->path()->UTF8String() << "' "
                << NSDate::date()->timeIntervalSinceReferenceDate() << " " << Zone << " " << coalesceSeconds << " "
                << limit << " " << (foreground ? 1 : 0);
        return vorn_test::commandOutput(command.str());
    }
    static std::string journal() {
        EXPECT_TRUE(UILocalNotificationScheduler::shared().synchronize());
        return vorn_test::commandOutput("/usr/bin/python3 " VORNIX_SOURCE_DIR
                                        "/app/Forecast/TestSupport/due_soon_oracle.py journal '" +
                                        std::string(UILocalNotificationScheduler::journalPath()->UTF8String()) + "'");
    }
    static size_t lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

    Ref<DueSoonNotifier> notifier;
};

TEST_F(DueSoonJournal_Integration, TheJournalHoldsTheComputedGroupsBeforeAndAfterMidnight) {
    makeActions();
    notifier = make<DueSoonNotifier>();
    notifier->dataStoreDidOpen();
    const struct {
        const char* name;
        double coalesceSeconds;
        bool limitBites;
    } cases[] = {
        {"short groups: the 64 soonest", 15 * 60, true},
        {"long groups: the window's end", 10 * Hour, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.set(BeforeMidnight);
        NSNotificationCenter::defaultCenter()->postNotificationName_object(UIApplicationSignificantTimeChangeNotification,
                                                                           application);
        setPreference(NS("DueAlertCoalesceInterval"), NSNumber::numberWithDouble(c.coalesceSeconds));

        notifier->scheduleDueTaskNotificationsForApplicationState(UIApplicationStateActive);
        const std::string foreground = journal();
        EXPECT_EQ(foreground, oracle(c.coalesceSeconds, 1, true));
        EXPECT_EQ(lines(foreground), 1u);

        notifier->scheduleDueTaskNotificationsForApplicationState(UIApplicationStateBackground);
        const std::string before = journal();
        EXPECT_EQ(before, oracle(c.coalesceSeconds, DueSoonNotifier::SystemNotificationLimit, false));
        EXPECT_EQ(lines(before) == DueSoonNotifier::SystemNotificationLimit, c.limitBites) << before;

        clock.set(AfterMidnight);
        NSNotificationCenter::defaultCenter()->postNotificationName_object(UIApplicationSignificantTimeChangeNotification,
                                                                           application);
        notifier->scheduleDueTaskNotificationsForApplicationState(UIApplicationStateBackground);
        const std::string after = journal();
        EXPECT_EQ(after, oracle(c.coalesceSeconds, DueSoonNotifier::SystemNotificationLimit, false));
        EXPECT_NE(after, before) << "midnight moved the window and the past";
    }
}

}  // namespace
}  // namespace forecast_test
