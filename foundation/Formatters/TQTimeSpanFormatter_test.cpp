/*
 * Tests that write durations as text, read text back, and compare the results with expected
 * strings or numbers. Helpers build a formatter with a fixed number locale, convert results to
 * std::string, and gather the flag, value and error of one reading. Writing and reading are
 * checked separately, then chained so that written text must read back to the same length or
 * amounts. The last tests cover the span's own arithmetic and equality, then the formatter's
 * archive and copy. Tests often change one formatter step by step, so later expectations depend on
 * the setters called before them.
 */
#include "foundation/Formatters/TQTimeSpanFormatter.h"

#include <gtest/gtest.h>

#include "platform/Foundation/NSArchiver.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSLocale.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSUnarchiver.h"

namespace {

// Null becomes "(null)", so a missing string and an empty one give different results in a
// comparison.
std::string spanText(NSString* string) { return string ? string->UTF8String() : "(null)"; }

Ref<NSString> spanString(const std::string& utf8) { return NSString::stringWithUTF8String(utf8); }

// The fixed locale keeps the decimal point in expected texts such as "1.5h" independent of the
// machine's region. Everything else keeps the constructor's defaults: work time, with weeks, days
// and hours shown.
Ref<TQTimeSpanFormatter> englishFormatter() {
    Ref<TQTimeSpanFormatter> formatter = make<TQTimeSpanFormatter>();
    formatter->numberFormatter()->setLocale(NSLocale::localeWithLocaleIdentifier(NS("en_US")));
    return formatter;
}

// The number is in hours only while the formatter counts in hours; after
// setFloatValuesInSeconds(true) the same argument means seconds.
std::string written(TQTimeSpanFormatter* formatter, double hours) {
    return spanText(formatter->stringForObjectValue(NSNumber::numberWithDouble(hours)));
}

struct Reading {
    bool succeeded;
    id value;
    std::string error;
};

Reading readBack(TQTimeSpanFormatter* formatter, const std::string& typed) {
    // The value starts null, so a reading that succeeds without producing anything can be told
    // from one that produced a number or span.
    Reading reading{false, nullptr, ""};
    Ref<NSString> error;
    reading.succeeded = formatter->getObjectValue_forString_errorDescription(&reading.value, spanString(typed), &error);
    reading.error = spanText(error);
    return reading;
}

// The span takes its day, week, month and year lengths from the formatter passed here. An empty
// list leaves a zero span.
Ref<TQTimeSpan> span(TQTimeSpanFormatter* formatter, std::initializer_list<std::pair<TQTimeSpanUnit, float>> amounts) {
    Ref<TQTimeSpan> made = TQTimeSpan::initWithTimeSpanFormatter(formatter);
    for (auto [unit, amount] : amounts)
        made->setAmount(unit, amount);
    return made;
}

}  // namespace

TEST(TQTimeSpanFormatter, WritesLengthsInTheUnitsShown) {
    Ref<TQTimeSpanFormatter> formatter = englishFormatter();
    struct Case {
        double hours;
        const char* work;
        const char* calendar;
    };
    // Larger units are taken out first and zero parts are dropped: 2000.25 is 50 × 40 + 0.25 in
    // work time, so no days appear, and 11 × 168 + 6 × 24 + 8.25 in calendar time. A negative
    // length carries one minus at the front, which covers the later parts too.
    const Case cases[] = {
        {50, "1w 1d 2h", "2d 2h"}, {0, "0h", "0h"},       {-2, "-2h", "-2h"},        {1.5, "1.5h", "1.5h"},
        {40, "1w", "1d 16h"},      {-49, "-1w 1d 1h", "-2d 1h"}, {2000.25, "50w 0.25h", "11w 6d 8.25h"},
    };
    for (const Case& c : cases) {
        formatter->setStandardWorkTime();
        EXPECT_EQ(written(formatter, c.hours), c.work) << c.hours;
        formatter->setStandardCalendarTime();
        EXPECT_EQ(written(formatter, c.calendar ? c.hours : 0), c.calendar) << c.hours;
    }
    EXPECT_TRUE(formatter->isStandardCalendarTime());
    EXPECT_FALSE(formatter->isStandardWorkTime());

    formatter->setStandardWorkTime();
    formatter->setDisplayMinutes(true);
    // With weeks hidden their hours fall to the days. 17.75 hours is then 2 × 8 + 1 + 0.75, and
    // the last 0.75 hour becomes 45 minutes.
    formatter->setDisplayWeeks(false);
    EXPECT_EQ(written(formatter, 17.75), "2d 1h 45m");
    formatter->setFloatValuesInSeconds(true);
    EXPECT_EQ(written(formatter, 5400), "1h 30m");
    // An array stands for its first element, here 90 seconds. Minutes are the smallest unit shown,
    // so the rest stays as a fraction, "1.5m". A string or an infinite number below gives an empty
    // text.
    EXPECT_EQ(spanText(formatter->stringForObjectValue(NSArray::arrayWithObject(NSNumber::numberWithInt(90)))), "1.5m");
    EXPECT_EQ(spanText(formatter->stringForObjectValue(NS("5"))), "");
    EXPECT_EQ(spanText(formatter->stringForObjectValue(NSNumber::numberWithDouble(1.0 / 0.0))), "");
}

TEST(TQTimeSpanFormatter, RoundsTheLastUnitAndMarksTheDirection) {
    Ref<TQTimeSpanFormatter> formatter = englishFormatter();
    formatter->setRoundingInterval(0.25);
    struct Case {
        double hours;
        const char* expected;
    };
    // The mark tells how the true value compares with the text: 1.3 is more than the 1.25 shown,
    // 1.4 is less than 1.5. The tie 1.375 goes down, and an exact multiple has no mark. For 41.9
    // only the hours left after the week are rounded, 1.9 to 2.
    const Case cases[] = {
        {1.3, "> 1.25h"}, {1.4, "< 1.5h"}, {1.375, "> 1.25h"}, {1.25, "1.25h"}, {0.1, "> 0h"}, {41.9, "< 1w 2h"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(formatter, c.hours), c.expected) << c.hours;
    // Editing text stays unrounded, since a rounded one would change the value when read back.
    EXPECT_EQ(spanText(formatter->editingStringForObjectValue(NSNumber::numberWithDouble(1.3))), "1.3h");
}

TEST(TQTimeSpanFormatter, WritesUnitWordsOrArchiveAbbreviations) {
    Ref<TQTimeSpanFormatter> formatter = englishFormatter();
    formatter->setUseVerboseFormat(true);
    EXPECT_EQ(written(formatter, 1), "1 hour");
    EXPECT_EQ(written(formatter, 2), "2 hours");
    // Zero is written with the plural word and no space, unlike the other verbose amounts.
    EXPECT_EQ(written(formatter, 0), "0hours");
    EXPECT_EQ(written(formatter, 49), "1 week 1 day 1 hour");
    // The archive flag wins over the verbose flag, which is still on here.
    formatter->setUsesArchiveUnitStrings(true);
    EXPECT_EQ(written(formatter, 50), "1w 1d 2h");
    EXPECT_EQ(written(formatter, 0), "0h");
}

TEST(TQTimeSpanFormatter, EditingTextsLeaveEmptyValuesEmpty) {
    Ref<TQTimeSpanFormatter> formatter = englishFormatter();
    Ref<TQTimeSpan> zero = TQTimeSpan::initWithTimeSpanFormatter(formatter);
    // A zero span is empty for editing but "0h" for display, so the two methods can't be swapped.
    EXPECT_EQ(spanText(formatter->editingStringForObjectValue(zero)), "");
    EXPECT_EQ(spanText(formatter->stringForObjectValue(zero)), "0h");
    EXPECT_EQ(spanText(formatter->editingStringForObjectValue(nullptr)), "");
    EXPECT_EQ(spanText(formatter->editingStringForObjectValue(NSNull::null())), "");
}

TEST(TQTimeSpanFormatter, WritesASpanWithItsOwnAmountsWhenAskedTo) {
    Ref<TQTimeSpanFormatter> formatter = englishFormatter();
    formatter->setDisplayUnmodifiedTimeSpan(true);
    // Years and minutes are hidden by default, yet both are written, and 90 minutes isn't carried
    // over into hours.
    EXPECT_EQ(spanText(formatter->stringForObjectValue(span(formatter, {{TQTimeSpanUnitYears, 1}, {TQTimeSpanUnitMinutes, 90}}))),
              "1y 90m");
    EXPECT_EQ(spanText(formatter->stringForObjectValue(span(formatter, {{TQTimeSpanUnitDays, -2}, {TQTimeSpanUnitHours, -1}}))),
              "-2d 1h");
    // A later part of the other sign carries its own, so that the text reads back to the span.
    EXPECT_EQ(spanText(formatter->stringForObjectValue(span(formatter, {{TQTimeSpanUnitWeeks, 1}, {TQTimeSpanUnitDays, -2}}))),
              "1w -2d");
    // In this mode a zero span gives an empty text even for display, where the usual mode writes
    // "0h".
    EXPECT_EQ(spanText(formatter->stringForObjectValue(span(formatter, {}))), "");
}

TEST(TQTimeSpanFormatter, ReadsPartsOfNumbersAndUnits) {
    Ref<TQTimeSpanFormatter> formatter = englishFormatter();
    struct Case {
        const char* typed;
        double hours;
    };
    // A sign holds for the following parts until another one appears: "-1h 30m" is -1.5, while
    // "-1d +2h" is -8 + 2 = -6. Parts without a unit count as hours here, so "2 1/2" adds 2 and
    // 0.5. Once one part has been read, an unreadable rest such as "garbage" or "2/0" is dropped
    // without failing.
    const Case cases[] = {
        {"1w 2d", 56},       {"1.5", 1.5},      {"-1h 30m", -1.5}, {"1h -30m", 0.5},   {"-1d +2h", -6},
        {"1/2h", 0.5},       {"2 1/2", 2.5},    {"> 1.25h", 1.25}, {"2 hours", 2},     {"2 hrs", 2},
        {"1 mo", 160},       {"3 min", 0.05},   {"1W 1D", 48},     {"1w garbage", 40}, {"1d2h", 10},
        {"1 week 1 day", 48}, {"90 s", 0.025},  {"1y", 1920},      {"1h 2/", 1},       {"1h 2/0", 1},
    };
    for (const Case& c : cases) {
        Reading reading = readBack(formatter, c.typed);
        EXPECT_TRUE(reading.succeeded) << c.typed;
        auto* number = cast<NSNumber>(reading.value);
        ASSERT_TRUE(number) << c.typed;
        EXPECT_NEAR(number->doubleValue(), c.hours, 1e-5) << c.typed;
    }
    // Blank or barely started input succeeds with a null value, so callers must check the value as
    // well as the flag.
    for (const char* empty : {"", ".", "1/", "  ."}) {
        Reading reading = readBack(formatter, empty);
        EXPECT_TRUE(reading.succeeded && !reading.value) << empty;
    }
    // These fail because the first part yields no number; "1/" above is accepted, but "1/x" and
    // "1/0" are not.
    for (const char* invalid : {"h", "x1", "1/0", "1/x"}) {
        Reading reading = readBack(formatter, invalid);
        EXPECT_FALSE(reading.succeeded) << invalid;
        EXPECT_EQ(reading.error, "Invalid time span format") << invalid;
    }
    id value;
    // A caller may pass null for the error text and still get the failure.
    EXPECT_FALSE(formatter->getObjectValue_forString_errorDescription(&value, NS("days"), nullptr));
}

TEST(TQTimeSpanFormatter, ReadsIntoSpansAndSecondsAsSet) {
    Ref<TQTimeSpanFormatter> formatter = englishFormatter();
    formatter->setShouldReturnNumber(false);
    // Repeated units add up, so the two separate weeks make 2, and amounts stay in the units
    // typed.
    Reading reading = readBack(formatter, "1w 2.5h 1w");
    auto* read = cast<TQTimeSpan>(reading.value);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->weeks(), 2);
    EXPECT_EQ(read->hours(), 2.5);
    EXPECT_EQ(read->createdByFormatter(), formatter.get());

    formatter->setShouldReturnNumber(true);
    formatter->setFloatValuesInSeconds(true);
    // Minutes and seconds are hidden here but still read: the shown units limit writing, not the
    // units a text may name.
    EXPECT_EQ(cast<NSNumber>(readBack(formatter, "1m 1s").value)->doubleValue(), 61);
    // Without a unit the number goes to the smallest unit shown, or nowhere.
    EXPECT_EQ(cast<NSNumber>(readBack(formatter, "2").value)->doubleValue(), 7200);
    // With no unit shown, a bare number has nowhere to go and the result is 0.
    for (TQTimeSpanUnit unit : {TQTimeSpanUnitWeeks, TQTimeSpanUnitDays, TQTimeSpanUnitHours})
        formatter->setDisplaysUnit(unit, false);
    EXPECT_EQ(cast<NSNumber>(readBack(formatter, "2").value)->doubleValue(), 0);

    formatter->setUsesArchiveUnitStrings(true);
    formatter->setDisplayHours(true);
    EXPECT_EQ(cast<NSNumber>(readBack(formatter, "1 hour").value)->doubleValue(), 3600);
}

TEST(TQTimeSpanFormatter, WrittenSpansReadBackEqual) {
    struct Setting {
        bool calendar;
        bool verbose;
        bool archiveWords;
    };
    const Setting settings[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, false, true}};
    const double lengths[] = {0.5, 1, 8, 39.75, 40, 50, 167.5, 1919, 1921.125, 8760, 10000.5, -3, -200.25};
    for (const Setting& setting : settings) {
        Ref<TQTimeSpanFormatter> formatter = englishFormatter();
        if (setting.calendar)
            formatter->setStandardCalendarTime();
        formatter->setUseVerboseFormat(setting.verbose);
        formatter->setUsesArchiveUnitStrings(setting.archiveWords);
        // Showing all units lets fractions move down to seconds: 1921.125 work hours is 1y 1h 7m
        // 30s.
        for (NSUInteger unit = 0; unit < TQTimeSpanUnitCount; ++unit)
            formatter->setDisplaysUnit(static_cast<TQTimeSpanUnit>(unit), true);
        for (double hours : lengths) {
            std::string typed = spanText(formatter->editingStringForObjectValue(NSNumber::numberWithDouble(hours)));
            Reading reading = readBack(formatter, typed);
            ASSERT_TRUE(reading.succeeded) << typed;
            EXPECT_NEAR(cast<NSNumber>(reading.value)->doubleValue(), hours, 1e-3) << typed;
        }

        formatter->setShouldReturnNumber(false);
        // Without this mode a span is rewritten in the largest units that fit, so 0.25h plus 30m
        // comes back as 45m. The archive setting leaves it off and so compares lengths in seconds
        // below, while the others compare amounts.
        formatter->setDisplayUnmodifiedTimeSpan(!setting.archiveWords);
        const Ref<TQTimeSpan> spans[] = {
            span(formatter, {{TQTimeSpanUnitWeeks, 1}, {TQTimeSpanUnitDays, 1}, {TQTimeSpanUnitHours, 2}}),
            span(formatter, {{TQTimeSpanUnitYears, 1}, {TQTimeSpanUnitMonths, 2}, {TQTimeSpanUnitSeconds, 45}}),
            span(formatter, {{TQTimeSpanUnitHours, 0.25f}, {TQTimeSpanUnitMinutes, 30}}),
            span(formatter, {{TQTimeSpanUnitDays, -2}, {TQTimeSpanUnitMinutes, -5}}),
        };
        for (const Ref<TQTimeSpan>& written : spans) {
            std::string typed = spanText(formatter->editingStringForObjectValue(written));
            Reading reading = readBack(formatter, typed);
            ASSERT_TRUE(reading.succeeded) << typed;
            auto* read = cast<TQTimeSpan>(reading.value);
            ASSERT_TRUE(read) << typed;
            if (setting.archiveWords)
                EXPECT_NEAR(read->floatValueInSeconds(), written->floatValueInSeconds(), 0.5) << typed;
            else
                EXPECT_TRUE(read->isEqual(written)) << typed << " read as " << spanText(read->shortDescription());
        }
    }
}

TEST(TQTimeSpan, CountsLengthsWithItsFormattersHoursAndComparesAmountsOnly) {
    Ref<TQTimeSpanFormatter> work = englishFormatter();
    Ref<TQTimeSpanFormatter> calendar = englishFormatter();
    calendar->setStandardCalendarTime();
    Ref<TQTimeSpan> atWork = span(work, {{TQTimeSpanUnitDays, 1}, {TQTimeSpanUnitMinutes, 30}});
    Ref<TQTimeSpan> onCalendar = span(calendar, {{TQTimeSpanUnitDays, 1}, {TQTimeSpanUnitMinutes, 30}});
    EXPECT_EQ(atWork->floatValueInSeconds(), 8 * 3600 + 1800);
    EXPECT_EQ(atWork->floatValue(), 8.5f);
    EXPECT_EQ(onCalendar->floatValue(), 24.5f);
    // A span keeps no hours of its own but asks its formatter, so this change alters the length of
    // a span already made.
    work->setHoursPerDay(10);
    EXPECT_EQ(atWork->floatValue(), 10.5f);

    // Equality looks at amounts only: these spans now last 10.5 and 24.5 hours and are still
    // equal.
    EXPECT_TRUE(atWork->isEqual(onCalendar));
    // Equal spans need equal hashes, which a constant hash satisfies.
    EXPECT_EQ(atWork->hash(), 0u);
    EXPECT_FALSE(atWork->isEqual(span(work, {{TQTimeSpanUnitDays, 1}})));
    EXPECT_FALSE(atWork->isEqual(NSNumber::numberWithFloat(10.5f)));
    Ref<TQTimeSpan> copy = cast<TQTimeSpan>(atWork->copy());
    EXPECT_TRUE(copy->isEqual(atWork) && copy.get() != atWork.get());
    EXPECT_EQ(copy->createdByFormatter(), work.get());
    EXPECT_FALSE(atWork->isZero());

    std::string description = spanText(span(work, {{TQTimeSpanUnitMonths, 2}, {TQTimeSpanUnitHours, 1.5f}})->shortDescription());
    // The address in the middle varies from run to run, so only the two ends are compared.
    EXPECT_TRUE(description.starts_with("<TQTimeSpan: 0x")) << description;
    EXPECT_TRUE(description.ends_with(" -- 2mo 1.5h >")) << description;
}

TEST(TQTimeSpanFormatter, ArchivesAndCopiesItsSettings) {
    Ref<TQTimeSpanFormatter> formatter = englishFormatter();
    formatter->setUseVerboseFormat(true);
    formatter->setHoursPerDay(7.5);
    formatter->setRoundingInterval(0.5);
    formatter->setShouldReturnNumber(false);
    formatter->setFloatValuesInSeconds(true);
    formatter->setDisplayWeeks(false);
    formatter->setDisplaySeconds(true);
    formatter->setUsesArchiveUnitStrings(true);
    formatter->setDisplayUnmodifiedTimeSpan(true);

    Ref<NSArchiver> archiver = make<NSArchiver>();
    formatter->encodeWithCoder(archiver);
    // Decoding starts from a formatter with default settings, so a changed setting that the
    // archive failed to carry would show up below.
    Ref<TQTimeSpanFormatter> decoded = make<TQTimeSpanFormatter>();
    Ref<NSUnarchiver> unarchiver = make<NSUnarchiver>(archiver->archiverData());
    ASSERT_TRUE(decoded->initWithCoder(unarchiver));
    // The archive is sequential, so decoding must use up exactly what encoding wrote, in the same
    // order.
    EXPECT_TRUE(unarchiver->isAtEnd());
    EXPECT_TRUE(decoded->shouldUseVerboseFormat());
    EXPECT_EQ(decoded->hoursPerDay(), 7.5f);
    EXPECT_EQ(decoded->hoursPerYear(), 1920.0f);
    EXPECT_EQ(decoded->roundingInterval(), 0.5f);
    EXPECT_FALSE(decoded->shouldReturnNumber());
    EXPECT_TRUE(decoded->floatValuesInSeconds());
    EXPECT_FALSE(decoded->displayWeeks());
    EXPECT_TRUE(decoded->displayDays() && decoded->displaySeconds());
    EXPECT_TRUE(decoded->usesArchiveUnitStrings());
    // This flag isn't archived and falls back to its default, although it was on when encoding;
    // copy() below does keep it.
    EXPECT_FALSE(decoded->displayUnmodifiedTimeSpan());
    EXPECT_EQ(spanText(decoded->numberFormatter()->locale()->localeIdentifier()), "en_US");
    EXPECT_EQ(spanText(decoded->numberFormatter()->zeroSymbol()), "0");

    Ref<NSData> whole = archiver->archiverData();
    // Losing the last three bytes must make decoding report failure rather than return a partly
    // filled formatter.
    Ref<NSUnarchiver> truncated = make<NSUnarchiver>(whole->subdataWithRange(NSMakeRange(0, whole->length() - 3)));
    EXPECT_FALSE(make<TQTimeSpanFormatter>()->initWithCoder(truncated));

    Ref<TQTimeSpanFormatter> copy = cast<TQTimeSpanFormatter>(formatter->copy());
    // The copy has its own number formatter, so changing the locale of one leaves the other alone.
    EXPECT_NE(copy->numberFormatter(), formatter->numberFormatter());
    EXPECT_TRUE(copy->displayUnmodifiedTimeSpan() && copy->usesArchiveUnitStrings());
    EXPECT_EQ(copy->hoursPerDay(), 7.5f);
}
