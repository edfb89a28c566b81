/*
 * Exercises the rule functions through the text they store and the dates they compute. The fixture
 * fixes the time zone around the base store test, so expected local dates do not depend on the
 * machine. Field tests use a plain dictionary, while weekday tests use tasks, because only a
 * task's repetition method is checked. The date tests pass reference-date seconds built by at and
 * compare them exactly.
 */
#include <gtest/gtest.h>

#include <string>

#include "calendar/TestSupport/CalendarTestSupport.h"
#include "foundation/Preferences/TQPreference.h"
#include "model/TQMRepetitionRule.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "platform/Foundation/NSException.h"

using vorn_test::localDate;
using vorn_test::string;
using vorn_test::textOf;

namespace {

class TQMRepetitionRuleTest : public tqm_test::TQMStoreTest {
protected:
    // The zone is replaced before the base set-up runs, so everything that follows sees the test
    // zone. TearDown goes the other way and restores the zone last.
    void SetUp() override {
        _savedZone = NSTimeZone::defaultTimeZone();
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(string(vorn_test::calendarTestZone)));
        TQMStoreTest::SetUp();
    }
    void TearDown() override {
        TQMStoreTest::TearDown();
        // Some tests write this preference, so it is reset after each one to keep a chosen weekday
        // from reaching the next.
        TQPreference::preferenceForKey(NS("FirstDayOfTheWeek"))->restoreDefaultValue();
        NSTimeZone::setDefaultTimeZone(_savedZone);
    }

    // Reads the text through key-value coding, so it serves both dictionaries and tasks. A missing
    // rule reads as "<null>".
    static std::string ruleOf(NSObject* object) {
        id rule = object->valueForKey(TQMRepetitionRuleStringKey);
        return textOf(cast<NSString>(rule));
    }

private:
    Ref<NSTimeZone> _savedZone;
};

// Builds expected values from local calendar fields, in the same seconds the rule functions
// return.
NSTimeInterval at(int year, int month, int day, int hour = 0, int minute = 0) {
    return localDate(year, month, day, hour, minute)->timeIntervalSinceReferenceDate();
}

}  // namespace

TEST_F(TQMRepetitionRuleTest, MethodNamesReadUnknownNamesAsNoRepetition) {
    EXPECT_EQ(TQMRepetitionMethodFromName(NS("fixed")), TQMRepetitionMethodFixed);
    EXPECT_EQ(TQMRepetitionMethodFromName(NS("due-after-completion")), TQMRepetitionMethodDueAfterCompletion);
    // "weekly" is a frequency and not a method, so it reads like any unknown name.
    EXPECT_EQ(TQMRepetitionMethodFromName(NS("weekly")), TQMRepetitionMethodNone);
    EXPECT_EQ(TQMRepetitionMethodFromName(nullptr), TQMRepetitionMethodNone);
    EXPECT_EQ(textOf(TQMRepetitionMethodName(2)), "start-after-completion");
    // 4 is one past the last method.
    EXPECT_THROW(TQMRepetitionMethodName(4), NSException);
}

TEST_F(TQMRepetitionRuleTest, ConvertsOlderIntervalStringsBothWays) {
    struct Case {
        int32_t unit;
        uint32_t count;
        bool fixed;
        uint8_t qualifier;
        const char* rule;
        int32_t method;
    };
    // The rows cover all three repeating methods. An interval of 1 is left out of the rule text,
    // while 3 and 90 are written.
    const Case cases[] = {
        {4, 1, true, 0, "FREQ=WEEKLY", 1},
        {5, 3, false, 0, "FREQ=MONTHLY;INTERVAL=3", 3},
        {3, 1, false, 's', "FREQ=DAILY", 2},
        {1, 90, false, 0, "FREQ=MINUTELY;INTERVAL=90", 3},
    };
    for (const Case& c : cases) {
        Ref<NSString> rule;
        // Starts at -1, which is no method, so a call that failed to write the result would show.
        int32_t method = -1;
        ASSERT_TRUE(TQMRepetitionRuleFromLegacyRepetition(c.unit, c.count, c.fixed, c.qualifier, &rule, &method));
        EXPECT_EQ(textOf(rule), c.rule);
        EXPECT_EQ(method, c.method) << c.rule;

        // Zero is neither a unit nor a count in the table, so matching values prove that the way
        // back wrote both.
        int32_t unit = 0;
        uint32_t count = 0;
        bool fixed = false;
        uint8_t qualifier = 0;
        ASSERT_TRUE(TQMRepetitionRuleGetLegacyRepetition(rule, method, &unit, &count, &fixed, &qualifier));
        EXPECT_EQ(unit, c.unit);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(fixed, c.fixed);
        EXPECT_EQ(qualifier, c.qualifier) << c.rule;
    }

    // Weekdays have no place in the older form and are lost.
    int32_t unit = 0;
    uint32_t count = 0;
    // Starts as true so that the later check for false shows the flag was really cleared.
    bool fixed = true;
    uint8_t qualifier = 0;
    ASSERT_TRUE(TQMRepetitionRuleGetLegacyRepetition(NS("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO"), 2, &unit, &count, &fixed,
                                                     &qualifier));
    EXPECT_EQ(unit, 4);
    EXPECT_EQ(count, 2u);
    EXPECT_FALSE(fixed);
    EXPECT_EQ(qualifier, 's');
    // The first rule parses but method 0 has no older form; the second has a valid method but does
    // not parse.
    EXPECT_FALSE(TQMRepetitionRuleGetLegacyRepetition(NS("FREQ=DAILY"), 0, &unit, &count, &fixed, &qualifier));
    EXPECT_FALSE(TQMRepetitionRuleGetLegacyRepetition(NS("FREQ=SOMETIMES"), 1, &unit, &count, &fixed, &qualifier));

    Ref<NSString> rule;
    int32_t method = 0;
    // Each call breaks one condition: a count of zero, a count one above the limit, a unit past
    // the year, and a null output.
    EXPECT_FALSE(TQMRepetitionRuleFromLegacyRepetition(4, 0, false, 0, &rule, &method));
    EXPECT_FALSE(TQMRepetitionRuleFromLegacyRepetition(4, 2147483647, false, 0, &rule, &method));
    EXPECT_FALSE(TQMRepetitionRuleFromLegacyRepetition(7, 1, false, 0, &rule, &method));
    EXPECT_FALSE(TQMRepetitionRuleFromLegacyRepetition(4, 1, false, 0, nullptr, &method));
}

TEST_F(TQMRepetitionRuleTest, FieldsOfTheStoredRule) {
    // A dictionary is enough because the functions only use key-value coding. It is not a task, so
    // the method check does not apply to it.
    Ref<NSMutableDictionary> item = NSMutableDictionary::dictionary();
    NSString* key = TQMRepetitionRuleStringKey;
    EXPECT_FALSE(TQMRepetitionRuleFrequencyForKey(item, key));
    // Nothing is stored yet, so the interval is applied to the default weekly rule.
    EXPECT_TRUE(TQMRepetitionRuleSetIntervalForKey(item, key, NSNumber::numberWithInt(3)));
    EXPECT_EQ(ruleOf(item), "FREQ=WEEKLY;INTERVAL=3");
    EXPECT_FALSE(TQMRepetitionRuleSetIntervalForKey(item, key, NSNumber::numberWithInt(0)));

    item->setObject_forKey(NS("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH;WKST=SU"), key);
    EXPECT_EQ(TQMRepetitionRuleIntervalForKey(item, key)->intValue(), 2);
    // WKST=SU reads as 0, and MO and TH read as 1 and 4 in the next check.
    EXPECT_EQ(TQMRepetitionRuleFirstWeekday(item, key)->intValue(), 0);
    EXPECT_EQ(textOf(TQMRepetitionRuleDaysOfTheWeek(item, key)->description()), "(1, 4)");
    EXPECT_FALSE(TQMRepetitionRuleSetFirstWeekday(item, key, NSNumber::numberWithInt(1)));

    // A new frequency keeps only the interval; frequency 0 makes no rule at all.
    EXPECT_TRUE(TQMRepetitionRuleSetFrequencyForKey(item, key, NSNumber::numberWithInt(5)));
    EXPECT_EQ(ruleOf(item), "FREQ=MONTHLY;INTERVAL=2");
    // The rule is monthly now, so the first weekday is null.
    EXPECT_FALSE(TQMRepetitionRuleFirstWeekday(item, key));
    // 7 lies above yearly, and -1 becomes a huge number when read unsigned; the same comparison
    // refuses both.
    EXPECT_FALSE(TQMRepetitionRuleSetFrequencyForKey(item, key, NSNumber::numberWithInt(7)));
    EXPECT_FALSE(TQMRepetitionRuleSetFrequencyForKey(item, key, NSNumber::numberWithInt(-1)));
    EXPECT_TRUE(TQMRepetitionRuleSetFrequencyForKey(item, key, NSNumber::numberWithInt(0)));
    // Storing a null value through key-value coding removes the entry from a dictionary.
    EXPECT_FALSE(item->objectForKey(key));

    // Unreadable text is not treated as missing: the getter answers null, and the setter refuses
    // instead of starting from the default.
    item->setObject_forKey(NS("FREQ=OFTEN"), key);
    EXPECT_FALSE(TQMRepetitionRuleFrequencyForKey(item, key));
    EXPECT_FALSE(TQMRepetitionRuleSetIntervalForKey(item, key, NSNumber::numberWithInt(2)));
}

TEST_F(TQMRepetitionRuleTest, WeekdaysBelongToFixedWeeklyRepetitions) {
    TQMTask* fixedAction = task("fixed", {{TQMRepetitionMethodStringKey, NS("fixed")}});
    NSString* key = TQMRepetitionRuleStringKey;
    Ref<NSMutableIndexSet> mondayWednesday = NSMutableIndexSet::indexSet();
    mondayWednesday->addIndex(1);
    mondayWednesday->addIndex(3);

    // A preference of 2 is Monday, which gives index 1 and so WKST=MO in the stored text. The task
    // has no rule yet, so the weekdays join the default weekly one.
    TQPreference::preferenceForKey(NS("FirstDayOfTheWeek"))->setIntValue(2);
    ASSERT_TRUE(TQMRepetitionRuleSetDaysOfTheWeek(fixedAction, key, mondayWednesday));
    EXPECT_EQ(ruleOf(fixedAction), "FREQ=WEEKLY;BYDAY=MO,WE;WKST=MO");
    // An empty set removes the weekdays, and the rule text then has no WKST either.
    ASSERT_TRUE(TQMRepetitionRuleSetDaysOfTheWeek(fixedAction, key, NSIndexSet::indexSet()));
    EXPECT_EQ(ruleOf(fixedAction), "FREQ=WEEKLY");

    TQMTask* dueAfterCompletion = task("due", {{TQMRepetitionMethodStringKey, NS("due-after-completion")}});
    EXPECT_FALSE(TQMRepetitionRuleSetDaysOfTheWeek(dueAfterCompletion, key, mondayWednesday));
    // The refusal comes before anything is stored, so the default rule has not been written
    // either.
    EXPECT_EQ(ruleOf(dueAfterCompletion), "<null>");

    // The task is fixed and its rule is weekly here, so only the range check can refuse this set.
    Ref<NSIndexSet> outOfRange = NSIndexSet::indexSetWithIndex(7);
    EXPECT_FALSE(TQMRepetitionRuleSetDaysOfTheWeek(fixedAction, key, outOfRange));
    // Now the method and the weekdays are acceptable and the daily frequency alone causes the
    // refusal.
    fixedAction->setValue_forKey(NS("FREQ=DAILY"), key);
    EXPECT_FALSE(TQMRepetitionRuleSetDaysOfTheWeek(fixedAction, key, mondayWednesday));
    EXPECT_EQ(ruleOf(fixedAction), "FREQ=DAILY");
}

TEST_F(TQMRepetitionRuleTest, FirstWeekdayFollowsThePreferenceWhenItNamesAWeekday) {
    TQPreference* preference = TQPreference::preferenceForKey(NS("FirstDayOfTheWeek"));
    preference->setIntValue(2);
    EXPECT_EQ(TQMFirstWeekdayIndex(), 1);
    // Read from the current calendar instead of written as a number, because it differs between
    // locales.
    int32_t calendars = static_cast<int32_t>(NSCalendar::currentCalendar()->firstWeekday()) - 1;
    // Covers the values just outside 1 to 7 on both sides and a negative one.
    for (int32_t outside : {0, 8, -3}) {
        preference->setIntValue(outside);
        EXPECT_EQ(TQMFirstWeekdayIndex(), calendars) << outside;
    }
}

TEST_F(TQMRepetitionRuleTest, RulesTheModelCannotStepLeaveThePreviousDate) {
    // The list mixes rules with fields the model cannot step, an unknown field, and empty text,
    // which has to fail in the same way.
    const char* unsupported[] = {"FREQ=MONTHLY;BYMONTHDAY=3", "FREQ=YEARLY;BYMONTH=2",  "FREQ=DAILY;UNTIL=20150301",
                                 "FREQ=DAILY;COUNT=4",        "FREQ=MONTHLY;BYDAY=2MO", "FREQ=DAILY;BOGUS=1", ""};
    Ref<NSDate> previous = localDate(2015, 1, 5, 9);
    // Differs from the previous date, so returning the completion by mistake would fail the
    // comparison.
    Ref<NSDate> completed = localDate(2015, 1, 6, 9);
    for (const char* rule : unsupported) {
        EXPECT_FALSE(TQMRepetitionRuleIsSupported(string(rule))) << rule;
        EXPECT_EQ(TQMRepetitionRuleCalculateFirstFutureDateIntervalGivenDates(string(rule), 1, previous, completed),
                  previous->timeIntervalSinceReferenceDate())
            << rule;
    }
    EXPECT_FALSE(TQMRepetitionRuleIsSupported(nullptr));
    // A COUNT of 0 does not count as an end, so this rule stays supported, unlike COUNT=4 above.
    EXPECT_TRUE(TQMRepetitionRuleIsSupported(NS("FREQ=WEEKLY;BYDAY=MO,TH;COUNT=0")));
}

TEST_F(TQMRepetitionRuleTest, NextDatesCountFromTheRightBase) {
    struct Case {
        const char* rule;
        int32_t method;
        NSTimeInterval previous;
        NSTimeInterval completed;
        NSTimeInterval expected;
    };
    // The fixed row ignores its completion and goes from Monday to Thursday. The hourly row starts
    // at 13:00, adds 45 minutes and steps two hours to 15:45. The minutely row has its base at
    // 13:05:20, and the step drops the 20 seconds to give 13:15. The monthly row steps from 31
    // January at 08:00 and lands on the last day of February.
    const Case cases[] = {
        {"FREQ=WEEKLY;BYDAY=MO,TH", 1, at(2015, 1, 5, 9), at(2015, 1, 20, 12), at(2015, 1, 8, 9)},
        {"FREQ=DAILY", 3, at(2015, 1, 19, 9, 30), at(2015, 1, 20, 22, 10), at(2015, 1, 21, 9, 30)},
        {"FREQ=HOURLY;INTERVAL=2", 2, at(2015, 1, 19, 10, 45), at(2015, 1, 20, 13, 5), at(2015, 1, 20, 15, 45)},
        {"FREQ=MINUTELY;INTERVAL=10", 2, at(2015, 1, 19, 10, 45) + 20, at(2015, 1, 20, 13, 5), at(2015, 1, 20, 13, 15)},
        {"FREQ=MONTHLY", 3, at(2015, 1, 2, 8), at(2015, 1, 31, 23), at(2015, 2, 28, 8)},
    };
    for (const Case& c : cases) {
        // Two separate date objects are made, so the previous date's offset is added for methods
        // that count from completion.
        Ref<NSDate> previous = NSDate::dateWithTimeIntervalSinceReferenceDate(c.previous);
        Ref<NSDate> completed = NSDate::dateWithTimeIntervalSinceReferenceDate(c.completed);
        EXPECT_EQ(TQMRepetitionRuleCalculateFirstFutureDateIntervalGivenDates(string(c.rule), c.method, previous,
                                                                             completed),
                  c.expected)
            << c.rule;
    }
    // An action without dates counts from the completion itself, adding no offset.
    Ref<NSDate> completed = localDate(2015, 1, 20, 22, 10);
    // The same object is passed twice, so the base is the start of 20 January and one day's step
    // gives midnight on the 21st; the time 22:10 is not kept.
    EXPECT_EQ(TQMRepetitionRuleCalculateFirstFutureDateIntervalGivenDates(NS("FREQ=DAILY"), 3, completed, completed),
              at(2015, 1, 21));
}
