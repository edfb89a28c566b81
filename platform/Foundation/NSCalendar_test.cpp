/*
 * Checks the calendar against known dates: splitting and composing, adding, month lengths and the
 * limits of its range, with a few checks of time zones and the date formatter. Most tests name
 * their zone through calendarIn, so the machine's own zone does not affect them. The one that
 * follows the defaults changes process-wide state and has to put it back at its end.
 */
#include "platform/Foundation/NSCalendar.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <string>

#include "platform/Foundation/Foundation.h"

namespace {

// Pass only names that exist: an unknown one yields no zone, setTimeZone ignores null, and the
// calendar would silently stay in the default zone.
Ref<NSCalendar> calendarIn(const char* zoneName) {
    Ref<NSCalendar> calendar = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
    calendar->setTimeZone(NSTimeZone::timeZoneWithName(NSString::stringWithUTF8String(zoneName)));
    return calendar;
}

// Era, minute and second stay undefined, which dateFromComponents reads as AD, 0 and 0.
Ref<NSDateComponents> components(NSInteger year, NSInteger month, NSInteger day, NSInteger hour = 0) {
    Ref<NSDateComponents> parts = make<NSDateComponents>();
    parts->setYear(year);
    parts->setMonth(month);
    parts->setDay(day);
    parts->setHour(hour);
    return parts;
}

// Every unit but the era.
constexpr NSCalendarUnit allUnits = NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay |
                                    NSCalendarUnitHour | NSCalendarUnitMinute | NSCalendarUnitSecond |
                                    NSCalendarUnitWeekday;

}  // namespace

TEST(NSCalendar, DecomposesInItsTimeZoneWithSundayAsWeekdayOne) {
    // 2012-05-20 is a Sunday; 01:30 UTC is still Saturday evening in New York.
    Ref<NSDate> date = NSDate::dateWithTimeIntervalSince1970(1337477400);  // 2012-05-20T01:30:00Z
    Ref<NSDateComponents> utc = calendarIn("UTC")->components_fromDate(allUnits, date);
    EXPECT_EQ(utc->year(), 2012);
    EXPECT_EQ(utc->month(), 5);
    EXPECT_EQ(utc->day(), 20);
    EXPECT_EQ(utc->hour(), 1);
    EXPECT_EQ(utc->minute(), 30);
    EXPECT_EQ(utc->weekday(), 1);
    // New York is four hours behind UTC in May, so 01:30 on the 20th is 21:30 on the 19th, a
    // Saturday.
    Ref<NSDateComponents> newYork = calendarIn("America/New_York")->components_fromDate(allUnits, date);
    EXPECT_EQ(newYork->day(), 19);
    EXPECT_EQ(newYork->hour(), 21);
    EXPECT_EQ(newYork->weekday(), 7);
    // Only the day was asked for, so the year must read as undefined rather than 0.
    EXPECT_EQ(calendarIn("UTC")->components_fromDate(NSCalendarUnitDay, date)->year(), NSDateComponentUndefined);
}

// The locale goes from en_US to de_DE and back. A calendar copied from a prototype of the wrong
// locale would show a wrong first weekday in the second or third case.
TEST(NSCalendar, ANewCalendarFollowsTheDefaultLocaleAndZoneOfTheMomentItIsMade) {
    const icu::Locale previous = icu::Locale::getDefault();
    const struct {
        const char* locale;
        const char* zone;
        NSUInteger firstWeekday;
        // The UTC hour at which it is noon in the zone: 12 + 5 = 17 for New York in winter, 12 - 1
        // = 11 for Berlin and 12 - 9 = 3 for Tokyo.
        double noonInUTCHours;
    } cases[] = {{"en_US", "America/New_York", 1, 17}, {"de_DE", "Europe/Berlin", 2, 11}, {"en_US", "Asia/Tokyo", 1, 3}};
    for (const auto& c : cases) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(c.locale), status);
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(NSString::stringWithUTF8String(c.zone)).get());
        Ref<NSCalendar> calendar = NSCalendar::currentCalendar();
        EXPECT_EQ(calendar->firstWeekday(), c.firstWeekday) << c.locale;
        EXPECT_EQ(calendar->timeZone()->name()->UTF8String(), std::string(c.zone));
        // Noon on 1 March 2024 in the zone; that day began at 1709251200 in UTC.
        Ref<NSDate> noon = calendar->dateFromComponents(components(2024, 3, 1, 12).get());
        EXPECT_EQ(noon->timeIntervalSince1970(), 1709251200 + c.noonInUTCHours * 3600) << c.zone;
    }
    UErrorCode status = U_ZERO_ERROR;
    // The default locale belongs to the whole process, so later tests would otherwise run in the
    // last case's locale.
    icu::Locale::setDefault(previous, status);
    NSTimeZone::setDefaultTimeZone(nullptr);
}

TEST(NSCalendar, ComposingRollsOverFieldsOutOfRange) {
    Ref<NSCalendar> calendar = calendarIn("UTC");
    // Compares moments, not fields, so two spellings of one date count as the same.
    auto same = [&](Ref<NSDateComponents> a, Ref<NSDateComponents> b) {
        return calendar->dateFromComponents(a)->isEqualToDate(calendar->dateFromComponents(b));
    };
    EXPECT_TRUE(same(components(2012, 13, 1), components(2013, 1, 1)));
    // 2012 is a leap year: February 30 is one day past the 29th.
    EXPECT_TRUE(same(components(2012, 2, 30), components(2012, 3, 1)));
    // Hour 25 is one day and one hour.
    EXPECT_TRUE(same(components(2012, 5, 17, 25), components(2012, 5, 18, 1)));
    // Midnight UTC on this day is the reference date itself, hence exactly 0.
    EXPECT_EQ(calendar->dateFromComponents(components(2001, 1, 1))->timeIntervalSinceReferenceDate(), 0);
}

TEST(NSCalendar, AddingAMonthClampsToItsLastDay) {
    Ref<NSCalendar> calendar = calendarIn("Europe/Berlin");
    Ref<NSDateComponents> oneMonth = make<NSDateComponents>();
    oneMonth->setMonth(1);
    struct Case {
        NSInteger fromYear, fromMonth, fromDay, toMonth, toDay;
    };
    // In turn: a leap February, a common February, a 31st clamped to a 30-day month, and a 30th
    // that fits unchanged.
    const Case cases[] = {{2012, 1, 31, 2, 29}, {2013, 1, 31, 2, 28}, {2012, 3, 31, 4, 30}, {2012, 3, 30, 4, 30}};
    for (const Case& c : cases) {
        Ref<NSDate> from = calendar->dateFromComponents(components(c.fromYear, c.fromMonth, c.fromDay, 9));
        Ref<NSDate> to = calendar->dateByAddingComponents_toDate_options(oneMonth, from, 0);
        Ref<NSDateComponents> parts = calendar->components_fromDate(allUnits, to);
        EXPECT_EQ(parts->month(), c.toMonth);
        EXPECT_EQ(parts->day(), c.toDay);
        // The clamp may move the day but not the time of day.
        EXPECT_EQ(parts->hour(), 9);
    }
    // A day across the change to summer time is 23 hours long: the wall-clock time stays.
    Ref<NSDateComponents> oneDay = make<NSDateComponents>();
    oneDay->setDay(1);
    // Summer time began in Berlin on 25 March 2012. Noon is 11:00 UTC on the 24th and 10:00 UTC on
    // the 25th, hence 23 hours.
    Ref<NSDate> before = calendar->dateFromComponents(components(2012, 3, 24, 12));
    Ref<NSDate> after = calendar->dateByAddingComponents_toDate_options(oneDay, before, 0);
    EXPECT_EQ(after->timeIntervalSinceDate(before), 23 * 3600);
}

TEST(NSTimeZone, NamedAndFixedOffsetZones) {
    Ref<NSTimeZone> newYork = NSTimeZone::timeZoneWithName(NS("America/New_York"));
    ASSERT_TRUE(newYork);
    // The first moment lies in May 2012, on daylight time, and the second in January 2012, on
    // standard time, so one zone must give two offsets.
    EXPECT_EQ(newYork->secondsFromGMTForDate(NSDate::dateWithTimeIntervalSince1970(1337249472)), -4 * 3600);
    EXPECT_EQ(newYork->secondsFromGMTForDate(NSDate::dateWithTimeIntervalSince1970(1326585600)), -5 * 3600);
    EXPECT_FALSE(NSTimeZone::timeZoneWithName(NS("Nowhere/Atlantis")));

    // 5 hours 30 minutes is 19800 seconds; the name spells it as a sign, two digits of hours and
    // two of minutes.
    Ref<NSTimeZone> india = NSTimeZone::timeZoneForSecondsFromGMT(5 * 3600 + 30 * 60);
    EXPECT_EQ(india->name()->UTF8String(), "GMT+0530");
    EXPECT_EQ(india->secondsFromGMT(), 19800);
    EXPECT_EQ(NSTimeZone::timeZoneForSecondsFromGMT(-3600)->name()->UTF8String(), "GMT-0100");
    // An offset of 19 hours is refused with null, not clamped.
    EXPECT_FALSE(NSTimeZone::timeZoneForSecondsFromGMT(19 * 3600));

    EXPECT_EQ(NSTimeZone::timeZoneWithAbbreviation(NS("UTC"))->secondsFromGMT(), 0);
    // Looking the zone up by name or by abbreviation must give equal zones.
    EXPECT_TRUE(NSTimeZone::timeZoneWithName(NS("UTC"))->isEqual(NSTimeZone::timeZoneWithAbbreviation(NS("UTC"))));
}

TEST(NSDateFormatter, WritesByPatternInItsLocaleAndZone) {
    Ref<NSDateFormatter> formatter = make<NSDateFormatter>();
    formatter->setLocale(NSLocale::localeWithLocaleIdentifier(NS("de_DE")));
    formatter->setTimeZone(NSTimeZone::timeZoneWithName(NS("Europe/Berlin")));
    formatter->setDateFormat(NS("EEEE, d. MMMM yyyy HH:mm"));
    // The moment is 10:11:12 UTC, so 12:11 shows that the Berlin zone was used, and the German day
    // and month names show the locale.
    Ref<NSString> text = formatter->stringFromDate(NSDate::dateWithTimeIntervalSince1970(1337249472));
    EXPECT_EQ(text->UTF8String(), "Donnerstag, 17. Mai 2012 12:11");
}

TEST(NSCalendar, KnowsTheDaysOfEachMonth) {
    Ref<NSCalendar> calendar = calendarIn("Europe/Berlin");
    // 2000 and 1900 test the century rule: a year divisible by 100 is a leap year only if 400
    // divides it too.
    struct Case {
        NSInteger year, month, days;
    };
    // 1500 lies before the change to the Gregorian rules: a Julian leap year.
    const Case cases[] = {{2012, 2, 29}, {2013, 2, 28}, {2000, 2, 29}, {1900, 2, 28}, {1500, 2, 29}, {2013, 4, 30}, {2013, 12, 31}};
    for (const Case& c : cases) {
        // The 15th lies well inside the month, so a shift by the zone's offset could not move it
        // into a neighbouring one.
        Ref<NSDate> date = calendar->dateFromComponents(components(c.year, c.month, 15));
        EXPECT_EQ(calendar->rangeOfUnit_inUnit_forDate(NSCalendarUnitDay, NSCalendarUnitMonth, date),
                  NSMakeRange(1, c.days))
            << c.year << "-" << c.month;
    }
    // An unsupported pair of units and a missing date must both give the not-found range.
    Ref<NSDate> date = calendar->dateFromComponents(components(2013, 2, 1));
    EXPECT_EQ(calendar->rangeOfUnit_inUnit_forDate(NSCalendarUnitMonth, NSCalendarUnitYear, date).location, NSNotFound);
    EXPECT_EQ(calendar->rangeOfUnit_inUnit_forDate(NSCalendarUnitDay, NSCalendarUnitMonth, nullptr).location, NSNotFound);
}

TEST(NSCalendar, RefusesMomentsBeyondItsRange) {
    Ref<NSCalendar> calendar = calendarIn("UTC");
    Ref<NSDate> start = calendar->dateFromComponents(components(2015, 1, 1));
    // Takes the setter as a member pointer, so each call adds an amount of a single unit and
    // leaves the others undefined.
    auto adding = [&](void (NSDateComponents::*setter)(NSInteger), NSInteger amount) {
        Ref<NSDateComponents> step = make<NSDateComponents>();
        (step.get()->*setter)(amount);
        return calendar->dateByAddingComponents_toDate_options(step, start, 0);
    };
    EXPECT_EQ(adding(&NSDateComponents::setMonth, NSIntegerMax - 1), nullptr);
    // The limit is on the distance from 1970, so six million years are too many in either
    // direction.
    EXPECT_EQ(adding(&NSDateComponents::setYear, 6000000), nullptr);
    EXPECT_EQ(adding(&NSDateComponents::setYear, -6000000), nullptr);
    EXPECT_EQ(calendar->dateFromComponents(components(40000000, 2, 1)), nullptr);
    // Far, but within reach.
    Ref<NSDate> far = adding(&NSDateComponents::setYear, 5000000);
    ASSERT_TRUE(far);
    // The average lengths only decide whether the step is accepted. The date itself is exact: 2015
    // + 5,000,000 = 5,002,015.
    EXPECT_EQ(calendar->components_fromDate(allUnits, far)->year(), 5002015);
    // Composing and splitting again must return the same year, this time without any adding.
    EXPECT_EQ(calendar->components_fromDate(allUnits, calendar->dateFromComponents(components(5000000, 2, 1)))->year(),
              5000000);
}
