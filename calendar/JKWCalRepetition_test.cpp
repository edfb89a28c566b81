/*
 * Checks how a recurrence rule is read from text, built from separate values, changed afterwards
 * and written back as text. Reading yields null for text outside the supported subset, and rrule()
 * writes an accepted rule in one canonical form, so many tests compare that text instead of single
 * fields. A rule holds either an end date or a count, and setting one replaces the other. With a
 * count, the end date is worked out from the start, which therefore has to be set first. Small
 * helpers turn the rule's arrays into standard vectors for comparison.
 */
#include "calendar/JKWCalRepetition.h"

#include <gtest/gtest.h>

#include "calendar/TestSupport/CalendarTestSupport.h"
#include "platform/Foundation/NSNumber.h"

using namespace vorn_test;

namespace {

// A refusal becomes a marker that no written rule can equal, so an unexpected one shows up as a
// readable mismatch instead of a null dereference.
std::string rruleOf(const char* text) {
    Ref<JKWCalRepetition> rule = JKWCalRepetition::initWithRRule(string(text));
    return rule ? textOf(rule->rrule()) : "<refused>";
}

// Keeps the array's order, so comparisons also check how the rule sorted its values. The array
// must not be null.
std::vector<int> numbers(NSArray* array) {
    std::vector<int> values;
    for (NSUInteger i = 0; i < array->count(); ++i)
        values.push_back(cast<NSNumber>(array->objectAtIndex(i))->intValue());
    return values;
}

// Pairs the weekday, counted from Sunday as 0, with its ordinal, where 0 means none. The last
// Friday, "-1FR", becomes {5, -1}.
std::vector<std::pair<int, int>> weekdays(NSArray* array) {
    std::vector<std::pair<int, int>> values;
    for (NSUInteger i = 0; i < array->count(); ++i) {
        auto* day = cast<JKWCalRepetitionDayOfWeek>(array->objectAtIndex(i));
        values.emplace_back(day->dayOfTheWeek(), day->weekNumber());
    }
    return values;
}

// Shortens the longest initializer to the values these tests vary. The days of the month are
// passed as null between the first weekday and the months, and so are the remaining selectors and
// the end.
Ref<JKWCalRepetition> designated(int32_t frequency, int32_t interval, NSArray* days, int32_t firstWeekday,
                                 NSArray* months) {
    return JKWCalRepetition::
        initWithFrequency_interval_daysOfTheWeek_firstWeekday_daysOfTheMonth_monthsOfTheYear_weeksOfTheYear_daysOfTheYear_setPositions_end(
            frequency, interval, days, firstWeekday, nullptr, months, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

// Writing drops what has no effect, such as INTERVAL=1, COUNT=0 or a WKST without weekly days.
// When both limits are given, UNTIL wins over COUNT, and of two FREQ parts the later one counts.
TEST(JKWCalRepetition, ReadsRulesAndWritesThemInCanonicalOrder) {
    // Values are sorted: weekdays from Sunday, and month days with the positive ones first, then
    // the negative ones from -1 downwards, so 31,1,-31 becomes 1,31,-31. An unknown WKST falls
    // back to Monday and a too short UNTIL is ignored, while most other malformed parts cause a
    // refusal.
    const std::pair<const char*, const char*> cases[] = {
        {"FREQ=DAILY", "FREQ=DAILY"},
        {"FREQ=DAILY;INTERVAL=1", "FREQ=DAILY"},
        {"RRULE:FREQ=WEEKLY;BYDAY=WE,MO;INTERVAL=2", "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;WKST=MO"},
        {"FREQ=DAILY;UNTIL=20240131T235959Z", "FREQ=DAILY;UNTIL=20240131"},
        {"FREQ=DAILY;UNTIL=2024", "FREQ=DAILY"},
        {"FREQ=DAILY;COUNT=5;UNTIL=20240131", "FREQ=DAILY;UNTIL=20240131"},
        {"FREQ=DAILY;COUNT=5", "FREQ=DAILY;COUNT=5"},
        {"FREQ=DAILY;COUNT=0", "FREQ=DAILY"},
        {"FREQ=MONTHLY;BYDAY=2TU", "FREQ=MONTHLY;BYDAY=2TU"},
        {"FREQ=MONTHLY;BYDAY=-1SU", "FREQ=MONTHLY;BYDAY=-1SU"},
        {"FREQ=WEEKLY;BYDAY=MO;WKST=XX", "FREQ=WEEKLY;BYDAY=MO;WKST=MO"},
        {"FREQ=WEEKLY;BYDAY=MO,SU;WKST=SU", "FREQ=WEEKLY;BYDAY=SU,MO;WKST=SU"},
        {"FREQ=WEEKLY", "FREQ=WEEKLY"},
        {"FREQ=DAILY;WKST=SU", "FREQ=DAILY"},
        {"FREQ=YEARLY;BYMONTH=12,3", "FREQ=YEARLY;BYMONTH=3,12"},
        {"FREQ=MONTHLY;BYMONTHDAY=-1,15", "FREQ=MONTHLY;BYMONTHDAY=15,-1"},
        {"FREQ=MINUTELY;INTERVAL=90", "FREQ=MINUTELY;INTERVAL=90"},
        {"FREQ=HOURLY;FREQ=YEARLY", "FREQ=YEARLY"},
        {"BYMONTHDAY=31,1,-31;BYMONTH=2;INTERVAL=3;COUNT=4;FREQ=YEARLY;BYDAY=FR",
         "FREQ=YEARLY;INTERVAL=3;COUNT=4;BYMONTH=2;BYMONTHDAY=1,31,-31;BYDAY=FR"},
    };
    for (const auto& [text, written] : cases)
        EXPECT_EQ(rruleOf(text), written) << text;
}

// One bad part refuses the whole text; it is not skipped. Case, spaces and a trailing semicolon
// matter too.
TEST(JKWCalRepetition, RefusesTextOutsideItsSubset) {
    // An ordinal is accepted on a lone weekday but not in a list, whether the other days have one
    // or not. COUNT=-1 is refused although COUNT=0 is read as no limit, and INTERVAL has to be at
    // least 1.
    const char* const refused[] = {
        "",
        "FREQ=DAILY;",
        "freq=daily",
        "FREQ=daily",
        "FREQ=SECONDLY",
        "INTERVAL=2",
        "FREQ=DAILY; INTERVAL=2",
        "FREQ=DAILY;INTERVAL=0",
        "FREQ=DAILY;INTERVAL=-1",
        "FREQ=DAILY;COUNT=-1",
        "FREQ=MONTHLY;BYDAY=1MO,1TU",
        "FREQ=MONTHLY;BYDAY=MO,1TU",
        "FREQ=WEEKLY;BYDAY=XX",
        "FREQ=WEEKLY;BYDAY=",
        "FREQ=MONTHLY;BYDAY=5",
        "FREQ=YEARLY;BYMONTH=0",
        "FREQ=YEARLY;BYMONTH=13",
        "FREQ=YEARLY;BYMONTH=",
        "FREQ=MONTHLY;BYMONTHDAY=0",
        "FREQ=MONTHLY;BYMONTHDAY=32",
        "FREQ=MONTHLY;BYMONTHDAY=-32",
        "FREQ=MONTHLY;BYMONTHDAY=-99999999999",
        "FREQ=DAILY;X-NAME=1",
        "FREQ=DAILY;BYSETPOS=1",
        "FREQ=DAILY;COUNT",
    };
    for (const char* text : refused)
        EXPECT_EQ(JKWCalRepetition::initWithRRule(string(text)), nullptr) << text;
    EXPECT_EQ(JKWCalRepetition::initWithRRule(nullptr), nullptr);
}

TEST(JKWCalRepetition, AnswersItsDaysAndMonths) {
    // The lists are given out of order, so the answers below show sorting and not just storage.
    Ref<JKWCalRepetition> rule =
        JKWCalRepetition::initWithRRule(NS("FREQ=YEARLY;BYMONTH=11,2;BYMONTHDAY=-2,31,1,-1;BYDAY=-1FR"));
    // Stops the test here on a refusal, since the following lines dereference the rule.
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->frequency(), JKWRepetitionFrequencyYearly);
    EXPECT_EQ(numbers(rule->monthsOfTheYear()), (std::vector<int>{2, 11}));
    EXPECT_EQ(numbers(rule->daysOfTheMonth()), (std::vector<int>{1, 31, -1, -2}));
    EXPECT_EQ(weekdays(rule->daysOfTheWeek()), (std::vector<std::pair<int, int>>{{5, -1}}));

    Ref<JKWCalRepetition> weekly = JKWCalRepetition::initWithRRule(NS("FREQ=WEEKLY;BYDAY=SA,SU,TU"));
    EXPECT_EQ(weekdays(weekly->daysOfTheWeek()), (std::vector<std::pair<int, int>>{{0, 0}, {2, 0}, {6, 0}}));
    // A weekly rule with days but no WKST takes Monday, number 1.
    EXPECT_EQ(weekly->firstWeekday(), 1);
    // Without BYDAY the answer is an empty array, not null, so its count can be read directly.
    EXPECT_EQ(JKWCalRepetition::initWithRRule(NS("FREQ=DAILY"))->daysOfTheWeek()->count(), 0u);
    // -1 says that no first weekday applies. The initializers tested below give Monday even to a
    // daily rule.
    EXPECT_EQ(JKWCalRepetition::initWithRRule(NS("FREQ=DAILY"))->firstWeekday(), -1);
}

TEST(JKWCalRepetition, BuildsRulesFromTheEditorsValues) {
    // The weekdays are unsorted, and 9 is no weekday. It is dropped, and the rule keeps Monday and
    // Wednesday.
    Ref<NSArray> days = NSArray::arrayWithObjects(
        {JKWCalRepetitionDayOfWeek::dayOfWeek(3), JKWCalRepetitionDayOfWeek::dayOfWeek(1),
         JKWCalRepetitionDayOfWeek::dayOfWeek(9)});
    Ref<JKWCalRepetition> weekly = designated(JKWRepetitionFrequencyWeekly, 2, days, 0, nullptr);
    ASSERT_TRUE(weekly);
    EXPECT_EQ(textOf(weekly->rrule()), "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;WKST=SU");

    // A first weekday outside 0 to 6 is replaced by Monday instead of causing a refusal.
    for (int32_t firstWeekday : {-1, 7, 9})
        EXPECT_EQ(designated(JKWRepetitionFrequencyDaily, 1, nullptr, firstWeekday, nullptr)->firstWeekday(), 1);
    Ref<JKWCalRepetition> yearly =
        designated(JKWRepetitionFrequencyYearly, 1, nullptr, 1,
                   NSArray::arrayWithObjects({NSNumber::numberWithInt(12), NSNumber::numberWithInt(3)}));
    EXPECT_EQ(textOf(yearly->rrule()), "FREQ=YEARLY;BYMONTH=3,12");

    // Unlike a bad weekday, a bad frequency, interval or month gives no rule at all. 0 and 7 lie
    // just outside the accepted frequencies.
    EXPECT_EQ(designated(0, 1, nullptr, 1, nullptr), nullptr);
    EXPECT_EQ(designated(7, 1, nullptr, 1, nullptr), nullptr);
    EXPECT_EQ(designated(JKWRepetitionFrequencyDaily, 0, nullptr, 1, nullptr), nullptr);
    EXPECT_EQ(designated(JKWRepetitionFrequencyYearly, 1, nullptr, 1,
                         NSArray::arrayWithObjects({NSNumber::numberWithInt(13)})),
              nullptr);

    // Frequency 5 is the monthly one, as the written text shows.
    Ref<JKWCalRepetition> monthly = JKWCalRepetition::initWithFrequency_interval_end(5, 3, nullptr);
    EXPECT_EQ(textOf(monthly->rrule()), "FREQ=MONTHLY;INTERVAL=3");
    EXPECT_EQ(monthly->firstWeekday(), 1);
    EXPECT_EQ(JKWCalRepetition::initWithFrequency_interval_end(0, 1, nullptr), nullptr);
}

// These inputs stop the process instead of returning null. EXPECT_DEATH runs each statement in a
// child process and looks for the given text in its error output.
TEST(JKWCalRepetitionDeathTest, RefusesWhatNoCallerPasses) {
    Ref<NSArray> numbered = NSArray::arrayWithObjects({JKWCalRepetitionDayOfWeek::dayOfWeek_weekNumber(1, 2)});
    EXPECT_DEATH(designated(JKWRepetitionFrequencyMonthly, 1, numbered, 1, nullptr), "KZFinishPorting");
    EXPECT_DEATH((void)JKWCalRepetition::initWithFrequency_interval_end(3, 1, NS("end")), "KZFinishPorting");
    // An hourly rule can be parsed and given a start; it is the search by date that stops the
    // process.
    Ref<JKWCalRepetition> hourly = JKWCalRepetition::initWithRRule(NS("FREQ=HOURLY"));
    hourly->setStartDate(localDate(2015, 1, 1));
    EXPECT_DEATH(hourly->repetitionInstanceAtOrAfterDate(localDate(2015, 2, 1)), "KZFinishPorting");
}

TEST(JKWCalRepetition, KeepsEitherAnEndDateOrACount) {
    Ref<JKWCalRepetition> rule = JKWCalRepetition::initWithRRule(NS("FREQ=WEEKLY;COUNT=3"));
    // The start supplies both the date and the clock time of the derived end: January 29 plus two
    // weeks is February 12, at 09:30.
    rule->setStartDate(localDate(2015, 1, 29, 9, 30));
    // The last of three weekly occurrences.
    EXPECT_EQ(describe(rule->endDate()), describe(localDate(2015, 2, 12, 9, 30)));

    // The end date replaces the count. The rule keeps its full time of 18:00, although the written
    // text names just the day.
    rule->setEndDate(localDate(2015, 3, 1, 18));
    EXPECT_EQ(textOf(rule->rrule()), "FREQ=WEEKLY;UNTIL=20150301");
    EXPECT_EQ(describe(rule->endDate()), describe(localDate(2015, 3, 1, 18)));

    rule->setRecurrenceCount(2);
    EXPECT_EQ(textOf(rule->rrule()), "FREQ=WEEKLY;COUNT=2");
    EXPECT_EQ(describe(rule->endDate()), describe(localDate(2015, 2, 5, 9, 30)));

    // A count below one leaves only the start.
    rule->setRecurrenceCount(INT32_MIN);
    // The smallest integer checks that the count is tested before one is subtracted from it, which
    // would overflow.
    EXPECT_EQ(describe(rule->endDate()), describe(localDate(2015, 1, 29, 9, 30)));

    // A null end date clears the count as well. The rule is then endless and has no end date to
    // report.
    rule->setEndDate(nullptr);
    EXPECT_EQ(textOf(rule->rrule()), "FREQ=WEEKLY");
    EXPECT_EQ(rule->endDate(), nullptr);

    // An interval below one would keep a rule from moving forward, so it reads 1 after both calls.
    rule->setIntervalCount(0);
    rule->setIntervalCount(-4);
    EXPECT_EQ(rule->intervalCount(), 1);
    rule->setIntervalCount(3);
    EXPECT_EQ(textOf(rule->rrule()), "FREQ=WEEKLY;INTERVAL=3");
}

TEST(JKWCalRepetition, DescribesItselfForDebugging) {
    Ref<JKWCalRepetition> rule = JKWCalRepetition::initWithRRule(NS("FREQ=DAILY;COUNT=2"));
    // The end date in the dictionary depends on this start: two daily occurrences from January 5
    // end on the 6th.
    rule->setStartDate(localDate(2015, 1, 5));
    Ref<NSMutableDictionary> debug = rule->debugDictionary();
    EXPECT_EQ(textOf(cast<NSString>(debug->objectForKey(NS("RRULE")))), "FREQ=DAILY;COUNT=2");
    EXPECT_EQ(describe(cast<NSDate>(debug->objectForKey(NS("endDate")))), describe(localDate(2015, 1, 6)));
    EXPECT_TRUE(debug->objectForKey(NS("startDate")));
    EXPECT_TRUE(debug->objectForKey(NS("__self__")));
}

TEST(JKWCalRepetitionDayOfWeek, ComparesDayAndWeekNumber) {
    Ref<JKWCalRepetitionDayOfWeek> tuesday = JKWCalRepetitionDayOfWeek::dayOfWeek(2);
    // A weekday made without a week number equals one made with 0, so 0 stands for no ordinal.
    EXPECT_TRUE(tuesday->isEqual(JKWCalRepetitionDayOfWeek::dayOfWeek_weekNumber(2, 0)));
    EXPECT_FALSE(tuesday->isEqual(JKWCalRepetitionDayOfWeek::dayOfWeek_weekNumber(2, 1)));
    // An object of another class is unequal even when it holds the same number.
    EXPECT_FALSE(tuesday->isEqual(NSNumber::numberWithInt(2)));
    // The exact hash is fixed here, so a new way of computing it fails this check even if equality
    // still works.
    EXPECT_EQ(JKWCalRepetitionDayOfWeek::dayOfWeek_weekNumber(2, 3)->hash(), 1u);
    EXPECT_EQ(textOf(JKWCalRepetitionDayOfWeek::dayOfWeek_weekNumber(5, -1)->description()),
              "JKWCalRepetitionDayOfWeek 5 with offset -1");
}
