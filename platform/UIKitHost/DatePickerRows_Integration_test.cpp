#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/UIKit/UIDatePicker.h"

namespace {

// What Python's datetime and zoneinfo make of the wall times, one line each: the seconds since
// 2001 of day + offset at HH:MM in Berlin, and the day's title.
std::string pythonRows(const std::string& cases) {
    const std::string script =
        "import datetime, sys, zoneinfo\n"
        "z = zoneinfo.ZoneInfo('Europe/Berlin')\n"
        "ref = datetime.datetime(2001, 1, 1, tzinfo=datetime.timezone.utc)\n"
        "for line in sys.stdin:\n"
        "    days, hour, minute = map(int, line.split())\n"
        "    d = datetime.date(2026, 3, 27) + datetime.timedelta(days=days)\n"
        "    t = datetime.datetime(d.year, d.month, d.day, hour, minute, tzinfo=z)\n"
        "    print(int((t - ref).total_seconds()), d.strftime('%a %b ') + str(d.day))\n";
    return vorn_test::commandOutput("printf '" + cases + "' | /usr/bin/python3 -c \"" + script + "\"");
}

// Around the change to summer time in Berlin (2026-03-29, 02:00 becomes 03:00), choosing a day,
// hour and minute on the wheels gives the moment Python gives for that wall time, the gap's
// hour included, and the day wheel's titles name the same days.
TEST(DatePickerRows_Integration, WallTimesAcrossADaylightSavingChangeMatchPythonsZoneInfo) {
    auto picker = make<UIDatePicker>();
    picker->setLocale(NSLocale::localeWithLocaleIdentifier(NS("en_US")).get());
    picker->setTimeZone(NSTimeZone::timeZoneWithName(NS("Europe/Berlin")).get());
    picker->setMinuteInterval(15);
    // 2026-03-27 10:30 CET.
    const NSTimeInterval start = 796296600;
    picker->setMinimumDate(NSDate::dateWithTimeIntervalSinceReferenceDate(start - 86400).get());
    picker->setDate(NSDate::dateWithTimeIntervalSinceReferenceDate(start).get());
    const struct {
        int days, hour, minute;
    } cases[] = {{0, 10, 30}, {1, 23, 45}, {2, 1, 45}, {2, 2, 30}, {2, 3, 0}, {2, 12, 0}, {3, 0, 15}, {9, 18, 0}};
    std::string input;
    for (const auto& c : cases)
        input += std::to_string(c.days) + " " + std::to_string(c.hour) + " " + std::to_string(c.minute) + "\\n";
    std::istringstream expected(pythonRows(input));
    UIPickerView* wheels = picker->pickerView();
    for (const auto& c : cases) {
        long long seconds = 0;
        std::string title;
        expected >> seconds;
        std::getline(expected, title);
        title.erase(0, 1);
        // The day wheel starts at the minimum's day, the 26th.
        const NSInteger dayRow = c.days + 1;
        EXPECT_EQ(wheels->delegate->pickerView_titleForRow_forComponent(wheels, dayRow, 0)->UTF8String(), title);
        wheels->selectRow_inComponent_animated(dayRow, 0, false);
        wheels->selectRow_inComponent_animated(c.hour, 1, false);
        wheels->selectRow_inComponent_animated(c.minute / 15, 2, false);
        picker->pickerView_didSelectRow_inComponent(wheels, c.minute / 15, 2);
        EXPECT_EQ(static_cast<long long>(picker->date()->timeIntervalSinceReferenceDate()), seconds)
            << "day +" << c.days << " " << c.hour << ":" << c.minute;
    }
}

}  // namespace
