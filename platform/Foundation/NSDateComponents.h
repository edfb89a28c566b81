/*
 * Keeps each calendar field as a separate plain integer that starts out undefined and changes only
 * through its own setter; no setter checks a range or adjusts another field, so setting the day
 * leaves the weekday as it was.
 */
#pragma once
// The fields of a moment in a calendar; a field nobody set is NSDateComponentUndefined.
#include "platform/Foundation/NSObject.h"

// Compare with this marker before doing arithmetic on a field: it is the largest NSInteger, so
// adding even 1 overflows. Zero could not serve, since hour 0 is midnight.
inline constexpr NSInteger NSDateComponentUndefined = NSIntegerMax;

class NSDateComponents : public NSObject {
    VORN_DECLARE_CLASS(NSDateComponents)
public:
    NSDateComponents() = default;

    NSInteger era() const { return _era; }
    NSInteger year() const { return _year; }
    NSInteger month() const { return _month; }
    NSInteger day() const { return _day; }
    NSInteger hour() const { return _hour; }
    NSInteger minute() const { return _minute; }
    NSInteger second() const { return _second; }
    // 1 is Sunday, 7 Saturday.
    NSInteger weekday() const { return _weekday; }

    void setEra(NSInteger value) { _era = value; }
    void setYear(NSInteger value) { _year = value; }
    void setMonth(NSInteger value) { _month = value; }
    void setDay(NSInteger value) { _day = value; }
    void setHour(NSInteger value) { _hour = value; }
    void setMinute(NSInteger value) { _minute = value; }
    void setSecond(NSInteger value) { _second = value; }
    void setWeekday(NSInteger value) { _weekday = value; }

    Ref<NSString> description() override;
    id copy() override;

private:
    // The defaulted constructor relies on these initializers; a field added without one could
    // start with an indeterminate value.
    NSInteger _era = NSDateComponentUndefined;
    NSInteger _year = NSDateComponentUndefined;
    NSInteger _month = NSDateComponentUndefined;
    NSInteger _day = NSDateComponentUndefined;
    NSInteger _hour = NSDateComponentUndefined;
    NSInteger _minute = NSDateComponentUndefined;
    NSInteger _second = NSDateComponentUndefined;
    NSInteger _weekday = NSDateComponentUndefined;
};
