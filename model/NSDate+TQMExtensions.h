#pragma once
// NSDate(TQMExtensions): the calendar arithmetic the task model and its screens need, in the
// user's current calendar taken afresh on every call, and the human-readable date strings with
// "Today", "Yesterday" and "Tomorrow". A null receiver answers null, false or 0.
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDateFormatter.h"
#include "platform/Foundation/NSValueTransformer.h"

class NSCalendar;

// Midnight of the time's day; the time itself when the calendar cannot split or rebuild it.
NSTimeInterval TQMStartOfDayAbsoluteTime(NSTimeInterval time);
// The same in the given calendar, for callers that work out many days in one.
NSTimeInterval TQMStartOfDayAbsoluteTimeInCalendar(NSTimeInterval time, NSCalendar* calendar);

// Midnight of the day (the first moment of it where the time zone skips midnight); the receiver
// itself when it is that moment already or the calendar steps fail.
Ref<NSDate> beginningOfDay(NSDate* self);
Ref<NSDate> beginningOfPreviousDay(NSDate* self);
Ref<NSDate> beginningOfNextDay(NSDate* self);
// The receiver plus the amount of the component named by the key ("era", "year", "month", "day",
// "hour", "minute" or "second"); raises NSInvalidArgumentException for any other key.
Ref<NSDate> dateByAdding_toComponentWithKey(NSDate* self, NSInteger amount, NSString* key);
// The receiver's day at that time of day; the receiver itself when unchanged or when the
// calendar steps fail.
Ref<NSDate> dateWithHours_minutes_seconds(NSDate* self, NSInteger hours, NSInteger minutes, NSInteger seconds);
// Same era, year, month and day.
bool sameDayAsDate(NSDate* self, NSDate* other);
NSInteger day(NSDate* self);
NSInteger month(NSDate* self);
NSInteger year(NSDate* self);
// 1 is Sunday.
NSInteger dayOfWeekIndex(NSDate* self);
bool isFirstDayOfWeek(NSDate* self);
// The date rebuilt from its era, year, month, day and hour (and minute); null stays null.
Ref<NSDate> beginningOfHour(NSDate* self);
Ref<NSDate> beginningOfMinute(NSDate* self);
// Midnight of the first of the month.
Ref<NSDate> beginningOfMonth(NSDate* self);
// Midnight of the first day of the week, the calendar's own first weekday starting weeks.
Ref<NSDate> beginningOfWeek(NSDate* self);
// The same with weeks starting on the weekday (1 Sunday ... 7 Saturday); 0 or below stands for
// the calendar's own first weekday.
Ref<NSDate> beginningOfWeekStartingOnWeekday(NSDate* self, NSInteger weekday);

// "Mar 3", "Mar 3-9", "Nov 28 - Dec 2" or "Dec 28 2014 - Jan 3 2015", with the month names of
// the current locale.
Ref<NSString> shortStringForRangeToDay(NSDate* self, NSDate* endDate);
// "Today", "Yesterday" or "Tomorrow" (with ", " and the time when a time style is given) for
// those days when a date style is given; else the date and the time joined by ", ".
Ref<NSString> humanReadableStringWithDateStyle_timeStyle(NSDate* self, NSDateFormatterStyle dateStyle,
                                                         NSDateFormatterStyle timeStyle);
Ref<NSString> humanReadableDateString(NSDate* self);
Ref<NSString> humanReadableDateAndTimeString(NSDate* self);

// One-way: a date becomes its humanReadableDateAndTimeString, anything else the empty string.
class _HumanReadableDateAndTimeTransformer : public NSValueTransformer {
    VORN_DECLARE_CLASS(_HumanReadableDateAndTimeTransformer)
public:
    // Registers an instance under "HumanReadableDateAndTime". Nothing calls it at launch.
    static void didLoad();

    Class* transformedValueClass() override;
    bool allowsReverseTransformation() override { return false; }
    id transformedValue(NSObject* value) override;
};
