/*
 * Checks interval strings, the key-value accessors, date stepping and validation against fixed
 * expected values. Parsing and formatting are compared as text, while the accessors run on a
 * mutable dictionary standing in for a model object. The date tests depend on the fixture, which
 * switches the default time zone before each test and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "calendar/TestSupport/CalendarTestSupport.h"
#include "model/TQMErrors.h"
#include "model/TQMRepetitionInterval.h"
#include "platform/Foundation/NSDictionary.h"

using vorn_test::localDate;
using vorn_test::string;
using vorn_test::textOf;

namespace {

// Local dates in a zone with summer time, whatever the machine's zone.
class TQMRepetitionIntervalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved first, since the next line replaces a setting shared by the whole process.
        _savedZone = NSTimeZone::defaultTimeZone();
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(string(vorn_test::calendarTestZone)));
    }
    void TearDown() override { NSTimeZone::setDefaultTimeZone(_savedZone); }

    // Seconds since the reference date, the form the stepping functions take and return.
    static NSTimeInterval at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
        return localDate(year, month, day, hour, minute, second)->timeIntervalSinceReferenceDate();
    }

private:
    Ref<NSTimeZone> _savedZone;
};

// Turns a parse result into one line of text: unit, count, then "fixed" and the qualifier if set.
// "@1w" becomes "4 1 fixed".
std::string parsed(const char* text) {
    // Values no successful parse gives for unit and count, so "fails, -1-1" shows that a failed
    // parse left both alone. On success, a leftover 9 would show up as an unexpected "fixed" or
    // qualifier.
    TQMRepetitionInterval interval = {-1, -1, 9, 9};
    if (!TQMParseRepetitionString(string(text), &interval))
        return "fails, " + std::to_string(interval.unit) + std::to_string(interval.count);
    return std::to_string(interval.unit) + " " + std::to_string(interval.count) + (interval.fixed ? " fixed" : "") +
           (interval.qualifier ? std::string(" ") + char(interval.qualifier) : "");
}

}  // namespace

TEST_F(TQMRepetitionIntervalTest, ParsesTheGrammarAndLeavesTheRecordAloneOnFailure) {
    // The refusals have different causes: "d" and "~d" are too short, "x3d" has an unknown kind
    // and "~3x" an unknown unit, and "~(s)w", "~0d" and "~-2d" give counts that are not positive.
    const std::pair<const char*, std::string> cases[] = {
        {"~3d", "3 3"},
        {"@1w", "4 1 fixed"},
        {"~1(s)w", "4 1 s"},
        {"~10M", "1 10"},
        {"@2m", "5 2 fixed"},
        {"~ 4y", "6 4"},
        // An overlong count saturates instead of wrapping to a small or negative number.
        {"~99999999999999999999d", "3 2147483647"},
        {"~(s)w", "fails, -1-1"},
        {"d", "fails, -1-1"},
        {"~d", "fails, -1-1"},
        {"x3d", "fails, -1-1"},
        {"~3x", "fails, -1-1"},
        {"~0d", "fails, -1-1"},
        {"~-2d", "fails, -1-1"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parsed(text), expected) << text;
    TQMRepetitionInterval untouched = {};
    EXPECT_FALSE(TQMParseRepetitionString(nullptr, &untouched));
}

TEST_F(TQMRepetitionIntervalTest, FormatsOnlyWhatItCanReadBack) {
    struct Case {
        int32_t unit;
        uint32_t count;
        uint32_t flags;
        const char* expected;
    };
    // The two largest counts sit on either side of the limit: 2147483646 is written, 2147483647 is
    // not. The qualifier '1' is dropped because it is not a letter, and units 0 and 7 lie just
    // outside the known range.
    const Case cases[] = {
        {TQMRepetitionUnitWeek, 1, TQMRepetitionFlags(true, 0), "@1w"},
        {TQMRepetitionUnitWeek, 1, TQMRepetitionFlags(false, 's'), "~1(s)w"},
        {TQMRepetitionUnitWeek, 1, TQMRepetitionFlags(false, '1'), "~1w"},
        {TQMRepetitionUnitMinute, 90, 0, "~90M"},
        {TQMRepetitionUnitMonth, 2147483646, TQMRepetitionFlags(true, 0), "@2147483646m"},
        {TQMRepetitionUnitWeek, 2147483647, 0, "<null>"},
        {TQMRepetitionUnitWeek, 0, 0, "<null>"},
        {0, 1, 0, "<null>"},
        {7, 1, 0, "<null>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(TQMFormatRepetitionString(c.unit, c.count, c.flags)), c.expected) << c.expected;
}

TEST_F(TQMRepetitionIntervalTest, FieldAccessorsReadAndRewriteTheStoredString) {
    // Starts empty, so the first read finds no value and the first write builds on the default
    // interval.
    Ref<NSMutableDictionary> project = NSMutableDictionary::dictionary();
    NSString* key = NS("reviewRepetitionString");
    EXPECT_FALSE(TQMRepetitionUnitForKey(project, key));

    EXPECT_TRUE(TQMSetRepetitionCountForKey(project, key, NSNumber::numberWithInt(2)));
    // Only the count was set; the week and the "~" come from the default.
    EXPECT_EQ(textOf(cast<NSString>(project->objectForKey(key))), "~2w");

    project->setObject_forKey(NS("@3(s)d"), key);
    EXPECT_EQ(TQMRepetitionUnitForKey(project, key)->intValue(), TQMRepetitionUnitDay);
    EXPECT_EQ(TQMRepetitionCountForKey(project, key)->intValue(), 3);
    EXPECT_TRUE(TQMRepetitionFixedForKey(project, key)->boolValue());
    // The fixed mark and the qualifier must survive a change of unit, and the qualifier a change
    // of the fixed mark.
    EXPECT_TRUE(TQMSetRepetitionUnitForKey(project, key, NSNumber::numberWithInt(TQMRepetitionUnitMonth)));
    EXPECT_EQ(textOf(cast<NSString>(project->objectForKey(key))), "@3(s)m");
    EXPECT_TRUE(TQMSetRepetitionFixedForKey(project, key, NSNumber::numberWithBool(false)));
    EXPECT_EQ(textOf(cast<NSString>(project->objectForKey(key))), "~3(s)m");

    // A malformed string reads as nothing and is rewritten from the default interval.
    project->setObject_forKey(NS("garbage"), key);
    EXPECT_FALSE(TQMRepetitionCountForKey(project, key));
    EXPECT_TRUE(TQMSetRepetitionFixedForKey(project, key, NSNumber::numberWithBool(true)));
    EXPECT_EQ(textOf(cast<NSString>(project->objectForKey(key))), "@1w");

    // Values that cannot be formatted clear the string.
    EXPECT_TRUE(TQMSetRepetitionCountForKey(project, key, NSNumber::numberWithInt(0)));
    EXPECT_FALSE(project->objectForKey(key));
    project->setObject_forKey(NS("~1d"), key);
    // Read as unsigned, -1 becomes 4294967295, which is above the formatter's limit.
    EXPECT_TRUE(TQMSetRepetitionCountForKey(project, key, NSNumber::numberWithInt(-1)));
    EXPECT_FALSE(project->objectForKey(key));
    project->setObject_forKey(NS("~1d"), key);
    // Unit 9 is outside 1 to 6, so the formatter returns null.
    EXPECT_TRUE(TQMSetRepetitionUnitForKey(project, key, NSNumber::numberWithInt(9)));
    EXPECT_FALSE(project->objectForKey(key));
}

TEST_F(TQMRepetitionIntervalTest, NextDateLiesMoreThanAMinuteAfterTheReference) {
    // The first step lies only 30 seconds after the reference, so the second is taken.
    EXPECT_EQ(TQMNextDateForRepetition(TQMRepetitionUnitDay, 1, 0, at(2015, 3, 2, 10), at(2015, 3, 3, 9, 59, 30)),
              at(2015, 3, 4, 10));
    // Across the change to summer time a day keeps its clock time.
    EXPECT_EQ(TQMNextDateForRepetition(TQMRepetitionUnitDay, 1, 0, at(2015, 3, 7, 10), at(2015, 3, 7, 10)),
              at(2015, 3, 8, 10));
    // The first step, 15 January, is before the reference, so the second is taken, 29 January.
    EXPECT_EQ(TQMNextDateForRepetition(TQMRepetitionUnitWeek, 2, 0, at(2015, 1, 1), at(2015, 1, 20)), at(2015, 1, 29));
    // Three-hour steps from midnight: 03:00 is before the reference at 04:00, and 06:00 is the
    // first after it.
    EXPECT_EQ(TQMNextDateForRepetition(TQMRepetitionUnitHour, 3, 0, at(2015, 1, 1), at(2015, 1, 1, 4)),
              at(2015, 1, 1, 6));
}

TEST_F(TQMRepetitionIntervalTest, MonthStepsStartAgainFromTheStartAndDoNotDrift) {
    NSTimeInterval january31 = at(2015, 1, 31, 8);
    // February 2015 has no 31st, so the calendar falls back to its last day.
    EXPECT_EQ(TQMNextDateForRepetition(TQMRepetitionUnitMonth, 1, 0, january31, january31), at(2015, 2, 28, 8));
    // Step 1 equals the reference and is passed over. Step 2 adds two months to 31 January and
    // gives 31 March; adding one month to 28 February would give 28 March.
    EXPECT_EQ(TQMNextDateForRepetition(TQMRepetitionUnitMonth, 1, 0, january31, at(2015, 2, 28, 8)), at(2015, 3, 31, 8));
}

TEST_F(TQMRepetitionIntervalTest, StepsThatCannotBeMadeGiveTheStart) {
    NSTimeInterval start = at(2015, 1, 1);
    // Each pair fails at a different point: a zero count and an unknown unit before any stepping,
    // the weeks at the range check on days, and the years in the calendar, since 2147483646 itself
    // passes the range check.
    const std::pair<int32_t, uint32_t> impossible[] = {
        {TQMRepetitionUnitDay, 0},
        {0, 1},
        {TQMRepetitionUnitWeek, 400000000},         // days beyond a 32-bit calendar field
        {TQMRepetitionUnitYear, 2147483646},        // beyond what the calendar represents
    };
    // The reference is one second after the start, so a real step of even one minute would lie 59
    // seconds past it and not count; the start can come back only because no step was made.
    for (const auto& [unit, count] : impossible)
        EXPECT_EQ(TQMNextDateForRepetition(unit, count, 0, start, start + 1), start) << unit << " " << count;
    // Ten thousand minutes do not reach a reference a year away.
    EXPECT_EQ(TQMNextDateForRepetition(TQMRepetitionUnitMinute, 1, 0, start, at(2016, 1, 1)), start);
}

TEST_F(TQMRepetitionIntervalTest, ValidationClearsEmptyTextAndExplainsUnreadableText) {
    id value;
    // A null value is accepted before any parsing, and success needs no place for an error.
    EXPECT_TRUE(TQMValidateRepetitionString(&value, nullptr));
    value = NS("");
    EXPECT_TRUE(TQMValidateRepetitionString(&value, nullptr));
    EXPECT_FALSE(value);
    NSString* valid = NS("@2w");
    value = valid;
    EXPECT_TRUE(TQMValidateRepetitionString(&value, nullptr));
    // Compares pointers: valid text is left in place, not replaced by a rewritten string.
    EXPECT_EQ(value.get(), valid);

    Ref<NSError> previous = KZMakeErrorWithUserInfoPairs(nullptr, NS("earlier"), 7, nullptr, 0);
    // Passes in an earlier error to check that the new one replaces it and keeps it as its
    // underlying error.
    Ref<NSError> error = previous;
    value = NS("every week");
    EXPECT_FALSE(TQMValidateRepetitionString(&value, &error));
    EXPECT_EQ(textOf(error->domain()), "com.tarvelworks.Vornix.Model.ErrorDomain");
    EXPECT_EQ(error->code(), 2);
    EXPECT_EQ(textOf(error->localizedDescription()), "Unable to change repetition interval");
    // The suggestion quotes the refused text, so the user can see which value was not understood.
    EXPECT_EQ(textOf(cast<NSString>(error->userInfo()->objectForKey(NSLocalizedRecoverySuggestionErrorKey))),
              "Unrecognized repetition format \"every week\".");
    EXPECT_EQ(error->userInfo()->objectForKey(NSUnderlyingErrorKey), static_cast<NSObject*>(previous.get()));
}
