// Our stepping beside libical's expansion: random rules from the part of the RRULE language
// where both follow RFC 5545, then the known places where our stepping departs from it.
#include <gtest/gtest.h>

#include <random>

#include "calendar/JKWCalRepetition.h"
#include "calendar/TestSupport/LibicalOracle.h"

using namespace vorn_test;

namespace {

// Indexed by the numbers weekdayOf returns, so Sunday must stay first; the entries go unchanged
// into BYDAY and WKST.
const char* const weekdayNames[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

// Expects a month from 1 to 12. The full Gregorian leap rule matters for the years drawn here:
// 2000 has a 29 February, while 1900 would not.
int daysInMonth(int year, int month) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : lengths[month - 1];
}

// 0 Sunday to 6 Saturday.
int weekdayOf(int year, int month, int day) {
    // Each offset is the weekday shift of a month's first day, for a year taken to begin in March.
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, so a leap day only affects the dates after
    // it.
    if (month < 3)
        --year;
    // For 5 January 2015 the year becomes 2014 and the sum is 2014 + 503 - 20 + 5 + 0 + 5 = 2507,
    // which leaves 1, a Monday.
    return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

struct RandomRule {
    std::string text;
    LocalStart start;
};

class RuleMaker {
public:
    // All draws come from this one engine in sequence, so adding or removing a draw changes every
    // rule made after it.
    explicit RuleMaker(unsigned seed) : _random(seed) {}

    // The numbers must keep the order of the kinds array in the test, which labels the failures;
    // anything above 3 gives a yearly rule.
    RandomRule make(int kind) {
        switch (kind) {
        case 0: return daily();
        case 1: return weekly();
        case 2: return monthlyByMonthDay();
        case 3: return monthlyByWeekday();
        default: return yearlyByMonth();
        }
    }

private:
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(_random); }

    // The wall clock skips 02:00 to 03:00 on the spring change of the test zone, which no
    // floating time does; starts avoid that hour.
    LocalStart start(int year, int month, int day) {
        // Drawing from 23 values and moving those from 2 upwards by one leaves out hour 2 alone: 1
        // stays 1, 2 becomes 3 and 22 becomes 23.
        int hour = between(0, 22);
        return {year, month, day, hour >= 2 ? hour + 1 : hour, between(0, 59)};
    }

    // An interval of 1 is left out about half the time, so both the default and the written form
    // are tried. The leading semicolon lets the result follow FREQ directly.
    std::string interval(int high) {
        int value = between(1, high);
        return value == 1 && between(0, 1) ? "" : ";INTERVAL=" + std::to_string(value);
    }

    RandomRule daily() {
        int year = between(1950, 2050), month = between(1, 12);
        return {"FREQ=DAILY" + interval(30), start(year, month, between(1, daysInMonth(year, month)))};
    }

    RandomRule weekly() {
        // Bit n stands for weekday n. Starting at 1 keeps the list from being empty, which the two
        // search loops below need in order to end; a mask of 10 gives "MO,WE".
        int mask = between(1, 127);
        std::string days;
        for (int day = 0; day < 7; ++day)
            if (mask & (1 << day))
                days += std::string(days.empty() ? "" : ",") + weekdayNames[day];
        // The start falls on one of the listed days.
        int year = between(1950, 2050), month = between(1, 12), day = between(1, 20);
        // A listed day is at most six days ahead, so a start drawn up to the 20th ends by the 26th
        // and stays inside the shortest month.
        while (!(mask & (1 << weekdayOf(year, month, day))))
            ++day;
        // libical 3.0 starts from the wrong week when the week's first day is none of the listed
        // days (and the interval is above 1), so the week starts on a listed day here.
        int weekStart = between(0, 6);
        // Wraps from Saturday to Sunday: with MO,WE listed, a draw of 4 moves through 5, 6 and 0
        // to 1.
        while (!(mask & (1 << weekStart)))
            weekStart = (weekStart + 1) % 7;
        return {"FREQ=WEEKLY" + interval(5) + ";BYDAY=" + days + ";WKST=" + weekdayNames[weekStart],
                start(year, month, day)};
    }

    RandomRule monthlyByMonthDay() {
        std::vector<int> monthDays;
        std::string list;
        // The days are drawn independently, so the list may be unsorted or name a day twice.
        for (int count = between(1, 3); count > 0; --count) {
            // About a third of the days count from the month's end; 0 cannot occur.
            int day = between(1, 31) * (between(0, 2) == 0 ? -1 : 1);
            monthDays.push_back(day);
            list += (list.empty() ? "" : ",") + std::to_string(day);
        }
        // Draws months until one contains a listed day, which becomes the start. This ends because
        // a 31-day month has every day from 1 to 31 and from -1 to -31.
        for (;;) {
            int year = between(1950, 2050), month = between(1, 12), length = daysInMonth(year, month);
            for (int day : monthDays) {
                // In a 30-day month -1 becomes 30, while -31 becomes 0 and is passed over.
                int actual = day > 0 ? day : length + 1 + day;
                if (actual >= 1 && actual <= length)
                    return {"FREQ=MONTHLY" + interval(18) + ";BYMONTHDAY=" + list, start(year, month, actual)};
            }
        }
    }

    RandomRule monthlyByWeekday() {
        // Only positive ordinals are drawn, since negative ones and weekdays without an ordinal
        // are among the departures tested below.
        int ordinal = between(1, 5), weekday = between(0, 6);
        for (;;) {
            int year = between(1950, 2050), month = between(1, 12);
            // For the third Tuesday of January 2015, the 1st is a Thursday, so first is 1 + (2 - 4
            // + 7) % 7 = 6 and the day is 6 + 14 = 20. A fifth Tuesday would be the 34th, so
            // another month is drawn.
            int first = 1 + (weekday - weekdayOf(year, month, 1) + 7) % 7;
            int day = first + 7 * (ordinal - 1);
            if (day <= daysInMonth(year, month))
                return {"FREQ=MONTHLY" + interval(12) + ";BYDAY=" + std::to_string(ordinal) + weekdayNames[weekday],
                        start(year, month, day)};
        }
    }

    RandomRule yearlyByMonth() {
        std::vector<int> months;
        std::string list;
        for (int month = 1; month <= 12; ++month)
            if (between(0, 3) == 0) {
                months.push_back(month);
                list += (list.empty() ? "" : ",") + std::to_string(month);
            }
        // Each month is listed with one chance in four, so the list can come out empty; a single
        // month then takes its place.
        if (months.empty()) {
            months.push_back(between(1, 12));
            list = std::to_string(months.back());
        }
        int month = months[static_cast<size_t>(between(0, static_cast<int>(months.size()) - 1))];
        // Stopping at the 28th gives every listed month the start's day, so the clamping shown
        // among the departures below never comes into play.
        return {"FREQ=YEARLY" + interval(4) + ";BYMONTH=" + list, start(between(1950, 2050), month, between(1, 28))};
    }

    std::mt19937 _random;
};

// A rule that cannot be made gives an empty list, which the comparison reports as a mismatch
// instead of dereferencing null.
std::vector<std::string> ours(const std::string& text, const LocalStart& start, int count) {
    Ref<JKWCalRepetition> rule =
        startedRule(text.c_str(), localDate(start.year, start.month, start.day, start.hour, start.minute));
    return rule ? occurrences(rule, count) : std::vector<std::string>{};
}

}  // namespace

TEST(JKWCalRepetitionLibical, AgreesOnRandomRulesWhereBothFollowTheStandard) {
    constexpr int occurrencesCompared = 50;
    const char* const kinds[] = {"daily", "weekly", "monthly by month day", "monthly by nth weekday",
                                 "yearly by month"};
    RuleMaker maker(20150105);
    for (int kind = 0; kind < 5; ++kind) {
        int disagreements = 0;
        for (int i = 0; i < 60; ++i) {
            RandomRule rule = maker.make(kind);
            std::vector<std::string> expected = libicalOccurrences(rule.text, rule.start, occurrencesCompared);
            std::vector<std::string> found = ours(rule.text, rule.start, occurrencesCompared);
            // The lists are compared first, so every mismatch is counted, but only the first three
            // of a kind are printed in full.
            if (found != expected && ++disagreements <= 3)
                ADD_FAILURE() << kinds[kind] << " " << rule.text << " from "
                              << describeLocal(rule.start.year, rule.start.month, rule.start.day, rule.start.hour,
                                               rule.start.minute)
                              << "\n  libical: " << ::testing::PrintToString(expected)
                              << "\n  ours:    " << ::testing::PrintToString(found);
        }
        // Gives the total for the kind, including the mismatches not printed above.
        EXPECT_EQ(disagreements, 0) << kinds[kind];
    }
}

// Where our stepping departs from RFC 5545 on purpose, libical shows the standard's answer.
TEST(JKWCalRepetitionLibical, DepartsFromTheStandardWhereTheRulesSay) {
    // Both lists begin with the start itself, and "ended" stands where a rule has no further
    // occurrence.
    struct Departure {
        const char* why;
        const char* rule;
        LocalStart start;
        std::vector<std::string> standard, ours;
    };
    // In the BYMONTH=3,4 entry, 31 March is clamped to 30 April; the step into the next year adds
    // to that clamped date, so March 2016 falls on the 30th.
    const Departure departures[] = {
        {"a monthly rule without month days clamps to the month's end and keeps the clamped day",
         "FREQ=MONTHLY",
         {2015, 1, 31, 9, 0},
         {"2015-01-31 09:00", "2015-03-31 09:00", "2015-05-31 09:00"},
         {"2015-01-31 09:00", "2015-02-28 09:00", "2015-03-28 09:00"}},
        {"any negative ordinal means the last such weekday",
         "FREQ=MONTHLY;BYDAY=-2FR",
         {2015, 1, 23, 9, 0},
         {"2015-01-23 09:00", "2015-02-20 09:00", "2015-03-20 09:00"},
         {"2015-01-23 09:00", "2015-01-30 09:00", "2015-02-27 09:00"}},
        {"weekdays without an ordinal play no part in a monthly rule",
         "FREQ=MONTHLY;BYDAY=TU",
         {2015, 1, 6, 9, 0},
         {"2015-01-06 09:00", "2015-01-13 09:00", "2015-01-20 09:00"},
         {"2015-01-06 09:00", "2015-02-06 09:00", "2015-03-06 09:00"}},
        {"a yearly rule from 29 February goes on from 28 February",
         "FREQ=YEARLY",
         {2016, 2, 29, 9, 0},
         {"2016-02-29 09:00", "2020-02-29 09:00", "2024-02-29 09:00"},
         {"2016-02-29 09:00", "2017-02-28 09:00", "2018-02-28 09:00"}},
        {"a yearly rule by month clamps a day that a listed month lacks",
         "FREQ=YEARLY;BYMONTH=3,4",
         {2015, 3, 31, 9, 0},
         {"2015-03-31 09:00", "2016-03-31 09:00", "2017-03-31 09:00"},
         {"2015-03-31 09:00", "2015-04-30 09:00", "2016-03-30 09:00"}},
        {"the end is a whole local day, whatever time UNTIL names",
         "FREQ=DAILY;UNTIL=19970904T000000Z",
         {1997, 9, 2, 9, 0},
         {"1997-09-02 09:00", "1997-09-03 09:00", "ended"},
         {"1997-09-02 09:00", "1997-09-03 09:00", "1997-09-04 09:00", "ended"}},
    };
    for (const Departure& d : departures) {
        // Each expected list's length is also the number of occurrences requested. Checking
        // libical as well keeps the standard column from being a mere claim.
        EXPECT_EQ(libicalOccurrences(d.rule, d.start, static_cast<int>(d.standard.size())), d.standard) << d.why;
        EXPECT_EQ(ours(d.rule, d.start, static_cast<int>(d.ours.size())), d.ours) << d.why;
    }
}
