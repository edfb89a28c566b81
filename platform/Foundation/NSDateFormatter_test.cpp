/*
 * Checks the formatter against ICU's locale data: the patterns chosen by styles, symbol names,
 * parsing of whole texts, copying, and reuse of one formatter for many dates. Formatters come from
 * a helper that fixes the locale and UTC, so results do not depend on the machine's settings; a
 * test that needs another zone sets it afterwards. The expected texts are those of the locale
 * data, so other ICU data can change them.
 */
#include "platform/Foundation/NSDateFormatter.h"

#include <gtest/gtest.h>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSLocale.h"
#include "platform/Foundation/NSTimeZone.h"

namespace {

// A null value becomes a text of its own, so a failed expectation prints it instead of
// dereferencing null.
std::string text(NSObject* value) { return value ? value->description()->UTF8String() : "(null)"; }

Ref<NSDateFormatter> formatterIn(const char* locale) {
    Ref<NSDateFormatter> formatter = make<NSDateFormatter>();
    formatter->setLocale(NSLocale::localeWithLocaleIdentifier(NSString::stringWithUTF8String(locale)));
    formatter->setTimeZone(NSTimeZone::timeZoneWithName(NS("UTC")));
    return formatter;
}

}  // namespace

TEST(NSDateFormatter, StylesGiveTheLocalesPatternsAndFollowALocaleChange) {
    Ref<NSDateFormatter> formatter = formatterIn("en_US");
    formatter->setDateStyle(NSDateFormatterShortStyle);
    EXPECT_EQ(text(formatter->dateFormat()), "M/d/yy");
    formatter->setLocale(NSLocale::localeWithLocaleIdentifier(NS("de_DE")));
    EXPECT_EQ(text(formatter->dateFormat()), "dd.MM.yy");
    formatter->setTimeStyle(NSDateFormatterShortStyle);
    EXPECT_EQ(text(formatter->dateFormat()), "dd.MM.yy, HH:mm");
    // The moment is 10:11:12 UTC; the short time style leaves out the seconds.
    EXPECT_EQ(text(formatter->stringFromDate(NSDate::dateWithTimeIntervalSince1970(1337249472))), "17.05.12, 10:11");

    formatter->setDateStyle(NSDateFormatterNoStyle);
    // After the line above the pattern still holds the time; it becomes empty only once both
    // styles are none.
    formatter->setTimeStyle(NSDateFormatterNoStyle);
    EXPECT_EQ(text(formatter->dateFormat()), "");
    formatter->setDateFormat(NS("yyyy"));
    // The explicit pattern has switched off following the styles, so this change of locale must
    // leave it alone.
    formatter->setLocale(NSLocale::localeWithLocaleIdentifier(NS("en_GB")));
    EXPECT_EQ(text(formatter->dateFormat()), "yyyy");
}

TEST(NSDateFormatter, NamesWeekdaysAndMonthsOfItsLocale) {
    Ref<NSDateFormatter> german = formatterIn("de_DE");
    Ref<NSArray> weekdays = german->weekdaySymbols();
    ASSERT_EQ(weekdays->count(), 7u);
    // Sunday at index 0 shows that the empty entry in front of ICU's weekdays was skipped.
    EXPECT_EQ(text(weekdays->objectAtIndex(0)), "Sonntag");
    EXPECT_EQ(text(german->shortWeekdaySymbols()->objectAtIndex(6)), "Sa.");
    ASSERT_EQ(german->monthSymbols()->count(), 12u);
    EXPECT_EQ(text(german->monthSymbols()->objectAtIndex(2)), "März");
    EXPECT_EQ(text(formatterIn("en_US")->shortMonthSymbols()->objectAtIndex(11)), "Dec");
}

TEST(NSDateFormatter, ReadsWholeTextsInItsPatternAndCopiesItsSettings) {
    Ref<NSDateFormatter> formatter = formatterIn("en_US");
    formatter->setDateFormat(NS("yyyy-MM-dd HH:mm"));
    Ref<NSDate> date = formatter->dateFromString(NS("2012-05-17 10:11"));
    ASSERT_TRUE(date);
    EXPECT_EQ(date->timeIntervalSince1970(), 1337249460);
    // The start of this text matches the pattern, so only the check for leftover characters
    // refuses it.
    EXPECT_FALSE(formatter->dateFromString(NS("2012-05-17 10:11 and more")));
    EXPECT_FALSE(formatter->dateFromString(NS("May 17")));
    id value;
    Ref<NSString> error;
    EXPECT_FALSE(formatter->getObjectValue_forString_errorDescription(&value, NS("soon"), &error));
    EXPECT_EQ(text(error), "Invalid date");

    Ref<NSCalendar> calendar = make<NSCalendar>();
    calendar->setTimeZone(NSTimeZone::timeZoneWithName(NS("Asia/Tokyo")));
    formatter->setCalendar(calendar);
    EXPECT_EQ(text(formatter->calendar()->timeZone()->name()), "Asia/Tokyo");
    Ref<NSDateFormatter> copy = cast<NSDateFormatter>(formatter->copy());
    // The same moment nine hours ahead of UTC: 10:11 becomes 19:11, which shows that the copy took
    // both the zone and the pattern.
    EXPECT_EQ(text(copy->stringForObjectValue(date)), "2012-05-17 19:11");
    EXPECT_FALSE(copy->stringForObjectValue(NS("not a date")));
}

// One formatter takes each date into the same calendar: a date formatted after another, in
// either order and after a parse, shows nothing of the one before (its offset included).
TEST(NSDateFormatter, EachDateFormatsAloneWhateverCameBefore) {
    Ref<NSDateFormatter> formatter = formatterIn("en_US");
    formatter->setTimeZone(NSTimeZone::timeZoneWithName(NS("Europe/Berlin")));
    formatter->setDateFormat(NS("yyyy-MM-dd HH:mm xxx"));
    // Summer and winter dates alternate, so an offset left over from the previous date would show.
    // The negative value lies before 1970.
    const std::pair<double, const char*> dates[] = {
        {1337249472, "2012-05-17 12:11 +02:00"},
        {1356048000, "2012-12-21 01:00 +01:00"},
        {1330516799, "2012-02-29 12:59 +01:00"},
        {-946080000, "1940-01-09 01:00 +01:00"},
    };
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < std::size(dates); ++i) {
            // The second round runs backwards, index 3 first, so the dates meet different
            // predecessors.
            const auto& [seconds, expected] = dates[round == 0 ? i : std::size(dates) - 1 - i];
            EXPECT_EQ(text(formatter->stringFromDate(NSDate::dateWithTimeIntervalSince1970(seconds))), expected);
        }
        // The pattern has no seconds, so the text reads as 10:11:00 UTC, 12 seconds before the
        // first date in the table.
        EXPECT_EQ(text(formatter->dateFromString(NS("2012-05-17 12:11 +02:00"))),
                  text(NSDate::dateWithTimeIntervalSince1970(1337249460)));
    }
}
