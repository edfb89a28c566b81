/*
 * Parses RRULE text, gives the rule a start and walks it one occurrence at a time, comparing the
 * records with expected texts such as "2015-02-02 09:00 w1". The place in a walk is held by the
 * caller: firstRepetitionInstance supplies the first record, and nextRepetitionInstance takes the
 * previous record and returns the one after it. A record whose day is 0 has ended, and the texts
 * show it as "ended". Most tests are tables run through shared helpers, while the rest probe ends,
 * extreme intervals, searches by date and the conversion of records to dates. Expected clock times
 * depend on New York's daylight saving rules.
 */
#include "calendar/JKWCalRepetition.h"

#include <gtest/gtest.h>

#include "calendar/TestSupport/CalendarTestSupport.h"

using namespace vorn_test;

namespace {

// One row of a stepping table. The length of the expected list also decides how many steps are
// taken, so an empty list would check nothing, and the end of a rule is tested only where "ended"
// is written out.
struct StepCase {
    const char* rule;
    Ref<NSDate> start;
    // The digit after "w" counts from Sunday as 0: 2015-03-01, a Sunday, reads w0, and Saturday
    // 2015-02-28 would be w6.
    std::vector<std::string> steps;  // the records after the first, with their weekdays
};

// Collects exactly count descriptions and does not stop at an ended record. It hands that record
// back to the rule, so asking for more steps than there are occurrences also checks that the end
// is stable.
std::vector<std::string> stepsOf(JKWCalRepetition* rule, size_t count) {
    std::vector<std::string> found;
    JKWRepetitionInstance r = rule->firstRepetitionInstance();
    // The record is replaced before it is described, which is why the first occurrence is missing
    // from the result.
    while (found.size() < count) {
        r = rule->nextRepetitionInstance(r);
        found.push_back(describe(r));
    }
    return found;
}

// Runs one row. A null rule is skipped, so that the remaining rows of the table still run. The
// failure message names the rule and the start because every row shares this one assertion.
void expectSteps(const StepCase& c) {
    Ref<JKWCalRepetition> rule = startedRule(c.rule, c.start);
    if (rule)
        EXPECT_EQ(stepsOf(rule, c.steps.size()), c.steps) << c.rule << " from " << describe(c.start);
}

}  // namespace

// Weekly rules depend on where the week begins. With WKST=MO, the start on Tuesday 2015-01-06 lies
// in the week of the 5th to the 11th, so Wednesday the 7th comes first. INTERVAL=2 then skips the
// week of the 12th and gives the 19th and 21st. Sunday 2015-01-11 is the last day of a Monday
// week, so INTERVAL=2 leads from it to the 19th, not the 12th.
TEST(JKWCalRepetitionStepping, StepsDailyAndWeeklyOnTheRecordsFields) {
    // The daily rows cross month, leap day and year borders. 400 days from 2015-01-01 are the 365
    // days of 2015 and 35 more, which gives 2016-02-05.
    const StepCase cases[] = {
        {"FREQ=DAILY;INTERVAL=3", localDate(2015, 1, 30, 9), {"2015-02-02 09:00 w1", "2015-02-05 09:00 w4"}},
        {"FREQ=DAILY", localDate(2015, 2, 28), {"2015-03-01 00:00 w0"}},
        {"FREQ=DAILY", localDate(2016, 2, 28), {"2016-02-29 00:00 w1", "2016-03-01 00:00 w2"}},
        {"FREQ=DAILY", localDate(2015, 12, 31, 23, 59), {"2016-01-01 23:59 w5"}},
        {"FREQ=DAILY;INTERVAL=400", localDate(2015, 1, 1), {"2016-02-05 00:00 w5"}},
        {"FREQ=WEEKLY;BYDAY=MO,WE;WKST=MO;INTERVAL=2",
         localDate(2015, 1, 6),
         {"2015-01-07 00:00 w3", "2015-01-19 00:00 w1", "2015-01-21 00:00 w3"}},
        {"FREQ=WEEKLY;BYDAY=MO;WKST=SU", localDate(2015, 1, 10), {"2015-01-12 00:00 w1"}},
        {"FREQ=WEEKLY;BYDAY=MO;WKST=MO", localDate(2015, 1, 11), {"2015-01-12 00:00 w1"}},
        {"FREQ=WEEKLY;BYDAY=MO;WKST=MO;INTERVAL=2", localDate(2015, 1, 11), {"2015-01-19 00:00 w1"}},
        {"FREQ=WEEKLY", localDate(2015, 1, 29), {"2015-02-05 00:00 w4"}},
        // A start that the rule does not name is still the first occurrence.
        {"FREQ=WEEKLY;BYDAY=MO", localDate(2015, 1, 6), {"2015-01-12 00:00 w1", "2015-01-19 00:00 w1"}},
        {"FREQ=WEEKLY;BYDAY=SU,SA;WKST=SU", localDate(2015, 12, 26), {"2015-12-27 00:00 w0", "2016-01-02 00:00 w6"}},
    };
    for (const StepCase& c : cases)
        expectSteps(c);
}

// Two kinds of monthly step meet here. A rule with month days or a numbered weekday searches for
// months that have such a day and passes over the others: BYMONTHDAY=31 goes from January to
// March. A rule without them moves the date by months and clamps it to the month's length.
TEST(JKWCalRepetitionStepping, SearchesMonthsForTheirDays) {
    // A clamped day carries over to later steps, because each step works from the previous record.
    // With BYMONTH=3,4, March 31 becomes April 30 and then March 30 of the next year. With
    // INTERVAL=2 and BYMONTH=1,2,3, a start in March 1997 has used up that year's months, so the
    // next ones are January to March of 1999, and 2001 follows.
    const StepCase cases[] = {
        {"FREQ=MONTHLY;BYDAY=2TU", localDate(2015, 1, 1), {"2015-01-13 00:00 w2", "2015-02-10 00:00 w2"}},
        // Only months with five Mondays.
        {"FREQ=MONTHLY;BYDAY=5MO", localDate(2015, 1, 1), {"2015-03-30 00:00 w1", "2015-06-29 00:00 w1"}},
        // Any negative ordinal means the last such weekday.
        {"FREQ=MONTHLY;BYDAY=-1FR", localDate(2015, 1, 1), {"2015-01-30 00:00 w5", "2015-02-27 00:00 w5"}},
        {"FREQ=MONTHLY;BYDAY=-2FR", localDate(2015, 1, 1), {"2015-01-30 00:00 w5", "2015-02-27 00:00 w5"}},
        {"FREQ=MONTHLY;BYMONTHDAY=15,-1",
         localDate(2015, 4, 10),
         {"2015-04-15 00:00 w3", "2015-04-30 00:00 w4", "2015-05-15 00:00 w5"}},
        {"FREQ=MONTHLY;BYMONTHDAY=31", localDate(2015, 1, 31), {"2015-03-31 00:00 w2", "2015-05-31 00:00 w0"}},
        // Without month days the months are added to the date, which keeps a clamped day.
        {"FREQ=MONTHLY", localDate(2015, 1, 31), {"2015-02-28 00:00 w6", "2015-03-28 00:00 w6"}},
        // A numberless weekday plays no part in a monthly rule.
        {"FREQ=MONTHLY;BYDAY=TU", localDate(2015, 1, 8), {"2015-02-08 00:00 w0"}},
        {"FREQ=YEARLY;BYMONTH=3,4", localDate(2015, 3, 31), {"2015-04-30 00:00 w4", "2016-03-30 00:00 w3"}},
        {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29", localDate(2016, 2, 29), {"2020-02-29 00:00 w6"}},
        {"FREQ=YEARLY", localDate(2016, 2, 29), {"2017-02-28 00:00 w2", "2018-02-28 00:00 w3"}},
        {"FREQ=YEARLY;INTERVAL=2;BYMONTH=1,2,3",
         localDate(1997, 3, 10, 9),
         {"1999-01-10 09:00 w0", "1999-02-10 09:00 w3", "1999-03-10 09:00 w3", "2001-01-10 09:00 w3"}},
    };
    for (const StepCase& c : cases)
        expectSteps(c);
}

// These rules add elapsed time and then read the wall clock again, unlike the daily and longer
// ones, which keep the clock time. One hour after 01:00 on 2015-03-08 is therefore 03:00.
TEST(JKWCalRepetitionStepping, StepsMinutesAndHoursThroughTheCalendar) {
    // In the autumn rows, 00:30 plus an hour reads 01:30. That clock time is then taken as the
    // later of its two moments, so one more hour gives 02:30 and not a second 01:30.
    const StepCase cases[] = {
        // The seconds of the start are dropped from the second occurrence on.
        {"FREQ=MINUTELY;INTERVAL=90", localDate(2015, 1, 5, 10, 30, 15), {"2015-01-05 12:00 w1", "2015-01-05 13:30 w1"}},
        {"FREQ=HOURLY", localDate(2015, 12, 31, 23), {"2016-01-01 00:00 w5"}},
        // Across the change to summer time the wall clock skips an hour.
        {"FREQ=HOURLY", localDate(2015, 3, 8, 1), {"2015-03-08 03:00 w0"}},
        // Where the clock goes back, a clock time names the later of its two moments: the
        // repeated hour passes once.
        {"FREQ=HOURLY", localDate(2015, 11, 1, 0, 30), {"2015-11-01 01:30 w0", "2015-11-01 02:30 w0"}},
        {"FREQ=MINUTELY;INTERVAL=20",
         localDate(2015, 11, 1, 1, 20),
         {"2015-11-01 01:40 w0", "2015-11-01 02:00 w0", "2015-11-01 02:20 w0"}},
    };
    for (const StepCase& c : cases)
        expectSteps(c);
}

// The two kinds of limit differ in what they measure: COUNT includes the start itself, while UNTIL
// is compared with the time of the occurrence.
TEST(JKWCalRepetitionStepping, EndsAfterTheCountOrTheEndDay) {
    // The start on January 5 is the first of the three, so two more follow before the end. The
    // fourth step starts from an ended record.
    Ref<JKWCalRepetition> counted = startedRule("FREQ=DAILY;COUNT=3", localDate(2015, 1, 5, 9));
    EXPECT_EQ(stepsOf(counted, 4),
              (std::vector<std::string>{"2015-01-06 09:00 w2", "2015-01-07 09:00 w3", "ended", "ended"}));

    // The whole end day counts, even a time after the one UNTIL named.
    Ref<JKWCalRepetition> until = startedRule("FREQ=DAILY;UNTIL=20150107T000000Z", localDate(2015, 1, 5, 23, 30));
    // Just the date digits of UNTIL matter. Midnight UTC on January 7 is still the evening of the
    // 6th in New York, yet the occurrence at 23:30 on the 7th is kept.
    EXPECT_EQ(stepsOf(until, 3), (std::vector<std::string>{"2015-01-06 23:30 w2", "2015-01-07 23:30 w3", "ended"}));
    // Midnight right after the end day still counts.
    Ref<JKWCalRepetition> midnight = startedRule("FREQ=DAILY;UNTIL=20150106", localDate(2015, 1, 5));
    EXPECT_EQ(stepsOf(midnight, 3), (std::vector<std::string>{"2015-01-06 00:00 w2", "2015-01-07 00:00 w3", "ended"}));

    // An ended record stays ended and keeps counting.
    JKWRepetitionInstance ended = counted->firstRepetitionInstance();
    // Clearing the day is enough to mark the record as ended. Its other fields keep the values of
    // the start.
    ended.day = 0;
    JKWRepetitionInstance next = counted->nextRepetitionInstance(ended);
    // The occurrence number goes from 0 to 1 although nothing occurred, so a caller has to test
    // the day and not the number to learn whether a record is real.
    EXPECT_EQ(next.day, 0);
    EXPECT_EQ(next.occurrence, 1);
    // This rule has neither a count nor an end day, which shows that the end is carried by the
    // record and not worked out again from the rule's limits.
    Ref<JKWCalRepetition> endless = startedRule("FREQ=DAILY", localDate(2015, 1, 5));
    EXPECT_EQ(endless->nextRepetitionInstance(ended).day, 0);
}

// A search for a day that no month offers has to come back with an ended record instead of looping
// forever. Stepping by 12 months from April meets April again and again, which has 30 days, so day
// 31 is never found. Likewise the 31st day from the end of April would be day 0. The largest
// ordinal also guards the arithmetic, since seven times 2147483647 does not fit in 32 bits.
TEST(JKWCalRepetitionStepping, GivesUpOnDaysThatNeverOccur) {
    const StepCase cases[] = {
        {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30", localDate(2015, 1, 1), {"ended", "ended"}},
        {"FREQ=MONTHLY;INTERVAL=12;BYMONTHDAY=31", localDate(2015, 4, 1), {"ended"}},
        {"FREQ=MONTHLY;BYDAY=6MO", localDate(2015, 4, 1), {"ended"}},
        {"FREQ=MONTHLY;BYDAY=2147483647MO", localDate(2015, 4, 1), {"ended"}},
        {"FREQ=YEARLY;BYMONTH=4;BYMONTHDAY=-31", localDate(2015, 4, 1), {"ended"}},
    };
    for (const StepCase& c : cases)
        expectSteps(c);
}

// Intervals go up to the largest 32-bit value, so adding them to days, months or years can leave
// the range of the record's fields. The expected outcome is then an ended record, not a wrapped
// date.
TEST(JKWCalRepetitionStepping, HandlesTheLargestIntervalsWithoutOverflow) {
    // 2147483647 days are 5,879,489 years and 297 days (with the calendar's Julian years before 1582).
    Ref<JKWCalRepetition> daily = startedRule("FREQ=DAILY;INTERVAL=2147483647", localDate(2015, 1, 1));
    // One step of this size is still representable: it lands in about the year 5881504.
    JKWRepetitionInstance r = daily->nextRepetitionInstance(daily->firstRepetitionInstance());
    EXPECT_NE(r.day, 0);
    EXPECT_GT(r.year, 5000000);
    // January 1, 2015 is a Thursday, number 4. 2147483647 leaves 1 when divided by 7, so the
    // result is 5, a Friday. The LL suffix is needed because adding 4 in 32 bits would overflow.
    EXPECT_EQ(r.weekday, (4 + 2147483647LL) % 7);
    // Stepping on leaves the 32-bit years at some point and then ends.
    for (int i = 0; i < 1000 && r.day != 0; ++i)
        r = daily->nextRepetitionInstance(r);
    // At nearly 5.9 million years a step, about 365 steps use up the 32-bit years, well within the
    // 1000 allowed. Should the loop run out first, the day is not 0 and this check fails instead
    // of the test hanging.
    EXPECT_EQ(r.day, 0);

    // Here the interval is in weeks, so turning it into days multiplies it by seven and needs more
    // than 32 bits.
    Ref<JKWCalRepetition> weekly = startedRule("FREQ=WEEKLY;BYDAY=MO;INTERVAL=2147483647", localDate(2015, 1, 1));
    r = weekly->nextRepetitionInstance(weekly->firstRepetitionInstance());
    // Either outcome is accepted: the rule may end, or it may go on, but then it must have landed
    // on the Monday it names.
    EXPECT_EQ(r.day == 0 || r.weekday == 1, true);

    // The smaller values are as telling as the largest. 80000000 months are about 6.7 million
    // years and would fit in a 32-bit year, as would 6000000 years, yet both are expected to end
    // at the first step.
    for (const char* text : {"FREQ=MONTHLY;INTERVAL=2147483647", "FREQ=MONTHLY;INTERVAL=80000000",
                             "FREQ=YEARLY;INTERVAL=2147483647", "FREQ=YEARLY;INTERVAL=6000000",
                             "FREQ=YEARLY;INTERVAL=2147483647;BYMONTH=1"}) {
        Ref<JKWCalRepetition> rule = startedRule(text, localDate(2015, 1, 1));
        EXPECT_EQ(rule->nextRepetitionInstance(rule->firstRepetitionInstance()).day, 0) << text;
    }
    // 2147483647 minutes are about 4083 years: still within the calendar.
    Ref<JKWCalRepetition> minutely = startedRule("FREQ=MINUTELY;INTERVAL=2147483647", localDate(2015, 1, 1));
    // 2147483647 minutes are 1491308 days and 127 minutes, hence the time 02:07. The number of
    // days is a multiple of 7, so the weekday stays Thursday. In seconds the same interval would
    // overflow 32 bits.
    EXPECT_EQ(describe(minutely->nextRepetitionInstance(minutely->firstRepetitionInstance())), "6098-01-23 02:07 w4");
}

// The search returns the first occurrence that is not before the given date, and the rule's limits
// apply to it as they do to stepping.
TEST(JKWCalRepetitionStepping, FindsTheFirstOccurrenceOnOrAfterADay) {
    // The occurrences run January 5, 8, 12, 15, 19 and 22, at 09:00. A search from late on the
    // 20th and one from midnight on the 22nd both end at the 22nd.
    Ref<JKWCalRepetition> rule = startedRule("FREQ=WEEKLY;BYDAY=MO,TH", localDate(2015, 1, 5, 9));
    EXPECT_EQ(describe(rule->repetitionInstanceAtOrAfterDate(localDate(2015, 1, 20, 23))), "2015-01-22 09:00 w4");
    EXPECT_EQ(describe(rule->repetitionInstanceAtOrAfterDate(localDate(2015, 1, 22))), "2015-01-22 09:00 w4");
    // A date before the start gives the start, since there is no earlier occurrence.
    EXPECT_EQ(describe(rule->repetitionInstanceAtOrAfterDate(localDate(2014, 1, 1))), "2015-01-05 09:00 w1");
    // With three occurrences the rule stops on January 12, so a search from February finds nothing
    // and returns an ended record. The new count takes effect on a rule that has already been
    // searched.
    rule->setRecurrenceCount(3);
    EXPECT_EQ(describe(rule->repetitionInstanceAtOrAfterDate(localDate(2015, 2, 1))), "ended");

    // The text leaves out the start and puts a space after each date, the last one included. With
    // a count of 3, two dates remain.
    EXPECT_EQ(textOf(rule->testString()), "1/8/2015 1/12/2015 ");
    // Without a limit the listing stops after ten dates, so it also returns for an endless rule.
    Ref<JKWCalRepetition> daily = startedRule("FREQ=DAILY", localDate(2015, 1, 30));
    EXPECT_EQ(textOf(daily->testString()),
              "1/31/2015 2/1/2015 2/2/2015 2/3/2015 2/4/2015 2/5/2015 2/6/2015 2/7/2015 2/8/2015 2/9/2015 ");
}

// The conversion is static and needs no rule. The record has just its date and clock fields filled
// in here, and the expected date is built without the 59 seconds.
TEST(JKWCalRepetitionStepping, MakesDatesFromRecordsWithoutSeconds) {
    JKWRepetitionInstance r;
    r.year = 2015;
    r.month = 7;
    r.day = 4;
    r.hour = 18;
    r.minute = 45;
    r.second = 59;
    EXPECT_EQ(describe(JKWCalRepetition::dateForInstance(r)), describe(localDate(2015, 7, 4, 18, 45)));
    Ref<JKWCalRepetition> unstarted = JKWCalRepetition::initWithRRule(NS("FREQ=DAILY"));
    // A rule that has been parsed but given no start answers with an ended record, so a walk begun
    // too early stops at once.
    EXPECT_EQ(unstarted->firstRepetitionInstance().day, 0);
}

// The examples of RFC 5545's recurrence section that this rule subset can state, from their
// start in New York. The UNTIL examples appear without their end, which is read as a whole day.
TEST(JKWCalRepetitionStepping, FollowsTheStandardsExamplesInItsSubset) {
    // Unlike in the stepping tables, the list begins with the first occurrence. It may stop before
    // the rule does; where a COUNT is to be proved, one more entry, "ended", follows the last
    // date.
    struct Example {
        const char* rule;
        Ref<NSDate> start;
        std::vector<std::string> dates;  // "yyyy-mm-dd hh:mm", or "ended"
    };
    // These texts carry no weekday, which sets them apart from those of the stepping tables.
    auto at9 = [](int year, int month, int day) { return describeLocal(year, month, day, 9); };
    // The two rules with BYDAY=TU,SU differ in WKST alone. From Tuesday 1997-08-05, a Monday week
    // still holds Sunday the 10th, and the next week used is the 18th to the 24th. A Sunday week
    // began on the 3rd, before the start, so the next Sunday is the 17th.
    const Example examples[] = {
        {"FREQ=DAILY;COUNT=10",
         localDate(1997, 9, 2, 9),
         {at9(1997, 9, 2), at9(1997, 9, 3), at9(1997, 9, 4), at9(1997, 9, 5), at9(1997, 9, 6), at9(1997, 9, 7),
          at9(1997, 9, 8), at9(1997, 9, 9), at9(1997, 9, 10), at9(1997, 9, 11), "ended"}},
        {"FREQ=DAILY;INTERVAL=2", localDate(1997, 9, 2, 9), {at9(1997, 9, 2), at9(1997, 9, 4), at9(1997, 9, 6)}},
        {"FREQ=DAILY;INTERVAL=10;COUNT=5",
         localDate(1997, 9, 2, 9),
         {at9(1997, 9, 2), at9(1997, 9, 12), at9(1997, 9, 22), at9(1997, 10, 2), at9(1997, 10, 12), "ended"}},
        {"FREQ=WEEKLY;COUNT=10",
         localDate(1997, 9, 2, 9),
         {at9(1997, 9, 2), at9(1997, 9, 9), at9(1997, 9, 16), at9(1997, 9, 23), at9(1997, 9, 30), at9(1997, 10, 7),
          at9(1997, 10, 14), at9(1997, 10, 21), at9(1997, 10, 28), at9(1997, 11, 4), "ended"}},
        {"FREQ=WEEKLY;INTERVAL=2;WKST=SU",
         localDate(1997, 9, 2, 9),
         {at9(1997, 9, 2), at9(1997, 9, 16), at9(1997, 9, 30), at9(1997, 10, 14)}},
        {"FREQ=WEEKLY;COUNT=10;WKST=SU;BYDAY=TU,TH",
         localDate(1997, 9, 2, 9),
         {at9(1997, 9, 2), at9(1997, 9, 4), at9(1997, 9, 9), at9(1997, 9, 11), at9(1997, 9, 16), at9(1997, 9, 18),
          at9(1997, 9, 23), at9(1997, 9, 25), at9(1997, 9, 30), at9(1997, 10, 2), "ended"}},
        {"FREQ=WEEKLY;INTERVAL=2;WKST=SU;BYDAY=MO,WE,FR",
         localDate(1997, 9, 1, 9),
         {at9(1997, 9, 1), at9(1997, 9, 3), at9(1997, 9, 5), at9(1997, 9, 15), at9(1997, 9, 17), at9(1997, 9, 19),
          at9(1997, 9, 29), at9(1997, 10, 1), at9(1997, 10, 3), at9(1997, 10, 13), at9(1997, 10, 15),
          at9(1997, 10, 17), at9(1997, 10, 27), at9(1997, 10, 29), at9(1997, 10, 31), at9(1997, 11, 10),
          at9(1997, 11, 12), at9(1997, 11, 14), at9(1997, 11, 24), at9(1997, 11, 26), at9(1997, 11, 28),
          at9(1997, 12, 8), at9(1997, 12, 10), at9(1997, 12, 12), at9(1997, 12, 22)}},
        {"FREQ=WEEKLY;INTERVAL=2;COUNT=8;WKST=SU;BYDAY=TU,TH",
         localDate(1997, 9, 2, 9),
         {at9(1997, 9, 2), at9(1997, 9, 4), at9(1997, 9, 16), at9(1997, 9, 18), at9(1997, 9, 30), at9(1997, 10, 2),
          at9(1997, 10, 14), at9(1997, 10, 16), "ended"}},
        {"FREQ=MONTHLY;COUNT=10;BYDAY=1FR",
         localDate(1997, 9, 5, 9),
         {at9(1997, 9, 5), at9(1997, 10, 3), at9(1997, 11, 7), at9(1997, 12, 5), at9(1998, 1, 2), at9(1998, 2, 6),
          at9(1998, 3, 6), at9(1998, 4, 3), at9(1998, 5, 1), at9(1998, 6, 5), "ended"}},
        {"FREQ=MONTHLY;BYMONTHDAY=-3",
         localDate(1997, 9, 28, 9),
         {at9(1997, 9, 28), at9(1997, 10, 29), at9(1997, 11, 28), at9(1997, 12, 29), at9(1998, 1, 29),
          at9(1998, 2, 26)}},
        {"FREQ=MONTHLY;COUNT=10;BYMONTHDAY=2,15",
         localDate(1997, 9, 2, 9),
         {at9(1997, 9, 2), at9(1997, 9, 15), at9(1997, 10, 2), at9(1997, 10, 15), at9(1997, 11, 2), at9(1997, 11, 15),
          at9(1997, 12, 2), at9(1997, 12, 15), at9(1998, 1, 2), at9(1998, 1, 15), "ended"}},
        {"FREQ=MONTHLY;COUNT=10;BYMONTHDAY=1,-1",
         localDate(1997, 9, 30, 9),
         {at9(1997, 9, 30), at9(1997, 10, 1), at9(1997, 10, 31), at9(1997, 11, 1), at9(1997, 11, 30), at9(1997, 12, 1),
          at9(1997, 12, 31), at9(1998, 1, 1), at9(1998, 1, 31), at9(1998, 2, 1), "ended"}},
        {"FREQ=MONTHLY;INTERVAL=18;COUNT=10;BYMONTHDAY=10,11,12,13,14,15",
         localDate(1997, 9, 10, 9),
         {at9(1997, 9, 10), at9(1997, 9, 11), at9(1997, 9, 12), at9(1997, 9, 13), at9(1997, 9, 14), at9(1997, 9, 15),
          at9(1999, 3, 10), at9(1999, 3, 11), at9(1999, 3, 12), at9(1999, 3, 13), "ended"}},
        {"FREQ=YEARLY;COUNT=10;BYMONTH=6,7",
         localDate(1997, 6, 10, 9),
         {at9(1997, 6, 10), at9(1997, 7, 10), at9(1998, 6, 10), at9(1998, 7, 10), at9(1999, 6, 10), at9(1999, 7, 10),
          at9(2000, 6, 10), at9(2000, 7, 10), at9(2001, 6, 10), at9(2001, 7, 10), "ended"}},
        {"FREQ=YEARLY;INTERVAL=2;COUNT=10;BYMONTH=1,2,3",
         localDate(1997, 3, 10, 9),
         {at9(1997, 3, 10), at9(1999, 1, 10), at9(1999, 2, 10), at9(1999, 3, 10), at9(2001, 1, 10), at9(2001, 2, 10),
          at9(2001, 3, 10), at9(2003, 1, 10), at9(2003, 2, 10), at9(2003, 3, 10), "ended"}},
        {"FREQ=HOURLY;INTERVAL=3",
         localDate(1997, 9, 2, 9),
         {describeLocal(1997, 9, 2, 9), describeLocal(1997, 9, 2, 12), describeLocal(1997, 9, 2, 15)}},
        {"FREQ=MINUTELY;INTERVAL=15;COUNT=6",
         localDate(1997, 9, 2, 9),
         {describeLocal(1997, 9, 2, 9), describeLocal(1997, 9, 2, 9, 15), describeLocal(1997, 9, 2, 9, 30),
          describeLocal(1997, 9, 2, 9, 45), describeLocal(1997, 9, 2, 10), describeLocal(1997, 9, 2, 10, 15),
          "ended"}},
        {"FREQ=MINUTELY;INTERVAL=90;COUNT=4",
         localDate(1997, 9, 2, 9),
         {describeLocal(1997, 9, 2, 9), describeLocal(1997, 9, 2, 10, 30), describeLocal(1997, 9, 2, 12),
          describeLocal(1997, 9, 2, 13, 30), "ended"}},
        {"FREQ=WEEKLY;INTERVAL=2;COUNT=4;BYDAY=TU,SU;WKST=MO",
         localDate(1997, 8, 5, 9),
         {at9(1997, 8, 5), at9(1997, 8, 10), at9(1997, 8, 19), at9(1997, 8, 24), "ended"}},
        {"FREQ=WEEKLY;INTERVAL=2;COUNT=4;BYDAY=TU,SU;WKST=SU",
         localDate(1997, 8, 5, 9),
         {at9(1997, 8, 5), at9(1997, 8, 17), at9(1997, 8, 19), at9(1997, 8, 31), "ended"}},
        {"FREQ=MONTHLY;BYMONTHDAY=15,30;COUNT=5",
         localDate(2007, 1, 15, 9),
         {at9(2007, 1, 15), at9(2007, 1, 30), at9(2007, 2, 15), at9(2007, 3, 15), at9(2007, 3, 30), "ended"}},
    };
    for (const Example& example : examples) {
        Ref<JKWCalRepetition> rule = startedRule(example.rule, example.start);
        if (rule)
            EXPECT_EQ(occurrences(rule, static_cast<int>(example.dates.size())), example.dates) << example.rule;
    }
}

// New York skips 02:00 to 03:00 on the second Sunday of March and repeats 01:00 to 02:00 on the
// first Sunday of November. An occurrence that falls in the skipped hour happens at 03:30; the
// ones after it keep the rule's own clock time. The moments were checked against dateutil and
// zoneinfo.
TEST(JKWCalRepetitionStepping, AnOccurrenceMovedByASkippedHourLeavesTheLaterOnesAlone) {
    // Moments are compared here instead of the records' own fields, because the question is when
    // an occurrence really happens after its clock time has been resolved.
    struct Case {
        const char* rule;
        Ref<NSDate> start;
        std::vector<Ref<NSDate>> dates;  // the moments of the occurrences after the first
    };
    // In the first row, five months after October 11 is 2012-03-11, when 02:30 does not exist, so
    // the occurrence moves to 03:30. August must return to 02:30; if the moved time were taken as
    // the new base, it and the later dates would stay an hour late.
    const Case cases[] = {
        {"FREQ=MONTHLY;INTERVAL=5",
         localDate(2011, 5, 11, 2, 30),
         {localDate(2011, 10, 11, 2, 30), localDate(2012, 3, 11, 3, 30), localDate(2012, 8, 11, 2, 30),
          localDate(2013, 1, 11, 2, 30), localDate(2013, 6, 11, 2, 30)}},
        {"FREQ=MONTHLY;BYMONTHDAY=11",
         localDate(2012, 2, 11, 2, 30),
         {localDate(2012, 3, 11, 3, 30), localDate(2012, 4, 11, 2, 30), localDate(2012, 5, 11, 2, 30)}},
        {"FREQ=MONTHLY;BYDAY=2SU",
         localDate(2012, 2, 12, 2, 30),
         {localDate(2012, 3, 11, 3, 30), localDate(2012, 4, 8, 2, 30), localDate(2012, 5, 13, 2, 30)}},
        {"FREQ=YEARLY",
         localDate(2011, 3, 11, 2, 30),
         {localDate(2012, 3, 11, 3, 30), localDate(2013, 3, 11, 2, 30), localDate(2014, 3, 11, 2, 30)}},
        {"FREQ=YEARLY;BYMONTH=3,4",
         localDate(2011, 3, 11, 2, 30),
         {localDate(2011, 4, 11, 2, 30), localDate(2012, 3, 11, 3, 30), localDate(2012, 4, 11, 2, 30),
          localDate(2013, 3, 11, 2, 30)}},
        {"FREQ=DAILY", localDate(2012, 3, 10, 2, 30), {localDate(2012, 3, 11, 3, 30), localDate(2012, 3, 12, 2, 30)}},
        // The repeated hour moves nothing either.
        {"FREQ=MONTHLY",
         localDate(2012, 10, 4, 1, 30),
         {localDate(2012, 11, 4, 1, 30), localDate(2012, 12, 4, 1, 30)}},
    };
    for (const Case& c : cases) {
        Ref<JKWCalRepetition> rule = startedRule(c.rule, c.start);
        if (!rule)
            continue;
        std::vector<std::string> expected, found;
        JKWRepetitionInstance r = rule->firstRepetitionInstance();
        for (const Ref<NSDate>& date : c.dates) {
            // The record itself is passed on, not one rebuilt from its date, since a date at 03:30
            // no longer tells that the rule asked for 02:30.
            r = rule->nextRepetitionInstance(r);
            expected.push_back(describe(date));
            found.push_back(describe(JKWCalRepetition::dateForInstance(r)));
        }
        EXPECT_EQ(found, expected) << c.rule;
    }
}
