// Python as the independent oracle: zoneinfo says when a notification fires (an absolute moment,
// or a time on the wall clock read on the device's clock, across changes of daylight-saving
// time), and plistlib reads the journal the system keeps.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/Foundation/VirtualClock.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UILocalNotificationScheduler.h"

namespace {

// Reads "FIRE ZONE DEVICE" lines (seconds since 2001 UTC; the notification's zone or "-"; the
// device's zone) and prints the moment each fires, in seconds since 2001. A wall-clock time
// that occurs twice on the device fires at its second occurrence; one that a change skips is
// read with the offset before the change.
const char* const FireTimeScript = R"PY(
import sys
from datetime import datetime, timedelta, timezone
from zoneinfo import ZoneInfo
EPOCH = datetime(2001, 1, 1, tzinfo=timezone.utc)
for line in open(sys.argv[1]):
    fire, zone, device = line.split()
    moment = EPOCH + timedelta(seconds=int(fire))
    if zone == '-':
        print(int(fire)); continue
    wall = moment.astimezone(ZoneInfo(zone)).replace(tzinfo=None)
    here = ZoneInfo(device)
    first, second = wall.replace(tzinfo=here, fold=0), wall.replace(tzinfo=here, fold=1)
    skipped = first.astimezone(timezone.utc).astimezone(here).replace(tzinfo=None) != wall
    chosen = first if skipped else second
    print(int((chosen - EPOCH).total_seconds()))
)PY";

const char* const JournalScript = R"PY(
import plistlib, sys
journal = plistlib.load(open(sys.argv[1], 'rb'))
print('badge', journal['applicationIconBadgeNumber'])
for kind in ('scheduled', 'waiting'):
    for n in journal[kind]:
        print(kind, n['alertBody'], n['fireDate'].isoformat(), n.get('timeZone', '-'), n.get('userInfo', {}).get('task', '-'))
)PY";

constexpr NSTimeInterval Epoch1970 = 978307200;

// Seconds since 2001 of a UTC time.
NSTimeInterval utc(int year, int month, int day, int hour, int minute) {
    struct tm parts = {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    return static_cast<NSTimeInterval>(timegm(&parts)) - Epoch1970;
}

struct Case {
    NSTimeInterval fire;
    const char* zone;
    const char* device;
};

class LocalNotification_Integration : public testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override {
        clear();
        NSTimeZone::setDefaultTimeZone(_zone.get());
    }
    static void clear() {
        NSFileManager::defaultManager()->removeItemAtPath_error(UILocalNotificationScheduler::journalPath().get(), nullptr);
        UILocalNotificationScheduler::shared().reload();
        NSFileManager::defaultManager()->removeItemAtPath_error(UILocalNotificationScheduler::journalPath().get(), nullptr);
        UILocalNotificationScheduler::shared().reload();
    }
    vorn_test::TemporaryFolder _folder{"notification-oracle"};
    Ref<NSTimeZone> _zone = NSTimeZone::defaultTimeZone();
};

}  // namespace

TEST_F(LocalNotification_Integration, FiresWhenZoneinfoSays) {
    const Case cases[] = {
        // Absolute moments, whatever the device's zone.
        {utc(2026, 3, 8, 7, 30), nullptr, "America/New_York"},
        {utc(2026, 10, 25, 0, 30), nullptr, "Europe/Berlin"},
        // A wall-clock time in the zone it was made in, read on a device elsewhere.
        {utc(2026, 7, 1, 7, 0), "Europe/Berlin", "America/New_York"},
        {utc(2026, 1, 15, 23, 0), "Asia/Tokyo", "Australia/Adelaide"},
        {utc(2026, 6, 30, 22, 15), "Asia/Kolkata", "Asia/Kathmandu"},
        // 02:30 on the day New York skips from 02:00 to 03:00, and on the day it repeats 01:00-02:00.
        {utc(2026, 3, 8, 7, 30), "UTC", "America/New_York"},
        {utc(2026, 3, 8, 2, 30), "UTC", "America/New_York"},
        {utc(2026, 11, 1, 1, 30), "UTC", "America/New_York"},
        {utc(2026, 11, 1, 5, 30), "America/New_York", "America/New_York"},
        {utc(2026, 11, 1, 6, 30), "America/New_York", "America/New_York"},
        // Berlin's changes, as a time made in London.
        {utc(2026, 3, 29, 1, 30), "Europe/London", "Europe/Berlin"},
        {utc(2026, 10, 25, 2, 30), "Europe/London", "Europe/Berlin"},
        {utc(2026, 10, 25, 0, 30), "Europe/Berlin", "Europe/Berlin"},
        {utc(2026, 10, 25, 1, 30), "Europe/Berlin", "Europe/Berlin"},
        // Across the date line and a southern change.
        {utc(2026, 4, 4, 15, 30), "Pacific/Auckland", "Pacific/Honolulu"},
        {utc(2026, 4, 4, 13, 30), "UTC", "Pacific/Auckland"},
    };
    std::ofstream input(_folder.path("cases.txt"));
    for (const auto& c : cases)
        input << static_cast<long long>(c.fire) << ' ' << (c.zone ? c.zone : "-") << ' ' << c.device << '\n';
    input.close();
    std::ofstream(_folder.path("fire.py")) << FireTimeScript;
    std::istringstream answers(vorn_test::commandOutput("python3 " + _folder.path("fire.py") + " " + _folder.path("cases.txt")));

    for (const auto& c : cases) {
        long long expected = 0;
        ASSERT_TRUE(answers >> expected);
        const std::string label = std::to_string(static_cast<long long>(c.fire)) + " " + (c.zone ? c.zone : "-") + " on " + c.device;
        // The scheduler delivers it at that moment of the device's clock and not a second before.
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(NSString::stringWithUTF8String(c.device).get()).get());
        VirtualClock clock(static_cast<NSTimeInterval>(expected) - 1);
        auto notification = make<UILocalNotification>();
        notification->setFireDate(NSDate::dateWithTimeIntervalSinceReferenceDate(c.fire).get());
        if (c.zone)
            notification->setTimeZone(NSTimeZone::timeZoneWithName(NSString::stringWithUTF8String(c.zone).get()).get());
        notification->setAlertBody(NSString::stringWithUTF8String(label).get());
        UILocalNotificationScheduler& scheduler = UILocalNotificationScheduler::shared();
        scheduler.schedule(notification.get());
        scheduler.fireDueNotifications(nullptr);
        EXPECT_EQ(scheduler.waiting()->count(), 0u) << label << " fired early";
        clock.advance(1);
        scheduler.fireDueNotifications(nullptr);
        EXPECT_EQ(scheduler.waiting()->count(), 1u) << label << " did not fire at " << expected;
        scheduler.cancelAll();
        scheduler.takeWaitingAtIndex(0);
    }
}

TEST_F(LocalNotification_Integration, PlistlibReadsTheJournal) {
    VirtualClock clock(utc(2026, 3, 10, 12, 0));
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(NS("UTC")).get());
    auto application = make<UIApplication>();
    auto floating = make<UILocalNotification>();
    floating->setFireDate(NSDate::dateWithTimeIntervalSinceReferenceDate(utc(2026, 3, 11, 9, 0)).get());
    floating->setTimeZone(NSTimeZone::timeZoneWithName(NS("Europe/Berlin")).get());
    floating->setAlertBody(NS("Due: Call Ann"));
    floating->setUserInfo(NSDictionary::dictionaryWithPairs({{NS("task"), NS("vornix:///task/a1")}}).get());
    application->scheduleLocalNotification(floating.get());
    auto now = make<UILocalNotification>();
    now->setFireDate(NSDate::dateWithTimeIntervalSinceReferenceDate(utc(2026, 3, 10, 11, 0)).get());
    now->setAlertBody(NS("Due: Buy milk"));
    now->setApplicationIconBadgeNumber(5);
    application->presentLocalNotificationNow(now.get());
    ASSERT_TRUE(UILocalNotificationScheduler::shared().synchronize());

    std::ofstream(_folder.path("journal.py")) << JournalScript;
    EXPECT_EQ(vorn_test::commandOutput("python3 " + _folder.path("journal.py") + " " +
                                       UILocalNotificationScheduler::journalPath()->UTF8String()),
              "badge 5\n"
              "scheduled Due: Call Ann 2026-03-11T09:00:00 Europe/Berlin vornix:///task/a1\n"
              "waiting Due: Buy milk 2026-03-10T11:00:00 - -\n");
}
