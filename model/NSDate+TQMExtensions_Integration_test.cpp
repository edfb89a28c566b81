// Python's zoneinfo as an independent reckoner of the start of a day and of a week in zones whose
// clocks change at or around midnight, a skipped and a repeated midnight among them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "calendar/TestSupport/CalendarTestSupport.h"
#include "foundation/TestSupport/DateTestSupport.h"
#include "foundation/TestSupport/PythonOracle.h"
#include "model/NSDate+TQMExtensions.h"

namespace {

// Each line: zone, seconds since 1970, weekday that starts weeks (1 Sunday ... 7 Saturday).
// Answers: the starts of the day and of the week as seconds since 1970. A midnight the clocks
// skip starts the day at the first moment after the gap; a repeated midnight at its first
// occurrence.
const char* const startsScript = R"PY(
import sys
from datetime import datetime, timedelta, timezone
from zoneinfo import ZoneInfo

# fold=0 reads a repeated midnight as its first occurrence, and a skipped one with the offset
# before the gap, which lands where the gap ends.
def first_moment(day, zone):
    return datetime(day.year, day.month, day.day, tzinfo=zone, fold=0).astimezone(timezone.utc)

for line in sys.stdin:
    name, seconds, first = line.split()
    zone = ZoneInfo(name)
    local = datetime.fromtimestamp(int(seconds), zone)
    day = local.date()
    weekday = day.isoweekday() % 7 + 1
    first = int(first)
    back = weekday - first if weekday >= first else weekday - first + 7
    week = day - timedelta(days=back)
    print(int(first_moment(day, zone).timestamp()), int(first_moment(week, zone).timestamp()))
)PY";

struct Transition {
    const char* zone;
    int year, month, day;
};

TEST(DateHelpers_Integration, StartsOfDaysAndWeeksAgreeWithZoneinfoAcrossClockChanges) {
    vorn_test::ScopedCurrentLocale locale("en_US");
    const Transition transitions[] = {
        {"America/Sao_Paulo", 2018, 11, 4},   // midnight skipped
        {"America/Sao_Paulo", 2019, 2, 17},   // the hour before midnight repeated
        {"America/Havana", 2019, 3, 10},      // midnight skipped
        {"America/Havana", 2019, 11, 3},      // midnight repeated
        {"Asia/Beirut", 2019, 3, 31},         // midnight skipped
        {"America/New_York", 2019, 3, 10},
        {"America/New_York", 2019, 11, 3},
        {"Australia/Lord_Howe", 2019, 4, 7},  // half an hour back
        {"Europe/London", 2019, 10, 27},
    };
    std::vector<std::string> lines;
    std::vector<std::pair<long long, long long>> ours;
    for (const Transition& transition : transitions) {
        vorn_test::ScopedDefaultTimeZone zone(transition.zone);
        double from = vorn_test::utcDate(transition.year, transition.month, transition.day)->timeIntervalSince1970() -
                      2 * 86400.0;
        // Every 97 minutes over five days, so each hour of the day is met at some point.
        for (double seconds = from; seconds < from + 5 * 86400.0; seconds += 97 * 60.0) {
            Ref<NSDate> moment = NSDate::dateWithTimeIntervalSince1970(seconds);
            for (int weekday : {1, 2, 7}) {
                char line[96];
                std::snprintf(line, sizeof line, "%s %lld %d", transition.zone, static_cast<long long>(seconds),
                              weekday);
                lines.push_back(line);
                ours.push_back({static_cast<long long>(beginningOfDay(moment)->timeIntervalSince1970()),
                                static_cast<long long>(
                                    beginningOfWeekStartingOnWeekday(moment, weekday)->timeIntervalSince1970())});
            }
        }
    }
    int status = -1;
    std::vector<std::string> answers = vorn_test::runPython(startsScript, lines, &status);
    ASSERT_EQ(status, 0) << "python3 with zoneinfo must run";
    ASSERT_EQ(answers.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string mine = std::to_string(ours[i].first) + " " + std::to_string(ours[i].second);
        EXPECT_EQ(mine, answers[i]) << lines[i];
    }
}

}  // namespace
