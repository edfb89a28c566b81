/*
 * Tests the date writers and readers: exact texts for chosen times, refusal of malformed text,
 * round trips between the two, and agreement with the calendar and with Python. Many times are
 * given as offsets in seconds from may17, which itself counts from 2001-01-01 00:00 UTC. The
 * default time zone is switched through DefaultTimeZone and the clock through VirtualClock, both
 * local objects of the test that needs them. The date-only readers keep the calendar of their
 * first call, so no test should make that first call while it has the zone switched.
 */
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

#include "foundation/TestSupport/PythonOracle.h"
#include "platform/Foundation/NSDateComponents.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/VirtualClock.h"

namespace {

// 2012-05-17T10:11:12Z
constexpr NSTimeInterval may17 = 358942272.0;

Ref<NSDate> dateAt(NSTimeInterval t) { return NSDate::dateWithTimeIntervalSinceReferenceDate(t); }

// A null string becomes "(null)", so a writer that answers null shows up as a failed comparison
// instead of a null dereference.
std::string dateText(NSString* string) { return string ? string->UTF8String() : std::string("(null)"); }

Ref<NSString> dateString(const char* utf8) { return NSString::stringWithUTF8String(utf8); }

// Switches the process's default time zone for one test.
class DefaultTimeZone {
public:
    // The old zone is saved before the new one is set. The destructor puts it back, also when a
    // failed ASSERT returns early from the test, so later tests do not run in the wrong zone.
    explicit DefaultTimeZone(const char* name) : _previous(NSTimeZone::defaultTimeZone()) {
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(dateString(name)));
    }
    ~DefaultTimeZone() { NSTimeZone::setDefaultTimeZone(_previous); }

private:
    Ref<NSTimeZone> _previous;
};

}  // namespace

TEST(NSDateTQExtensions, WritersRoundToTheMillisecondAndCarryIntoTheNextSecond) {
    struct Case {
        NSTimeInterval t;
        const char* xml;
        const char* ics;
        const char* transaction;
    };
    // The fraction is taken from the floor of the time, so -0.25 is 0.75 s after 23:59:59 and
    // gives 750 ms. For 0.9996 the rounding gives 1000 ms; the writer then takes its fields from a
    // time one second later and sets the milliseconds to 0. The last case carries in this way
    // through minute, hour and day.
    const Case cases[] = {
        {may17, "2012-05-17T10:11:12.000Z", "20120517T101112Z", "20120517101112"},
        {may17 + 0.5, "2012-05-17T10:11:12.500Z", "20120517T101112Z", "20120517101112"},
        {may17 + 0.9996, "2012-05-17T10:11:13.000Z", "20120517T101113Z", "20120517101113"},
        {may17 + 0.0625, "2012-05-17T10:11:12.062Z", "20120517T101112Z", "20120517101112"},  // 62.5 to even
        {may17 + 0.1875, "2012-05-17T10:11:12.188Z", "20120517T101112Z", "20120517101112"},  // 187.5 to even
        {-0.25, "2000-12-31T23:59:59.750Z", "20001231T235959Z", "20001231235959"},
        {86400.0 - 0.0001, "2001-01-02T00:00:00.000Z", "20010102T000000Z", "20010102000000"},
    };
    for (const Case& c : cases) {
        Ref<NSDate> date = dateAt(c.t);
        // The three forms share one writer, so the carry must also show in the two that print no
        // milliseconds.
        EXPECT_EQ(dateText(xmlString(date)), c.xml) << c.t;
        EXPECT_EQ(dateText(icsDateString(date)), c.ics) << c.t;
        EXPECT_EQ(dateText(vornixSyncTransactionDateString(date)), c.transaction) << c.t;
    }
    EXPECT_FALSE(xmlString(nullptr));
}

TEST(NSDateTQExtensions, LocalWritersUseTheCurrentZoneOfEachCall) {
    // The fraction .9997 also rounds up, to 22:11:12 UTC. That is still 17 May in UTC but 10:11:12
    // on 18 May in Auckland, so the same date object must give two different days.
    Ref<NSDate> lateEvening = dateAt(may17 + 12 * 3600 - 0.0003);  // 22:11:11.9997 UTC
    {
        DefaultTimeZone zone("UTC");
        EXPECT_EQ(dateText(xmlDateString(lateEvening)), "2012-05-17");
        EXPECT_EQ(dateText(icsDateOnlyString(lateEvening)), "20120517");
    }
    {
        DefaultTimeZone zone("Pacific/Auckland");  // UTC+12 in May
        EXPECT_EQ(dateText(xmlDateString(lateEvening)), "2012-05-18");
        EXPECT_EQ(dateText(icsDateOnlyString(lateEvening)), "20120518");
    }
    {
        // 23:59:59.9996 local time is written as the next day.
        DefaultTimeZone zone("America/New_York");  // UTC-4 in May
        // Taking off 10:11:12 gives midnight UTC on 17 May, and four hours more give midnight in
        // New York. A day later less 0.0004 s is 23:59:59.9996 on 17 May there, and the carry
        // moves it to the 18th.
        Ref<NSDate> almostMidnight = dateAt(may17 - 10 * 3600 - 11 * 60 - 12 + 4 * 3600 + 86400 - 0.0004);
        EXPECT_EQ(dateText(xmlDateString(almostMidnight)), "2012-05-18");
    }
}

TEST(NSDateTQExtensions, WritersRaiseForADateTheCalendarCannotDecompose) {
    // Some 30 million years away: beyond the calendar's reach.
    EXPECT_THROW(xmlString(dateAt(1e15)), NSException);
    // The calendar returns no fields for such a date, and the writer raises before it formats
    // anything.
    EXPECT_THROW(icsDateString(dateAt(-1e15)), NSException);
}

TEST(NSDateTQExtensions, XMLDateTimeReaderAcceptsOnlyTheFixedForm) {
    struct Case {
        const char* text;
        double expected;  // NAN: refused
    };
    // An offset is subtracted to reach UTC, so +05:30 gives an earlier time and -01:00 a later
    // one. Second 60 is added to the start of the minute and lands 48 s after second 12. Text
    // after a complete offset is ignored, while "Z" must end the text. With ten fraction digits,
    // the tenth stands where "Z" or a sign is required. "+99:00" passes the digit checks, so its
    // refusal comes from the step that makes the time zone or the date.
    const Case cases[] = {
        {"2012-05-17T10:11:12Z", may17},
        {"2012-05-17T10:11:12.5Z", may17 + 0.5},
        {"2012-05-17T10:11:12.123456789+05:30", may17 - 5.5 * 3600 + 0.123456789},
        {"2012-05-17T10:11:12-01:00", may17 + 3600},
        {"2012-05-17T11:11:12Z", may17 + 3600},
        {"2012-05-17T10:11:60Z", may17 + 48},
        {"2012-05-17T10:11:12+05:30 and more", may17 - 5.5 * 3600},
        {"2012-05-17T10:11:12.1234567890Z", NAN},
        {"2012-05-17T10:11:12z", NAN},
        {"2012-05-17T10:11:12+0530", NAN},
        {"2012-05-17T10:11:12", NAN},
        {"2012-05-17T10:11:12ZZ", NAN},
        {"2012-05-17T10:11:12.Z", NAN},
        {"2012-05-17t10:11:12Z", NAN},
        {"2012-05-17 10:11:12Z", NAN},
        {"2012-5-17T10:11:12Z", NAN},
        {"2012-05-17T10:11:12+99:00", NAN},
        {"2012-05-17T10", NAN},
        {"", NAN},
        {"2012-05-17T10:11:12\xC3\xA9Z", NAN},
    };
    for (const Case& c : cases) {
        Ref<NSDate> date = NSDate_TQExtensions::initWithXMLString(dateString(c.text));
        // NAN is equal to nothing, itself included, so the refused cases have to be picked out
        // with isnan.
        if (std::isnan(c.expected)) {
            EXPECT_FALSE(date) << c.text;
        } else {
            // ASSERT leaves the test on a null date, which the next line would dereference.
            ASSERT_TRUE(date) << c.text;
            EXPECT_NEAR(date->timeIntervalSinceReferenceDate(), c.expected, 1e-6) << c.text;
        }
    }
    EXPECT_FALSE(NSDate_TQExtensions::initWithXMLString(nullptr));
}

TEST(NSDateTQExtensions, UTCXMLDateTimesReadExactlyAsTheCalendarComposesThem) {
    struct Case {
        int year, month, day, hour, minute;
    };
    // Leap days and century years, month and year ends, the earliest years read without the
    // calendar and the first before them, and fields that run over, which the calendar wraps.
    const Case cases[] = {
        {2012, 5, 17, 10, 11}, {2000, 2, 29, 23, 59}, {1900, 2, 28, 0, 0},  {2100, 3, 1, 12, 0},
        {2024, 12, 31, 23, 59}, {1970, 1, 1, 0, 0},  {1969, 12, 31, 23, 59}, {1600, 1, 1, 0, 0},
        {1599, 12, 31, 23, 59}, {9999, 12, 31, 23, 59}, {2021, 2, 29, 8, 0}, {2021, 13, 1, 0, 0},
        {2021, 0, 10, 0, 0},   {2021, 4, 31, 0, 0},  {2021, 4, 0, 0, 0},    {2021, 6, 15, 24, 0},
        {2021, 6, 15, 99, 99},
    };
    for (const Case& c : cases) {
        char text[64];
        // The zero padding matters: the reader finds each field at a fixed position, so month 5
        // has to be written as "05".
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:07.25Z", c.year, c.month, c.day, c.hour,
                      c.minute);
        Ref<NSDateComponents> parts = make<NSDateComponents>();
        parts->setYear(c.year);
        parts->setMonth(c.month);
        parts->setDay(c.day);
        parts->setHour(c.hour);
        parts->setMinute(c.minute);
        // The reader composes only the minute and then adds the seconds with their fraction. The
        // expected value is built in the same way, with 7.25 s added below.
        parts->setSecond(0);
        Ref<NSDate> composed = NSDate_TQExtensions::gregorianUTCCalendar()->dateFromComponents(parts);
        ASSERT_TRUE(composed) << text;
        Ref<NSDate> read = NSDate_TQExtensions::initWithXMLString(dateString(text));
        ASSERT_TRUE(read) << text;
        // Exact equality is meant here. 7.25 has an exact binary form, so a direct computation
        // that differs at all from the calendar's is wrong. Years from 1600 with all fields in
        // range take the direct path; 1599, 29 February 2021 or hour 24 go to the calendar.
        EXPECT_EQ(read->timeIntervalSinceReferenceDate(),
                  composed->dateByAddingTimeInterval(7.25)->timeIntervalSinceReferenceDate())
            << text;
    }
}

TEST(NSDateTQExtensions, XMLDateTimeReaderLimitsOnlyTheStringFormToAHundredCharacters) {
    // The 25 characters of a valid date-time and 200 more make 225, over the limit of 100 for
    // strings. The reader of C strings has no such limit and stops looking once it has the
    // offset's minutes.
    std::string longText = "2012-05-17T10:11:12+00:00" + std::string(200, 'x');
    EXPECT_FALSE(NSDate_TQExtensions::initWithXMLString(dateString(longText.c_str())));
    Ref<NSDate> date = NSDate_TQExtensions::initWithXMLCString(longText.c_str());
    ASSERT_TRUE(date);
    EXPECT_EQ(date->timeIntervalSinceReferenceDate(), may17);
    // The text ends inside the minutes. The terminating NUL is no digit, so the reading stops
    // there and does not run past the end.
    EXPECT_FALSE(NSDate_TQExtensions::initWithXMLCString("2012-05-17T10:1"));
}

TEST(NSDateTQExtensions, WrittenXMLDateTimesReadBack) {
    // These times have at most three decimals, so writing milliseconds loses nothing. The
    // tolerance is for 4e9 + 0.999, where neighbouring doubles lie about 5e-7 apart.
    for (NSTimeInterval t : {may17 + 0.25, -1e9 + 0.125, 0.0, 4e9 + 0.999}) {
        Ref<NSDate> read = NSDate_TQExtensions::initWithXMLString(xmlString(dateAt(t)));
        ASSERT_TRUE(read) << t;
        EXPECT_NEAR(read->timeIntervalSinceReferenceDate(), t, 1e-6);
    }
}

TEST(NSDateTQExtensions, DateOnlyReadersGiveLocalMidnight) {
    // The hour, minute and second are left unset, which makes the composed date the midnight that
    // both readers have to give.
    Ref<NSCalendar> calendar = NSCalendar::currentCalendar();
    Ref<NSDateComponents> parts = make<NSDateComponents>();
    parts->setYear(2012);
    parts->setMonth(5);
    parts->setDay(17);
    Ref<NSDate> midnight = calendar->dateFromComponents(parts);

    Ref<NSDate> xmlDate = NSDate_TQExtensions::initWithXMLDateString(NS("2012-05-17"));
    ASSERT_TRUE(xmlDate);
    EXPECT_TRUE(xmlDate->isEqualToDate(midnight));
    // The separators are not examined.
    EXPECT_TRUE(NSDate_TQExtensions::initWithXMLDateString(NS("2012/05/17"))->isEqualToDate(midnight));
    // With a one-digit month the text has 9 characters instead of 10 and is refused by its length
    // alone.
    EXPECT_FALSE(NSDate_TQExtensions::initWithXMLDateString(NS("2012-5-17")));
    EXPECT_EQ(dateText(xmlDateString(xmlDate)), "2012-05-17");

    Ref<NSDate> icsDate = NSDate_TQExtensions::initWithICSDateOnlyString(NS("20120517"));
    ASSERT_TRUE(icsDate);
    EXPECT_TRUE(icsDate->isEqualToDate(midnight));
    EXPECT_FALSE(NSDate_TQExtensions::initWithICSDateOnlyString(NS("2012051")));
}

// A year before the common era is written counted across eras, as the readers compose it, so
// that what is written reads back as the same day rather than as a year AD, or not at all.
TEST(NSDateTQExtensions, YearsBeforeTheCommonEraReadBackAsTheSameDay) {
    // Year 0 is 1 BC: the calendar reports era 0 and year 1, and the writer turns them into 1 - 1
    // = 0. The text then has the 8 characters that the reader takes. Year 4 tests a 29 February.
    for (const char* day : {"00000301", "00010301", "00040229"}) {
        Ref<NSDate> date = NSDate_TQExtensions::initWithICSDateOnlyString(dateString(day));
        ASSERT_TRUE(date) << day;
        EXPECT_EQ(dateText(icsDateOnlyString(date)), day);
    }
    // 5577 BC: a leap year of the calendar then in force, whose 29 February does not exist AD.
    Ref<NSDateComponents> parts = make<NSDateComponents>();
    // Era 0 makes the year count backwards from 1 BC. The components keep this era when the year
    // is changed further down.
    parts->setEra(0);
    parts->setYear(5577);
    parts->setMonth(2);
    parts->setDay(29);
    Ref<NSDate> leapDay = NSCalendar::currentCalendar()->dateFromComponents(parts);
    ASSERT_TRUE(leapDay);
    // 1 - 5577 is -5576, written as a minus sign and the four digits. This makes 9 characters, and
    // the date-only reader takes exactly 8.
    EXPECT_EQ(dateText(icsDateOnlyString(leapDay)), "-55760229");
    // Before year 0 the text is never of a length that the readers take.
    parts->setYear(177);
    // 1 - 177 is -176. The zero padding applies to the digits without the sign, so "0176" keeps
    // its four digits and the text again has 9 characters.
    EXPECT_EQ(dateText(icsDateOnlyString(NSCalendar::currentCalendar()->dateFromComponents(parts))), "-01760229");
    EXPECT_EQ(dateText(xmlDateString(NSDate_TQExtensions::initWithXMLDateString(NS("0000-03-01")))), "0000-03-01");
}

TEST(NSDateTQExtensions, ICSDateTimeReaderIsAlwaysUTC) {
    // The reader checks only the length, 15 or 16, and that the text is ASCII. The character
    // between day and hour and the one at the end are not read, so "x" and "?" do no harm.
    for (NSString* form : {NS("20120517T101112"), NS("20120517T101112Z"), NS("20120517x101112?")}) {
        Ref<NSDate> date = NSDate_TQExtensions::initWithICSDateString(form);
        ASSERT_TRUE(date) << dateText(form);
        EXPECT_EQ(date->timeIntervalSinceReferenceDate(), may17) << dateText(form);
    }
    EXPECT_FALSE(NSDate_TQExtensions::initWithICSDateString(NS("20120517T1011")));
    // The accented letter is a single UTF-16 unit, so the text has the accepted length of 15 and
    // only the ASCII check can refuse it.
    EXPECT_FALSE(NSDate_TQExtensions::initWithICSDateString(dateString("20120517T10111\xC3\xA9")));
    EXPECT_EQ(dateText(icsDateString(NSDate_TQExtensions::initWithICSDateString(NS("20120517T101112Z")))),
              "20120517T101112Z");
}

TEST(NSDateTQExtensions, SharedUTCObjects) {
    NSTimeZone* utc = NSDate_TQExtensions::UTCTimeZone();
    EXPECT_EQ(dateText(utc->name()), "UTC");
    EXPECT_EQ(utc->secondsFromGMT(), 0);
    // Compares pointers: the calendar has to hold the shared zone object itself, not an equal one.
    EXPECT_EQ(NSDate_TQExtensions::gregorianUTCCalendar()->timeZone().get(), utc);
    EXPECT_EQ(NSDate_TQExtensions::gregorianUTCCalendar(), NSDate_TQExtensions::gregorianUTCCalendar());
}

TEST(NSDateTQExtensions, ComparisonsAreStrict) {
    // sameAsEarly is a separate object with the same time, so the checks below show that equality
    // goes by value and not by identity.
    Ref<NSDate> early = dateAt(10), late = dateAt(11), sameAsEarly = dateAt(10);
    EXPECT_TRUE(isAfterDate(late, early));
    EXPECT_TRUE(isBeforeDate(early, late));
    EXPECT_FALSE(isAfterDate(early, early));
    EXPECT_FALSE(isBeforeDate(early, early));
    EXPECT_FALSE(isAfterDate(early, sameAsEarly));
    EXPECT_FALSE(isBeforeDate(early, sameAsEarly));
}

TEST(NSDateTQExtensions, SleepUntilDateWaitsOnlyForTheFuture) {
    // The clock stands still: a date in the past returns at once, a day ahead as soon as the
    // clock is moved there, and no sooner.
    VirtualClock clock(100);
    sleepUntilDate(NSDate::dateWithTimeIntervalSinceReferenceDate(99));
    const NSTimeInterval dayLater = 100 + 86400;
    // Written by the sleeping thread and read by this one, hence atomic. It starts at 0, which is
    // no time the clock takes in this test.
    std::atomic<NSTimeInterval> wokeAt = 0;
    std::thread sleeper([&] {
        sleepUntilDate(NSDate::dateWithTimeIntervalSinceReferenceDate(dayLater));
        // Records the clock's time on waking. A wait that ended one second early would store
        // dayLater - 1 and fail the comparison below.
        wokeAt = clock.now();
    });
    clock.set(dayLater - 1);
    // The sleeper reads the clock again after each slice of at most 0.05 s, so the day passes in a
    // moment. If the thread starts only after this line, it finds the date reached and returns at
    // once, with the same result.
    clock.set(dayLater);
    // The join comes before wokeAt is read, so the value is final. It also keeps the clock, which
    // the thread uses by reference, alive until the thread is done.
    sleeper.join();
    EXPECT_EQ(wokeAt, dayLater);
}

TEST(HTTPDate_Integration, MatchesPython) {
    // The two times with fractions check that the part of a second is dropped as Python drops it:
    // 86399.5 stays 23:59:59 on 1 January 1970.
    const double unixTimes[] = {0, 1337249472, 951782400 /* leap day 2000 */, 4102444799, 1e9 + 0.999, 86399.5};
    std::vector<std::string> lines;
    for (double t : unixTimes)
        lines.push_back(std::to_string(t));
    std::vector<std::string> python = vorn_test::runPython(
        "import sys, email.utils\n"
        "for line in sys.stdin:\n"
        "    print(email.utils.formatdate(float(line), usegmt=True))\n",
        lines);
    // Stops the test if Python failed or printed too few lines. The loop below runs over
    // python.size(), so an empty answer would otherwise pass without one comparison.
    ASSERT_EQ(python.size(), std::size(unixTimes));
    for (size_t i = 0; i < python.size(); ++i)
        EXPECT_EQ(dateText(descriptionWithHTTPFormat(NSDate::dateWithTimeIntervalSince1970(unixTimes[i]))), python[i]);
}

TEST(XMLDateReader_Integration, AgreesWithPython) {
    // Fractions here have at most six digits, since Python's datetime holds microseconds. The
    // offsets include ones with minutes, and +14:00 moves the leap day's midnight back to 28
    // February in UTC.
    const char* accepted[] = {
        "2012-05-17T10:11:12Z",
        "2012-05-17T10:11:12.5Z",
        "2012-05-17T10:11:12.000001Z",
        "2012-05-17T10:11:12.123456+05:30",
        "2012-05-17T10:11:12-01:00",
        "1999-12-31T23:59:59.999-11:45",
        "2000-02-29T00:00:00+14:00",
        "1970-01-01T00:00:00Z",
        "2100-03-01T12:00:00.25-00:30",
    };
    std::vector<std::string> lines(std::begin(accepted), std::end(accepted));
    std::vector<std::string> python = vorn_test::runPython(
        "import sys\n"
        "from datetime import datetime\n"
        "for line in sys.stdin:\n"
        "    print(repr(datetime.fromisoformat(line.strip()).timestamp()))\n",
        lines);
    ASSERT_EQ(python.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        Ref<NSDate> date = NSDate_TQExtensions::initWithXMLString(dateString(accepted[i]));
        ASSERT_TRUE(date) << accepted[i];
        // Python prints the timestamp with repr, which keeps every digit needed to read the same
        // double back, so the tolerance covers only the arithmetic on the two sides.
        EXPECT_NEAR(date->timeIntervalSince1970(), std::stod(python[i]), 1e-6) << accepted[i];
    }
}
