// Next dates of repetition rules and steps of review intervals, against Python's dateutil: rrule
// for the rules the model supports, relativedelta for interval steps that start again from the
// start each time (31 January plus one month).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar/TestSupport/CalendarTestSupport.h"
#include "foundation/TestSupport/PythonOracle.h"
#include "model/TQMRepetitionInterval.h"
#include "model/TQMRepetitionRule.h"
#include "platform/Foundation/NSTimeZone.h"

using vorn_test::localDate;

namespace {

// The first input line names the time zone, and each later line is one request answered by one
// printed number. Times travel as whole seconds since 1 January 2001 UTC. Steps are added to naive
// wall-clock times and converted back afterwards, so a day step keeps its clock time across a zone
// change. The interval loop goes on while a step is at most 59 seconds past the reference, the
// same limit the C++ code applies.
const char* const kOracle = R"PY(
import sys
from datetime import datetime
from zoneinfo import ZoneInfo
from dateutil.relativedelta import relativedelta
from dateutil.rrule import rrulestr

zone = ZoneInfo(sys.stdin.readline().strip())
REFERENCE = 978307200  # 2001-01-01 00:00 UTC

def wall(seconds):
    return datetime.fromtimestamp(seconds + REFERENCE, zone).replace(tzinfo=None)

def seconds(moment):
    return int(moment.replace(tzinfo=zone).timestamp()) - REFERENCE

UNITS = {1: 'minutes', 2: 'hours', 3: 'days', 4: 'weeks', 5: 'months', 6: 'years'}
for line in sys.stdin:
    fields = line.split()
    if fields[0] == 'rule':
        start = wall(float(fields[2]))
        print(seconds(rrulestr(fields[1], dtstart=start).after(start)))
    else:
        unit, count, start, reference = int(fields[1]), int(fields[2]), float(fields[3]), float(fields[4])
        step = 1
        while seconds(wall(start) + relativedelta(**{UNITS[unit]: step * count})) <= reference + 59:
            step += 1
        print(seconds(wall(start) + relativedelta(**{UNITS[unit]: step * count})))
)PY";

// Runs each test with the default time zone set to the one handed to Python, so both sides turn
// wall-clock times into the same seconds.
class TQMRepetitionDates_Integration : public ::testing::Test {
protected:
    void SetUp() override {
        // The default zone is shared by the whole process, so it is kept here and put back in
        // TearDown for the tests that follow.
        _savedZone = NSTimeZone::defaultTimeZone();
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(vorn_test::string(vorn_test::calendarTestZone)));
    }
    void TearDown() override { NSTimeZone::setDefaultTimeZone(_savedZone); }

    // Whole seconds as a long, so that std::to_string gives plain digits the script can read and
    // the answers can be compared as text.
    static long at(int year, int month, int day, int hour = 0, int minute = 0) {
        return static_cast<long>(localDate(year, month, day, hour, minute)->timeIntervalSinceReferenceDate());
    }

    // Python's answers to the lines, one each.
    static std::vector<std::string> oracle(const std::vector<std::string>& lines) {
        // The zone goes first because the script takes its first line as the zone before it reads
        // requests.
        std::vector<std::string> input{vorn_test::calendarTestZone};
        input.insert(input.end(), lines.begin(), lines.end());
        // Starts as a failure, so a status that is not filled in cannot pass for success.
        int status = -1;
        std::vector<std::string> answers = vorn_test::runPython(kOracle, input, &status);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. The callers stop on the number of answers instead.
        EXPECT_EQ(status, 0) << "the oracle did not run";
        return answers;
    }

private:
    Ref<NSTimeZone> _savedZone;
};

}  // namespace

TEST_F(TQMRepetitionDates_Integration, NextDatesOfSupportedRules) {
    struct Case {
        const char* rule;
        long base;
    };
    // The base counts as the first occurrence and the answer is the one strictly after it. For
    // example, MO,WE,FR from Friday 9 January 2015 08:30 gives Monday 12 January 08:30, and 45
    // minutes from 23:30 on 31 December gives 00:15 in the new year.
    const Case cases[] = {
        {"FREQ=DAILY;INTERVAL=3", at(2015, 3, 6, 10)},  // across the change to summer time
        {"FREQ=WEEKLY;INTERVAL=2", at(2015, 1, 1, 9)},
        {"FREQ=WEEKLY;BYDAY=MO,WE,FR", at(2015, 1, 9, 8, 30)},
        {"FREQ=WEEKLY;WKST=SU;BYDAY=SU,SA", at(2015, 10, 31, 18)},  // across the change back
        {"FREQ=MONTHLY;INTERVAL=2", at(2015, 1, 15, 12)},
        {"FREQ=MONTHLY", at(2015, 1, 28, 7)},
        {"FREQ=YEARLY", at(2015, 6, 30)},
        {"FREQ=HOURLY;INTERVAL=5", at(2015, 1, 1, 22)},
        {"FREQ=MINUTELY;INTERVAL=45", at(2015, 12, 31, 23, 30)},
    };
    std::vector<std::string> lines;
    for (const Case& c : cases) {
        // Stops at a rule the model does not support, before its next date is compared.
        ASSERT_TRUE(TQMRepetitionRuleIsSupported(vorn_test::string(c.rule))) << c.rule;
        lines.push_back(std::string("rule ") + c.rule + " " + std::to_string(c.base));
    }
    std::vector<std::string> expected = oracle(lines);
    // Must hold before the loop below indexes the answers by case.
    ASSERT_EQ(expected.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(std::to_string(static_cast<long>(
                      TQMRepetitionRuleNextDateInterval(vorn_test::string(cases[i].rule), cases[i].base))),
                  expected[i])
            << cases[i].rule;
}

TEST_F(TQMRepetitionDates_Integration, IntervalStepsStartAgainFromTheStart) {
    struct Case {
        int32_t unit;
        uint32_t count;
        long start;
        long reference;
    };
    // The 29 February cases show the restart: two years from 2016 with a reference in 2019 passes
    // 28 February 2018 and lands on 29 February 2020, not on the 28th. Three months from 30
    // November 2015 gives 29 February 2016.
    const Case cases[] = {
        {TQMRepetitionUnitMonth, 1, at(2015, 1, 31, 8), at(2015, 1, 31, 8)},
        {TQMRepetitionUnitMonth, 1, at(2015, 1, 31, 8), at(2015, 2, 28, 8)},
        {TQMRepetitionUnitMonth, 1, at(2016, 1, 31), at(2016, 2, 2)},
        {TQMRepetitionUnitMonth, 3, at(2015, 11, 30), at(2016, 1, 5)},
        {TQMRepetitionUnitYear, 1, at(2016, 2, 29), at(2017, 1, 1)},
        {TQMRepetitionUnitYear, 2, at(2016, 2, 29), at(2019, 1, 1)},
        {TQMRepetitionUnitWeek, 1, at(2015, 3, 2, 9), at(2015, 3, 10)},  // keeps its clock time over the change
        {TQMRepetitionUnitDay, 10, at(2015, 10, 25, 12), at(2015, 11, 3)},
        {TQMRepetitionUnitHour, 7, at(2015, 1, 1, 5), at(2015, 1, 3, 1)},
    };
    std::vector<std::string> lines;
    // The field order must match the script's: unit, count, start, reference. The unit goes as its
    // number, which the script's UNITS table maps to a name.
    for (const Case& c : cases)
        lines.push_back("interval " + std::to_string(c.unit) + " " + std::to_string(c.count) + " " +
                        std::to_string(c.start) + " " + std::to_string(c.reference));
    std::vector<std::string> expected = oracle(lines);
    ASSERT_EQ(expected.size(), std::size(cases));
    // Flags are 0 because they do not affect the computed date.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(std::to_string(static_cast<long>(TQMNextDateForRepetition(cases[i].unit, cases[i].count, 0,
                                                                              cases[i].start, cases[i].reference))),
                  expected[i])
            << lines[i];
}
