/*
 * Checks the formatter from writing to reading: the short time form, day names, month boundaries,
 * typed text, copies and the two forbidden conversions. The fixture pins the time zone, the clock
 * and the locale, so that today is March 10, 2010 unless a test moves the clock. Expected dates
 * come from a plain NSDateFormatter with the same styles, which leaves the formatter's own
 * additions to be spelled out. The test of typed text sets the current locale as well, because the
 * shared parser takes its words from there.
 */
#include "foundation/Formatters/TQRelativeDateFormatter.h"

#include <gtest/gtest.h>

#include "foundation/TestSupport/DateTestSupport.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/VirtualClock.h"

using vorn_test::localText;

namespace {

// Wednesday, March 10, 2010, 14:30 in New York.
constexpr NSTimeInterval march10 = 289942200.0;
constexpr NSTimeInterval hour = 3600.0;

// A null string becomes "(null)", so a failed expectation tells it apart from an empty result.
std::string text(NSString* string) { return string ? string->UTF8String() : "(null)"; }

// Sets no second; the parser reads that undefined field as zero when it applies the default time.
Ref<NSDateComponents> timeOfDay(NSInteger hours, NSInteger minutes) {
    Ref<NSDateComponents> components = make<NSDateComponents>();
    components->setHour(hours);
    components->setMinute(minutes);
    return components;
}

// Members are built in the order they are declared, so the zone and the clock are in place before
// the formatter exists; the constructor body then gives it a locale and styles.
class RelativeDateFormatter : public ::testing::Test {
protected:
    RelativeDateFormatter() {
        formatter->setLocale(english);
        formatter->setDateStyle(NSDateFormatterMediumStyle);
        formatter->setTimeStyle(NSDateFormatterShortStyle);
    }

    // What a plain formatter of the same locale writes in these styles.
    std::string plain(NSDate* date, NSDateFormatterStyle dateStyle, NSDateFormatterStyle timeStyle) {
        // A fresh formatter per call, so no setting of the one under test can reach the expected
        // text.
        Ref<NSDateFormatter> reference = make<NSDateFormatter>();
        reference->setLocale(english);
        reference->setDateStyle(dateStyle);
        reference->setTimeStyle(timeStyle);
        return text(reference->stringFromDate(date));
    }

    // Counts from march10 and not from the clock: after clock.set the same offset still names the
    // same moment.
    Ref<NSDate> at(NSTimeInterval offset) { return NSDate::dateWithTimeIntervalSinceReferenceDate(march10 + offset); }

    vorn_test::ScopedDefaultTimeZone zone{"America/New_York"};
    VirtualClock clock{march10};
    Ref<NSLocale> english = NSLocale::localeWithLocaleIdentifier(NS("en_US"));
    Ref<TQRelativeDateFormatter> formatter = make<TQRelativeDateFormatter>();
};

}  // namespace

TEST(TQTruncatedTimeString, WritesHoursAndMinutesShortAndLeavesOutTheDefaultTime) {
    struct Case {
        NSInteger hour, minute;
        const char* expected;
    };
    // Noon and midnight are the edges: 12:05 is "12:05p", while a quarter past midnight keeps hour
    // 0, "0:15a". Midnight itself gives "", because without a default time it is the time left
    // out.
    const Case cases[] = {
        {17, 0, "5p"}, {9, 30, "9:30a"}, {12, 0, "12p"}, {12, 5, "12:05p"}, {0, 15, "0:15a"}, {23, 59, "11:59p"},
        {0, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(TQTruncatedTimeString(timeOfDay(c.hour, c.minute), nullptr)), c.expected) << c.hour << ":" << c.minute;
    // With 17:00 as the default, 17:00 disappears and midnight has to be written, as "0a".
    EXPECT_EQ(text(TQTruncatedTimeString(timeOfDay(17, 0), timeOfDay(17, 0))), "");
    EXPECT_EQ(text(TQTruncatedTimeString(timeOfDay(0, 0), timeOfDay(17, 0))), "0a");
}

TEST_F(RelativeDateFormatter, WritesRelativeDayNamesWithTheTimeInItsStyleOrShortened) {
    Ref<NSDate> fivePM = at(2.5 * hour);
    EXPECT_EQ(text(formatter->stringForObjectValue(nullptr)), "");
    EXPECT_EQ(text(formatter->stringForObjectValue(fivePM)), plain(fivePM, NSDateFormatterMediumStyle, NSDateFormatterShortStyle));

    formatter->setUseRelativeDayNames(true);
    EXPECT_EQ(text(formatter->stringForObjectValue(fivePM)), "Today " + plain(fivePM, NSDateFormatterNoStyle, NSDateFormatterShortStyle));
    EXPECT_EQ(text(formatter->stringForObjectValue(at(24 * hour))),
              "Tomorrow " + plain(at(24 * hour), NSDateFormatterNoStyle, NSDateFormatterShortStyle));
    EXPECT_EQ(text(formatter->stringForObjectValue(at(-24 * hour))),
              "Yesterday " + plain(at(-24 * hour), NSDateFormatterNoStyle, NSDateFormatterShortStyle));
    // Two days away has no name. The date and the time are then formatted apart and joined by one
    // space, so the expectation does the same rather than ask for both styles at once.
    EXPECT_EQ(text(formatter->stringForObjectValue(at(48 * hour))),
              plain(at(48 * hour), NSDateFormatterMediumStyle, NSDateFormatterNoStyle) + " " +
                  plain(at(48 * hour), NSDateFormatterNoStyle, NSDateFormatterShortStyle));

    formatter->setWantsTruncatedTime(true);
    EXPECT_EQ(text(formatter->stringForObjectValue(fivePM)), "Today 5p");
    formatter->setDefaultTimeDateComponents(timeOfDay(17, 0));
    // Only the time is left out; the space after the day name stays.
    EXPECT_EQ(text(formatter->stringForObjectValue(fivePM)), "Today ");
    // The plain editing text and the formatter's styles stay as they were.
    EXPECT_EQ(text(formatter->editingStringForObjectValue(fivePM)),
              plain(fivePM, NSDateFormatterMediumStyle, NSDateFormatterShortStyle));
    EXPECT_EQ(formatter->timeStyle(), NSDateFormatterShortStyle);
}

TEST_F(RelativeDateFormatter, ShortensTheTimeAfterThePlainDateWithoutRelativeNames) {
    formatter->setWantsTruncatedTime(true);
    // 43 hours after Wednesday 14:30 is Friday, March 12, at 9:30.
    Ref<NSDate> nineThirty = at(2 * 24 * hour - 5 * hour);
    EXPECT_EQ(text(formatter->stringForObjectValue(nineThirty)),
              plain(nineThirty, NSDateFormatterMediumStyle, NSDateFormatterNoStyle) + " 9:30a");
    // Without a time style the relative names appear as well.
    formatter->setTimeStyle(NSDateFormatterNoStyle);
    // 14 hours before 14:30 is 0:30 on March 10, still today, although this test never switches
    // relative names on.
    EXPECT_EQ(text(formatter->stringForObjectValue(at(-14 * hour))), "Today 0:30a");
}

TEST_F(RelativeDateFormatter, ComparesDaysWithinOneMonthOnly) {
    formatter->setUseRelativeDayNames(true);
    formatter->setWantsTruncatedTime(true);
    // Daylight saving time began on March 14: these moments are at 15:30.
    clock.set(march10 + 21 * 24 * hour);  // Wednesday, March 31
    // Only 24 hours after the clock's March 31, yet the full date is expected because the month
    // differs.
    Ref<NSDate> aprilFirst = at(22 * 24 * hour);
    EXPECT_EQ(text(formatter->stringForObjectValue(aprilFirst)),
              plain(aprilFirst, NSDateFormatterMediumStyle, NSDateFormatterNoStyle) + " 3:30p");
    clock.set(march10 + 22 * 24 * hour);
    Ref<NSDate> marchLast = at(21 * 24 * hour);
    EXPECT_EQ(text(formatter->stringForObjectValue(marchLast)),
              plain(marchLast, NSDateFormatterMediumStyle, NSDateFormatterNoStyle) + " 3:30p");
}

TEST_F(RelativeDateFormatter, ReadsTypedTextThroughTheSharedParser) {
    vorn_test::ScopedCurrentLocale locale("en_US");
    id value;
    Ref<NSString> description;
    EXPECT_FALSE(formatter->getObjectValue_forString_errorDescription(&value, NS("a @ b @ c"), &description));
    EXPECT_FALSE(description);
    EXPECT_TRUE(formatter->getObjectValue_forString_errorDescription(&value, NS("tomorrow"), &description));
    // With no time typed and no default time set the result is midnight, not the clock's 14:30.
    EXPECT_EQ(localText(cast<NSDate>(value)), "2010-03-11 00:00");

    formatter->setDefaultTimeDateComponents(timeOfDay(17, 0));
    formatter->setUseEndOfDuration(true);
    Ref<NSError> error;
    NSRange range = NSMakeRange(0, 0);
    EXPECT_TRUE(formatter->getObjectValue_forString_range_error(&value, NS("tomorrow"), &range, &error));
    EXPECT_EQ(localText(cast<NSDate>(value)), "2010-03-11 17:00");
    EXPECT_TRUE(formatter->getObjectValue_forString_range_error(&value, NS("next week"), &range, &error));
    // From Wednesday, weekday 4, to Saturday, weekday 7, plus the seven days of "next": 7 - 4 + 7
    // = 10 days after March 10.
    EXPECT_EQ(localText(cast<NSDate>(value)), "2010-03-20 17:00");
    // An unreadable text is not a failure: the call succeeds, clears the value left by the
    // previous call and sets no error.
    EXPECT_TRUE(formatter->getObjectValue_forString_range_error(&value, NS("someday"), &range, &error));
    EXPECT_FALSE(value);
    EXPECT_FALSE(error);
    EXPECT_FALSE(formatter->getObjectValue_forString_range_error(&value, NS("1 @ 2 @ 3"), &range, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 0);

    Ref<NSString> partial = NS("tomorrow @ 5 @");
    NSRange selection = NSMakeRange(0, 0);
    EXPECT_FALSE(formatter->isPartialStringValid_proposedSelectedRange_originalString_originalSelectedRange_errorDescription(
        &partial, &selection, NS(""), selection, nullptr));
    partial = NS("tomorrow @ 5");
    EXPECT_TRUE(formatter->isPartialStringValid_proposedSelectedRange_originalString_originalSelectedRange_errorDescription(
        &partial, &selection, NS(""), selection, nullptr));
    EXPECT_EQ(text(partial), "tomorrow @ 5");
}

TEST_F(RelativeDateFormatter, CopiesKeepTheSettingsAndTheirOwnDefaultTime) {
    Ref<NSDateComponents> five = timeOfDay(17, 0);
    formatter->setDefaultTimeDateComponents(five);
    formatter->setUseRelativeDayNames(true);
    formatter->setWantsTruncatedTime(true);
    formatter->setUseEndOfDuration(true);
    // Changed after it was handed over: the 17 expected below shows that the formatter holds its
    // own copy.
    five->setHour(9);
    Ref<TQRelativeDateFormatter> copy = cast<TQRelativeDateFormatter>(formatter->copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->defaultTimeDateComponents()->hour(), 17);
    EXPECT_NE(copy->defaultTimeDateComponents(), formatter->defaultTimeDateComponents());
    EXPECT_TRUE(copy->useRelativeDayNames() && copy->wantsTruncatedTime() && copy->useEndOfDuration());
    EXPECT_EQ(text(copy->stringForObjectValue(at(2.5 * hour))), "Today ");
}

TEST_F(RelativeDateFormatter, PlainDateConversionsAreProgrammerErrors) {
    // Gives "nothing" when the call returns normally, so a missing exception shows up as a plain
    // mismatch of strings.
    auto raisedName = [](auto call) -> std::string {
        try {
            call();
        } catch (const NSException& exception) {
            return exception.name()->UTF8String();
        }
        return "nothing";
    };
    EXPECT_EQ(raisedName([&] { formatter->stringFromDate(at(0)); }), "KZUnusedImplementation");
    EXPECT_EQ(raisedName([&] { formatter->dateFromString(NS("tomorrow")); }), "KZUnusedImplementation");
}
