/*
 * Checks typed dates and times against fixed expected moments, from single steps of a reading up
 * to whole readings in three locales. Most tests go through a fixture that holds a fixed starting
 * date in New York; its helpers build a parser and calendar, run a reading and turn the result
 * into text such as "2010-03-11 17:00", with "(null)" for no date. Tests that use the shortest
 * entry point to read a date pin the clock first, because that form reads from the current date.
 * The later tests have ICU write dates and weekday names for the parser to read back, and then
 * switch the shared parser's locale through notifications.
 */
#include "foundation/Formatters/TQRelativeDateParser.h"

#include <gtest/gtest.h>

#include <unicode/smpdtfmt.h>

#include "foundation/Base/TQErrors.h"
#include "foundation/TestSupport/DateTestSupport.h"
#include "platform/Foundation/NSDateComponents.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/VirtualClock.h"

using vorn_test::localText;

namespace {

// Wednesday, March 10, 2010, 14:30 in New York.
constexpr NSTimeInterval parserMarch10 = 289942200.0;

// Takes std::string so that both table literals and ICU's UTF-8 output can be passed. A null
// pointer must not be, because std::string cannot be built from one; the test of a null text
// passes nullptr straight to the parser.
Ref<NSString> string(const std::string& utf8) { return NSString::stringWithUTF8String(utf8); }

// The starting date is a Wednesday in mid-month with an odd time of day, 14:30. A result that kept
// the time, was cut to midnight or moved to another week can therefore be told apart at a glance.
class RelativeDateParser : public ::testing::Test {
protected:
    // The zone is set explicitly so that the calendar's days begin at midnight in the zone the
    // fixture has made the default. It is read at the time of the call, so the scoped zone must
    // already be in place.
    Ref<NSCalendar> calendar() {
        Ref<NSCalendar> calendar = make<NSCalendar>();
        calendar->setTimeZone(NSTimeZone::defaultTimeZone());
        return calendar;
    }

    // Tests read through a parser with a named locale rather than the shared one, whose locale
    // follows the current locale of the process.
    Ref<TQRelativeDateParser> parser(const char* locale = "en_US") {
        return TQRelativeDateParser::initWithLocale(NSLocale::localeWithLocaleIdentifier(string(locale)));
    }

    // The reading in words alone, before any default time.
    std::string inWords(const char* text, bool useEndOfDuration = false, bool* timeSpecific = nullptr) {
        // Starts false on each call, so a true flag left in the caller's variable by an earlier
        // reading is overwritten and cannot pass for the new answer.
        bool specific = false;
        Ref<NSDate> date = parser()->_parseDateNaturalLangauge_withDate_timeSpecific_useEndOfDuration_calendar_error(
            string(text), start, &specific, useEndOfDuration, calendar(), nullptr);
        if (timeSpecific)
            *timeSpecific = specific;
        return localText(date);
    }

    // The whole reading with month-first formats and a twelve-hour time.
    std::string read(const char* text, const char* shortFormat = "M/d/yy", const char* timeFormat = "h:mm a",
                     NSDateComponents* defaultTime = nullptr) {
        // Starts as null, so a text that stores null and one that stores nothing both come back as
        // "(null)". The test of empty texts starts from a real date instead to see the difference.
        Ref<NSDate> date;
        Ref<NSError> error;
        bool answered =
            parser()
                ->getDateValue_forString_fromStartingDate_calendar_withShortDateFormat_withMediumDateFormat_withLongDateFormat_withTimeFormat_useEndOfDuration_defaultTimeDateComponents_error(
                    &date, string(text), start, calendar(), string(shortFormat), NS("MMM d, y"), NS("MMMM d, y"),
                    string(timeFormat), false, defaultTime, &error);
        // Unreadable text still has to answer true without an error; only the result is null.
        // Texts with a second "@" answer false and so cannot go through this helper.
        EXPECT_TRUE(answered) << text;
        EXPECT_FALSE(error) << text;
        return localText(date);
    }

    // Lives as long as the fixture, which gtest builds anew for each test, so the zone is in force
    // for the whole test body.
    vorn_test::ScopedDefaultTimeZone zone{"America/New_York"};
    Ref<NSDate> start = NSDate::dateWithTimeIntervalSinceReferenceDate(parserMarch10);
};

}  // namespace

TEST_F(RelativeDateParser, ReadsDatesInWordsFromTheStartingDate) {
    struct Case {
        const char* text;
        const char* expected;
        bool useEndOfDuration;
    };
    // A bare weekday is the next such day, today included, while "this monday" stays in the
    // current Sunday-to-Saturday week (March 8) and "last monday" is a week before that (March 1).
    // A bare month already past moves on a year: "february" gives 2011. A lone 15 is a day, but 95
    // and 2012 are years. Word order counts: "noon tomorrow" gives nothing, though "tomorrow noon"
    // is read.
    const Case cases[] = {
        {"tomorrow", "2010-03-11 00:00", false},
        {"Tomorrow", "2010-03-11 00:00", false},
        {"today", "2010-03-10 00:00", false},
        {"tonight", "2010-03-10 23:00", false},
        {"yesterday", "2010-03-09 00:00", false},
        {"monday", "2010-03-15 14:30", false},
        {"next monday", "2010-03-15 14:30", false},
        {"this monday", "2010-03-08 14:30", false},
        {"last monday", "2010-03-01 14:30", false},
        {"wednesday", "2010-03-10 14:30", false},
        {"wed", "2010-03-10 14:30", false},
        {"next week", "2010-03-14 14:30", false},
        {"next week", "2010-03-20 14:30", true},
        {"last week", "2010-02-28 14:30", false},
        {"3 days", "2010-03-13 14:30", false},
        {"3d", "2010-03-13 14:30", false},
        {"+3 days", "2010-03-13 14:30", false},
        {"-2 weeks", "2010-02-24 14:30", false},
        {"+3h", "2010-03-10 17:30", false},
        {"next month", "2010-04-01 00:00", false},
        {"last year", "2009-01-01 00:00", false},
        {"december", "2010-12-01 14:30", false},
        {"february", "2011-02-01 14:30", false},
        {"last february", "2010-02-01 14:30", false},
        {"december 25", "2010-12-25 14:30", false},
        {"25 december", "2010-12-25 14:30", false},
        {"dec 25 2011", "2011-12-25 14:30", false},
        {"15", "2010-03-15 14:30", false},
        {"2012", "2012-03-01 14:30", false},
        {"95", "1995-03-01 14:30", false},
        {"dec '10", "2010-12-10 14:30", false},
        {"noon tomorrow", "(null)", false},
        {"in 3 days", "(null)", false},
        {"tomato", "(null)", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inWords(c.text, c.useEndOfDuration), c.expected) << c.text;
}

// The flag decides whether a default time may be applied later. "tomorrow" sets midnight without
// raising it, so that midnight can still be replaced, whereas "now" raises it although it leaves
// 14:30 as it was.
TEST_F(RelativeDateParser, WordsThatSetTheTimeMarkTheReadingTimeSpecific) {
    bool timeSpecific = false;
    EXPECT_EQ(inWords("tomorrow noon", false, &timeSpecific), "2010-03-11 12:00");
    EXPECT_TRUE(timeSpecific);
    EXPECT_EQ(inWords("now", false, &timeSpecific), "2010-03-10 14:30");
    EXPECT_TRUE(timeSpecific);
    EXPECT_EQ(inWords("tomorrow", false, &timeSpecific), "2010-03-11 00:00");
    EXPECT_FALSE(timeSpecific);
}

TEST_F(RelativeDateParser, ReadsFormattedDatesInTheOrderOfTheLocaleFormat) {
    struct Case {
        const char* text;
        const char* shortFormat;
        const char* expected;
    };
    // Without a year, the month alone picks it: "1/5" is January, before March, and moves to 2011,
    // but "3 4" stays in 2010 although March 4 has passed. With "12/2010" the missing day becomes
    // 1. The format's order gives way when it cannot fit: in "25/12/2010" there is no month 25, so
    // 25 is the day. A year written first in four digits is also accepted under a month-first
    // format.
    const Case cases[] = {
        {"12/25", "M/d/yy", "2010-12-25 00:00"},
        {"1/5", "M/d/yy", "2011-01-05 00:00"},
        {"12/2010", "M/d/yy", "2010-12-01 00:00"},
        {"12/25/10", "M/d/yy", "2010-12-25 00:00"},
        {"12/25/95", "M/d/yy", "1995-12-25 00:00"},
        {"25/12/2010", "M/d/yy", "2010-12-25 00:00"},
        {"25/12/10", "M/d/yy", "2025-10-12 00:00"},
        {"2010-12-25", "M/d/yy", "2010-12-25 00:00"},
        {"20101225", "M/d/yy", "2010-12-25 00:00"},
        {"3 4", "M/d/yy", "2010-03-04 00:00"},
        {"dec-25", "M/d/yy", "2010-12-25 00:00"},
        {"25-dec", "M/d/yy", "2010-12-25 00:00"},
        {"12/25/", "M/d/yy", "2010-12-25 00:00"},
        {"25/12", "d/M/yy", "2010-12-25 00:00"},
        {"12/25", "d/M/yy", "0025-12-01 00:00"},
        {"25.12.2010", "dd.MM.yy", "2010-12-25 00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.text, c.shortFormat), c.expected) << c.text << " in " << c.shortFormat;
}

// Calls the inner step directly: it changes only the date and keeps 14:30. The whole reading then
// replaces that time, which is why the same text gives 00:00 in the test above.
TEST_F(RelativeDateParser, AFormattedDateKeepsTheStartingTimeOfDay) {
    Ref<NSDate> date =
        parser()->_parseFormattedDate_withDate_withShortDateFormat_withMediumDateFormat_withLongDateFormat_withseparator_calendar(
            NS("12/25"), start, NS("M/d/yy"), NS("MMM d, y"), NS("MMMM d, y"), NS("/"), calendar());
    EXPECT_EQ(localText(date), "2010-12-25 14:30");
}

TEST_F(RelativeDateParser, ReadsTheElementOrderOfDateFormats) {
    struct Case {
        const char* format;
        NSInteger day, month, year;
        const char* separator;
    };
    // Positions count from 1 in the order the fields appear, so "yyyy/dd/MM" gives year 1, day 2,
    // month 3. A format with none of the three fields, such as "EEEE", falls back to day, month,
    // year.
    const Case cases[] = {
        {"M/d/yy", 2, 1, 3, ""},       {"MMM d, y", 2, 1, 3, " "},    {"dd.MM.yy", 1, 2, 3, ""},
        {"d MMM y", 1, 2, 3, " "},     {"y-MM-dd", 3, 2, 1, ""},      {"yyyy/dd/MM", 2, 3, 1, ""},
        {"EEEE", 1, 2, 3, " "},
    };
    for (const Case& c : cases) {
        TQRelativeDateParser::DateElementOrder order = TQRelativeDateParser::_dateElementOrderFromFormat(string(c.format));
        EXPECT_EQ(order.day, c.day) << c.format;
        EXPECT_EQ(order.month, c.month) << c.format;
        EXPECT_EQ(order.year, c.year) << c.format;
        // A null separator is turned into "(null)", so it fails its row with a readable message
        // instead of being dereferenced.
        EXPECT_EQ(order.separator ? order.separator->UTF8String() : "(null)", c.separator) << c.format;
    }
}

TEST_F(RelativeDateParser, ReadsTimesAfterAtSignsOrAsTheLastWords) {
    struct Case {
        const char* text;
        const char* timeFormat;
        const char* expected;
    };
    // The time format settles what a bare 12 means: midnight on a twelve-hour clock, noon on a
    // 24-hour one. A time without a date falls on the starting day. Without "@" or "at", the last
    // word counts as a time only if it can be one: 1730 becomes 17:30, but 2530 has no hour 25 and
    // is read as the year 2530.
    const Case cases[] = {
        {"tomorrow at 5pm", "h:mm a", "2010-03-11 17:00"},
        {"tomorrow@5pm", "h:mm a", "2010-03-11 17:00"},
        {"tomorrow @ 5pm", "h:mm a", "2010-03-11 17:00"},
        {"tomorrow 5 pm", "h:mm a", "2010-03-11 17:00"},
        {"tomorrow 5:45", "h:mm a", "2010-03-11 05:45"},
        {"5pm", "h:mm a", "2010-03-10 17:00"},
        {"12/25 at 9:30pm", "h:mm a", "2010-12-25 21:30"},
        {"@12", "h:mm a", "2010-03-10 00:00"},
        {"@12", "HH:mm", "2010-03-10 12:00"},
        {"@12pm", "h:mm a", "2010-03-10 12:00"},
        {"@12am", "h:mm a", "2010-03-10 00:00"},
        {"@24:00", "kk:mm", "2010-03-10 00:00"},
        {"tomorrow 13.15", "HH.mm", "2010-03-11 13:15"},
        {"tomorrow 1730", "HHmm", "2010-03-11 17:30"},
        {"tomorrow 2530", "HHmm", "2530-03-11 00:00"},
        {"tomorrow @ 10:5:7", "HH:mm", "2010-03-11 10:05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.text, "M/d/yy", c.timeFormat), c.expected) << c.text << " in " << c.timeFormat;
}

TEST_F(RelativeDateParser, GivesTheDefaultTimeOnlyToDatesThatNameNoTime) {
    Ref<NSDateComponents> five = make<NSDateComponents>();
    // 17:00 differs from the 17:30 that "+3h" reaches from 14:30, so the minutes show whether the
    // default time was applied or the computed time was kept.
    five->setHour(17);
    five->setMinute(0);
    struct Case {
        const char* text;
        const char* expected;
    };
    // Hours count as naming a time, so "3 hours" keeps 17:30, while "3 days" takes the default and
    // loses the starting 14:30.
    const Case cases[] = {
        {"tomorrow", "2010-03-11 17:00"}, {"3 days", "2010-03-13 17:00"}, {"now", "2010-03-10 14:30"},
        {"noon", "2010-03-10 12:00"},     {"tonight", "2010-03-10 23:00"}, {"+3h", "2010-03-10 17:30"},
        {"3 hours", "2010-03-10 17:30"},  {"in 2h", "(null)"}, {"12/25", "2010-12-25 17:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.text, "M/d/yy", "h:mm a", five), c.expected) << c.text;
    // With no default time, a date that names no time falls to midnight.
    EXPECT_EQ(read("tomorrow"), "2010-03-11 00:00");
}

TEST_F(RelativeDateParser, TextThatNamesNoDateStoresNone) {
    // Times that no clock shows, and texts the rules cannot read, give no date rather than a
    // date the person did not mean.
    const char* texts[] = {"tomorrow @", "@pm", "@ 25:00", "tomorrow at 99", "@ 5:75", "@-5", "blah"};
    // After "@" or "at" a bad time spoils the whole reading: "tomorrow at 99" does not fall back
    // to tomorrow, unlike "tomorrow 2530" above, where no sign marks the number as a time.
    for (const char* text : texts)
        EXPECT_EQ(read(text), "(null)") << text;
}

TEST_F(RelativeDateParser, AnEmptyTextLeavesTheDateAndASecondAtSignFails) {
    // Starts from a real date so that leaving it alone can be seen. The pointers are compared
    // below, so even an equal date stored in its place would fail.
    Ref<NSDate> date = start;
    Ref<NSError> error;
    EXPECT_TRUE(parser()->getDateValue_forString_error(&date, NS(""), &error));
    EXPECT_TRUE(parser()->getDateValue_forString_error(&date, nullptr, &error));
    EXPECT_EQ(date.get(), start.get());
    EXPECT_FALSE(error);

    EXPECT_FALSE(parser()->getDateValue_forString_error(&date, NS("a @ b @ c"), &error));
    // Asserts rather than expects, since the lines below dereference the error.
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->domain()->isEqualToString(TQErrorDomain));
    EXPECT_EQ(error->code(), 0);
    EXPECT_EQ(error->localizedDescription()->UTF8String(),
              "accepted strings are of the form \"DATE @ TIME\", there was an extra \"@\" sign");
    // The word "at" counts as an "@" sign, so two of them fail in the same way. The call also
    // shows that a caller may pass no error pointer.
    EXPECT_FALSE(parser()->getDateValue_forString_error(&date, NS("tomorrow at 5 at 6"), nullptr));
}

TEST_F(RelativeDateParser, WritesADateInTheDateAndTimeFormats) {
    EXPECT_EQ(parser()->stringForDate_withDateFormat_withTimeFormat(start, NS("EEE, MMM d"), NS("HH:mm"))->UTF8String(),
              "Wed, Mar 10 14:30");
    // Weekday and month names come from the parser's locale, not from the pattern. The quotes keep
    // "Uhr" as plain text; unquoted, its letters would be taken as pattern fields.
    EXPECT_EQ(parser("de_DE")
                  ->stringForDate_withDateFormat_withTimeFormat_calendar(start, NS("EEEE d. MMMM"), NS("H 'Uhr'"),
                                                                          calendar())
                  ->UTF8String(),
              "Mittwoch 10. März 14 Uhr");
}

namespace {

// ICU's own text of a date in a locale and pattern.
std::string icuText(NSDate* date, const char* locale, const char* pattern) {
    // ICU calls do nothing when handed a status that already holds a failure, so it has to start
    // as U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString::fromUTF8(pattern), icu::Locale(locale), status);
    // A new ICU format uses ICU's own default zone, so the zone is set to make it name the same
    // day as the parser's side of the comparison.
    format.setTimeZone(NSTimeZone::defaultTimeZone()->icuTimeZone());
    icu::UnicodeString text;
    // ICU counts milliseconds from 1970, hence the factor: the starting date is 1268249400
    // seconds, or 1268249400000 for ICU.
    format.format(date->timeIntervalSince1970() * 1000.0, text);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

std::string icuStyleText(NSDate* date, const char* locale, icu::DateFormat::EStyle style) {
    // The caller owns the format that createDateInstance returns, so it is held in a unique_ptr.
    // The pattern comes from ICU's locale data, not from the test.
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(style, icu::Locale(locale)));
    format->setTimeZone(NSTimeZone::defaultTimeZone()->icuTimeZone());
    icu::UnicodeString text;
    format->format(date->timeIntervalSince1970() * 1000.0, text);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

}  // namespace

TEST_F(RelativeDateParser, ReadsWhatICUWritesInEachLocale) {
    // The short entry point reads from the current date, so the clock must be pinned before the
    // first reading or the weekday results would change from day to day.
    VirtualClock clock(parserMarch10);
    // Saturday, December 25, 2010, and Monday, February 7, 2011, each at noon.
    const NSTimeInterval days[] = {parserMarch10 + 290 * 86400.0 - 2.5 * 3600, parserMarch10 + 334 * 86400.0 - 2.5 * 3600};
    for (const char* locale : {"en_US", "en_GB", "de_DE"}) {
        Ref<TQRelativeDateParser> localeParser = parser(locale);
        // The two days test different things. February 7 is written with two numbers below 13, so
        // a reading in the wrong order would give July 2; December 25 has only one possible order.
        for (NSTimeInterval day : days) {
            Ref<NSDate> date = NSDate::dateWithTimeIntervalSinceReferenceDate(day);
            std::string expected = localText(date, "yyyy-MM-dd") + " 00:00";
            std::vector<std::string> texts = {
                icuStyleText(date, locale, icu::DateFormat::kShort),
                icuStyleText(date, locale, icu::DateFormat::kMedium),
                icuStyleText(date, locale, icu::DateFormat::kLong),
                icuStyleText(date, locale, icu::DateFormat::kFull),
                icuText(date, locale, "d MMMM y"),
                icuText(date, locale, "d MMM y"),
                icuText(date, locale, "MMM d y"),
            };
            // Each text names its year, so the expected day does not depend on the pinned date.
            // The source date is at noon, but the result is at midnight because the text holds no
            // time.
            for (const std::string& text : texts) {
                Ref<NSDate> read;
                EXPECT_TRUE(localeParser->getDateValue_forString_error(&read, string(text), nullptr));
                EXPECT_EQ(localText(read), expected) << text << " in " << locale;
            }
        }
        // Weekday names are read relative to today, Wednesday: the next such day, today included.
        const char* const expectedWeekdays[] = {"2010-03-14", "2010-03-15", "2010-03-16", "2010-03-10",
                                                "2010-03-11", "2010-03-12", "2010-03-13"};
        // Only the name reaches the parser, not the date it was written from. For weekday 0, ICU
        // writes the name for March 7 and the reading must give March 14; for weekday 3 it must
        // give today, March 10.
        for (int weekday = 0; weekday < 7; ++weekday) {
            // March 7, 2010 was a Sunday.
            Ref<NSDate> sameWeekday = NSDate::dateWithTimeIntervalSinceReferenceDate(parserMarch10 + (weekday - 3) * 86400.0);
            for (const char* pattern : {"EEEE", "EEE"}) {
                std::string text = icuText(sameWeekday, locale, pattern);
                Ref<NSDate> read;
                EXPECT_TRUE(localeParser->getDateValue_forString_error(&read, string(text), nullptr));
                EXPECT_EQ(localText(read), std::string(expectedWeekdays[weekday]) + " 00:00") << text << " in " << locale;
            }
        }
    }
}

TEST_F(RelativeDateParser, ReadsNumbersAndTimesInTheOrderOfEachLocale) {
    VirtualClock clock(parserMarch10);
    struct Case {
        const char* locale;
        const char* text;
        const char* expected;
    };
    // Month and weekday names follow the locale, but the relative words are English in all three:
    // de_DE reads "tomorrow" and "next mo", not "morgen" or "nächsten montag". "4/3/11" is April 3
    // in en_US and March 4 in en_GB, and a bare 12 is midnight or noon by the locale's clock.
    const Case cases[] = {
        {"en_US", "12/25", "2010-12-25 00:00"},     {"en_GB", "25/12", "2010-12-25 00:00"},
        {"de_DE", "25.12.", "2010-12-25 00:00"},    {"en_US", "4/3/11", "2011-04-03 00:00"},
        {"en_GB", "4/3/11", "2011-03-04 00:00"},    {"de_DE", "4.3.11", "2011-03-04 00:00"},
        {"en_US", "tomorrow @ 12", "2010-03-11 00:00"}, {"en_GB", "tomorrow @ 12", "2010-03-11 12:00"},
        {"de_DE", "morgen @ 12", "(null)"},          {"de_DE", "tomorrow @ 12", "2010-03-11 12:00"},
        {"de_DE", "25. dez", "2010-12-25 00:00"},   {"de_DE", "3. märz 2011", "2011-03-03 00:00"},
        {"de_DE", "nächsten montag", "(null)"},     {"de_DE", "next mo", "2010-03-15 00:00"},
    };
    for (const Case& c : cases) {
        Ref<NSDate> read;
        EXPECT_TRUE(parser(c.locale)->getDateValue_forString_error(&read, string(c.text), nullptr));
        EXPECT_EQ(localText(read), c.expected) << c.text << " in " << c.locale;
    }
}

TEST_F(RelativeDateParser, TheSharedParserFollowsTheCurrentLocale) {
    vorn_test::ScopedCurrentLocale german("de_DE");
    // Posted before the shared parser is fetched, so the test holds either way: a parser made
    // earlier is told of the change, and one made on the next line starts with the current locale.
    NSNotificationCenter::defaultCenter()->postNotificationName_object(NSCurrentLocaleDidChangeNotification, nullptr);
    TQRelativeDateParser* shared = TQRelativeDateParser::sharedParser();
    EXPECT_EQ(shared->locale()->localeIdentifier()->UTF8String(), "de_DE");
    VirtualClock clock(parserMarch10);
    Ref<NSDate> read;
    // Reading a German month name shows that the name lists were refilled, not just that the
    // locale property changed.
    EXPECT_TRUE(shared->getDateValue_forString_error(&read, NS("25. Dezember"), nullptr));
    EXPECT_EQ(localText(read), "2010-12-25 00:00");

    {
        // The same parser object is asked again without another call to sharedParser(), so the
        // switch to en_US has to come from the notification.
        vorn_test::ScopedCurrentLocale english("en_US");
        NSNotificationCenter::defaultCenter()->postNotificationName_object(NSCurrentLocaleDidChangeNotification,
                                                                          nullptr);
        EXPECT_EQ(shared->locale()->localeIdentifier()->UTF8String(), "en_US");
    }
    NSNotificationCenter::defaultCenter()->postNotificationName_object(NSCurrentLocaleDidChangeNotification, nullptr);
}
