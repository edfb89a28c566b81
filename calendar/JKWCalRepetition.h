#pragma once
// A recurrence rule: the subset of the iCalendar RRULE that the task model stores as text
// (without the "RRULE:" prefix), read strictly and written in one canonical order, and the
// stepping from one occurrence to the next on the fields of a JKWRepetitionInstance.
//
// Weekdays are 0 (Sunday) to 6 (Saturday). All calendar work uses the user's current calendar.
#include "calendar/JKWCalRepetitionDayOfWeek.h"
#include "calendar/JKWRepetitionInstance.h"
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDate.h"

class NSCalendar;

enum JKWRepetitionFrequency : int32_t {
    JKWRepetitionFrequencySecondly = 0,
    JKWRepetitionFrequencyMinutely = 1,
    JKWRepetitionFrequencyHourly = 2,
    JKWRepetitionFrequencyDaily = 3,
    JKWRepetitionFrequencyWeekly = 4,
    JKWRepetitionFrequencyMonthly = 5,
    JKWRepetitionFrequencyYearly = 6,
};

class JKWCalRepetition : public TQObject {
    VORN_DECLARE_CLASS(JKWCalRepetition)
public:
    // Use the factories below; a rule made this way is daily with interval 1.
    JKWCalRepetition() = default;

    // Null for text that is not an acceptable rule.
    [[nodiscard]] static Ref<JKWCalRepetition> initWithRRule(NSString* text);
    // The weekdays are JKWCalRepetitionDayOfWeek values; a first weekday outside 0 to 6 means
    // Monday. Null for a frequency outside minutely to yearly, an interval below 1 or a month
    // outside 1 to 12. Month days, weeks or days of the year, set positions, an end and weekdays
    // with a week number end the program: nothing in the system passes them.
    static Ref<JKWCalRepetition>
    initWithFrequency_interval_daysOfTheWeek_firstWeekday_daysOfTheMonth_monthsOfTheYear_weeksOfTheYear_daysOfTheYear_setPositions_end(
        int32_t frequency, int32_t interval, NSArray* daysOfTheWeek, int32_t firstWeekday, NSArray* daysOfTheMonth,
        NSArray* monthsOfTheYear, NSArray* weeksOfTheYear, NSArray* daysOfTheYear, NSArray* setPositions,
        NSObject* end);
    [[nodiscard]]
    static Ref<JKWCalRepetition> initWithFrequency_interval_end(int32_t frequency, int32_t interval, NSObject* end);

    // The rule's text in canonical order. For a weekly rule with weekdays an unset first
    // weekday becomes Monday, and stays so.
    Ref<NSString> rrule();

    int32_t frequency() const { return _frequency; }
    int32_t intervalCount() const { return _intervalCount; }
    // -1 when unset.
    int32_t firstWeekday() const { return _firstWeekday; }
    NSDate* startDate() const { return _startDate; }
    void setStartDate(NSDate* date) { _startDate = date; }
    // Values below 1 are ignored.
    void setIntervalCount(int32_t count);
    // Ends the rule on that (local) day and drops any count; null removes the end date.
    void setEndDate(NSDate* date);
    // Ends the rule after that many occurrences and drops any end date; 0 removes the count.
    void setRecurrenceCount(int32_t count);
    // 0 when the rule is not counted.
    int32_t recurrenceCount() const { return _endCount; }
    // The end date, or for a counted rule the date of its last occurrence (stepped to from the
    // start date); otherwise null.
    Ref<NSDate> endDate();

    // JKWCalRepetitionDayOfWeek values, Sunday first, each with the rule's week ordinal.
    Ref<NSArray> daysOfTheWeek();
    // Numbers, ascending.
    Ref<NSArray> monthsOfTheYear();
    // The days counted from the start ascending, then those from the end as -1, -2, ...
    Ref<NSArray> daysOfTheMonth();

    Ref<NSMutableDictionary> debugDictionary() override;

    // Stepping. The start date is always the first occurrence, whatever the rule says of it.
    JKWRepetitionInstance firstRepetitionInstance();
    // A day of 0 in the answer means the rule has ended.
    JKWRepetitionInstance nextRepetitionInstance(JKWRepetitionInstance instance);
    // Year, month, day, hour and minute in the current calendar; seconds are dropped.
    [[nodiscard]] static Ref<NSDate> dateForInstance(const JKWRepetitionInstance& instance);
    // The first occurrence whose day is not before the date's, or the ending record. Daily and
    // coarser rules only.
    JKWRepetitionInstance repetitionInstanceAtOrAfterDate(NSDate* date);
    // Up to ten occurrences after the first, as "month/day/year ".
    Ref<NSString> testString();

private:
    static NSArray* _dayAbbreviations();
    static int32_t _indexForWKST(NSString* text);
    [[nodiscard]] static Ref<NSString> _joinedNumberString(NSArray* numbers);
    bool readRRule(NSString* text);
    void setEndDateFromDay(NSDate* date);

    static JKWRepetitionInstance _instanceForDate_occurence(NSCalendar* calendar, NSDate* date, int32_t occurrence);
    static bool moveToDayOfDate(NSCalendar* calendar, NSDate* date, JKWRepetitionInstance* instance);
    bool _findMonthMatchAfterDay_instance(int32_t day, JKWRepetitionInstance* instance) const;
    static void _nextRepetition_fromDay_forMask_overwrite(JKWRepetitionInstance* instance, int32_t fromDay,
                                                          uint32_t mask, bool overwrite);
    bool stepDays(JKWRepetitionInstance* instance) const;
    bool stepByComponents(JKWRepetitionInstance* instance, NSCalendar* calendar) const;
    bool stepMonthly(JKWRepetitionInstance* instance, NSCalendar* calendar) const;
    bool stepYearly(JKWRepetitionInstance* instance, NSCalendar* calendar) const;
    int64_t weeklyAdvance(int32_t weekday) const;

    Ref<NSDate> _startDate;
    int32_t _frequency = JKWRepetitionFrequencyDaily;
    int32_t _intervalCount = 1;
    int32_t _firstWeekday = -1;
    int32_t _endCount = 0;
    Ref<NSDate> _endDate;
    Ref<NSDate> _beginningOfDayAfterEndDate;
    uint32_t _dayOfWeekMask = 0;
    // Bit n: day n of the month; bit n of the offsets: day -n, counted from the month's end.
    uint32_t _absoluteDaysMask = 0;
    uint32_t _offsetDaysMask = 0;
    uint32_t _monthOfYearMask = 0;
    // 0: every listed weekday; otherwise the ordinal of the single BYDAY entry.
    int32_t _weekOfMonthIndex = 0;
};
