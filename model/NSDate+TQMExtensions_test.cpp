/*
 * Checks the date helpers against fixed local dates: starts of days, weeks and months, component
 * arithmetic, range labels and the wording for days near today. The fixture pins the time zone and
 * locale, so day boundaries and expected strings do not depend on the machine. The one test that
 * needs a "today" sets its own clock. Expected times and short dates come from a formatter under
 * the same locale, not from literals.
 */
#include <gtest/gtest.h>

#include <string>

#include "calendar/TestSupport/CalendarTestSupport.h"
#include "foundation/TestSupport/DateTestSupport.h"
#include "model/NSDate+TQMExtensions.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/VirtualClock.h"

using vorn_test::localDate;
using vorn_test::textOf;

namespace {

class DateHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { TQMUseSourceTreeResources(); }

    // Only the time style is set, so the locale's own spelling of the time becomes the expectation
    // instead of a string fixed here.
    static std::string timeOnly(NSDate* date) {
        Ref<NSDateFormatter> formatter = make<NSDateFormatter>();
        formatter->setTimeStyle(NSDateFormatterShortStyle);
        return textOf(formatter->stringFromDate(date));
    }
    static std::string dateOnly(NSDate* date) {
        Ref<NSDateFormatter> formatter = make<NSDateFormatter>();
        formatter->setDateStyle(NSDateFormatterShortStyle);
        return textOf(formatter->stringFromDate(date));
    }

private:
    // Held as members, the zone and locale are in force before SetUp runs and until the test
    // object is destroyed. The test framework builds a new fixture for each test.
    vorn_test::ScopedDefaultTimeZone _zone{vorn_test::calendarTestZone};
    vorn_test::ScopedCurrentLocale _locale{"en_US"};
};

TEST_F(DateHelpersTest, WeeksStartOnTheAskedWeekday) {
    // 2015-03-08 is a Sunday, 2015-03-09 a Monday.
    struct Case {
        // The input day is in March 2015; weekdays count from 1 for Sunday to 7 for Saturday.
        int day, weekday, expectedDay, expectedMonth;
    } cases[] = {
        {8, 2, 2, 3},   // Sunday, weeks from Monday: the Monday six days earlier
        {9, 2, 9, 3},   // Monday itself
        {14, 2, 9, 3},  // Saturday
        {8, 1, 8, 3},   // Sunday, weeks from Sunday
        {7, 1, 1, 3},   // Saturday, weeks from Sunday
        {2, 7, 28, 2},  // Monday, weeks from Saturday: into February
    };
    for (const Case& c : cases) {
        // The input is at 15:30 and the expected date at midnight, so the helper must drop the
        // time as well as step back. For {2, 7} it goes from Monday 2 March back two days to
        // Saturday 28 February.
        Ref<NSDate> start = beginningOfWeekStartingOnWeekday(localDate(2015, 3, c.day, 15, 30), c.weekday);
        EXPECT_TRUE(start->isEqual(localDate(2015, c.expectedMonth, c.expectedDay)))
            << c.day << " from weekday " << c.weekday << ": " << textOf(start->description());
    }
    // The calendar's own first weekday (Sunday in the test locale) for 0 and below.
    EXPECT_TRUE(beginningOfWeek(localDate(2015, 3, 11, 9))->isEqual(localDate(2015, 3, 8)));
    // Both dates are at 09:00, so the answer must rest on the day alone and not on being midnight.
    EXPECT_TRUE(isFirstDayOfWeek(localDate(2015, 3, 8, 9)));
    EXPECT_FALSE(isFirstDayOfWeek(localDate(2015, 3, 9, 9)));
}

TEST_F(DateHelpersTest, DaysMonthsAndComponents) {
    // A leap day at the end of a month: the next day crosses into March, and the same date is
    // missing a year later.
    Ref<NSDate> moment = localDate(2016, 2, 29, 17, 45, 12);
    EXPECT_TRUE(beginningOfDay(moment)->isEqual(localDate(2016, 2, 29)));
    EXPECT_TRUE(beginningOfPreviousDay(moment)->isEqual(localDate(2016, 2, 28)));
    EXPECT_TRUE(beginningOfNextDay(moment)->isEqual(localDate(2016, 3, 1)));
    EXPECT_TRUE(beginningOfMonth(moment)->isEqual(localDate(2016, 2, 1)));
    EXPECT_TRUE(beginningOfHour(moment)->isEqual(localDate(2016, 2, 29, 17)));
    EXPECT_TRUE(beginningOfMinute(moment)->isEqual(localDate(2016, 2, 29, 17, 45)));
    EXPECT_TRUE(dateWithHours_minutes_seconds(moment, 8, 5, 0)->isEqual(localDate(2016, 2, 29, 8, 5)));
    // 2017 has no 29 February, so the result settles on the 28th and keeps 17:45:12.
    EXPECT_TRUE(dateByAdding_toComponentWithKey(moment, 1, NS("year"))->isEqual(localDate(2017, 2, 28, 17, 45, 12)));
    EXPECT_TRUE(dateByAdding_toComponentWithKey(moment, -2, NS("day"))->isEqual(localDate(2016, 2, 27, 17, 45, 12)));
    // An unknown component name must raise, not return the date unchanged.
    EXPECT_THROW(dateByAdding_toComponentWithKey(moment, 1, NS("fortnight")), NSException);
    EXPECT_EQ(day(moment), 29);
    EXPECT_EQ(month(moment), 2);
    EXPECT_EQ(year(moment), 2016);
    EXPECT_EQ(dayOfWeekIndex(moment), 2);  // a Monday
    EXPECT_TRUE(sameDayAsDate(moment, localDate(2016, 2, 29)));
    EXPECT_FALSE(sameDayAsDate(moment, localDate(2016, 3, 1)));
    // Midnight answers itself; across the spring change a day is 23 hours long.
    Ref<NSDate> midnight = localDate(2016, 3, 13);
    EXPECT_EQ(beginningOfDay(midnight), midnight);
    // Adding a fixed 86400 seconds here would land on 01:00 of 14 March, so the helper has to step
    // by calendar day.
    EXPECT_DOUBLE_EQ(beginningOfNextDay(midnight)->timeIntervalSinceDate(midnight), 23 * 3600.0);
    EXPECT_FALSE(beginningOfDay(nullptr));
}

TEST_F(DateHelpersTest, RangeLabelsNameTheMonthsTheyNeed) {
    struct Case {
        Ref<NSDate> from, to;
        const char* expected;
    } cases[] = {
        {localDate(2015, 3, 3), localDate(2015, 3, 3, 18), "March 3"},
        {localDate(2015, 3, 3), localDate(2015, 3, 9), "March 3-9"},
        {localDate(2015, 11, 28), localDate(2015, 12, 2), "November 28 - December 2"},
        {localDate(2014, 12, 28), localDate(2015, 1, 3), "December 28 2014 - January 3 2015"},
    };
    // The year appears only when the two ends differ in it, and the month is named once when they
    // share it. The 18:00 end in the first case shows that times do not matter.
    for (const Case& c : cases)
        EXPECT_EQ(textOf(shortStringForRangeToDay(c.from, c.to)), c.expected);
}

TEST_F(DateHelpersTest, HumanReadableStringsNameTheDaysAroundToday) {
    // Stands at 09:00 on 10 June 2015 and must stay alive while the helpers decide what today is.
    VirtualClock clock(localDate(2015, 6, 10, 9)->timeIntervalSinceReferenceDate());
    Ref<NSDate> todayAtThree = localDate(2015, 6, 10, 15);
    // Only 9 hours 1 minute before the clock, as tomorrow's 00:01 is 15 hours 1 minute after it.
    // Both are under 24 hours away, so the names must follow calendar days and not elapsed time.
    Ref<NSDate> yesterday = localDate(2015, 6, 9, 23, 59);
    Ref<NSDate> tomorrow = localDate(2015, 6, 11, 0, 1);
    Ref<NSDate> nextWeek = localDate(2015, 6, 17, 15);
    EXPECT_EQ(textOf(humanReadableDateAndTimeString(todayAtThree)), "Today, " + timeOnly(todayAtThree));
    EXPECT_EQ(textOf(humanReadableDateString(yesterday)), "Yesterday");
    EXPECT_EQ(textOf(humanReadableDateString(tomorrow)), "Tomorrow");
    EXPECT_EQ(textOf(humanReadableDateAndTimeString(nextWeek)), dateOnly(nextWeek) + ", " + timeOnly(nextWeek));
    EXPECT_EQ(textOf(humanReadableDateString(nextWeek)), dateOnly(nextWeek));
    // Without a date style no day is named.
    EXPECT_EQ(textOf(humanReadableStringWithDateStyle_timeStyle(todayAtThree, NSDateFormatterNoStyle,
                                                               NSDateFormatterShortStyle)),
              timeOnly(todayAtThree));

    Ref<_HumanReadableDateAndTimeTransformer> transformer = make<_HumanReadableDateAndTimeTransformer>();
    EXPECT_EQ(textOf(cast<NSString>(transformer->transformedValue(todayAtThree))), "Today, " + timeOnly(todayAtThree));
    // A value that is not a date must come out as empty text, not as the string passed in.
    EXPECT_EQ(textOf(cast<NSString>(transformer->transformedValue(NS("not a date")))), "");
}

}  // namespace
