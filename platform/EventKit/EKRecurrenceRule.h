#pragma once
// How an event repeats: every interval days, weeks, months or years from its start, at the same
// wall-clock time in the event's time zone, until an end date (inclusive) or for a number of
// occurrences (the first included), or for ever.
#include "platform/EventKit/EKTypes.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDictionary.h"

class EKRecurrenceEnd : public NSObject {
    VORN_DECLARE_CLASS(EKRecurrenceEnd)
public:
    EKRecurrenceEnd(NSDate* endDate, NSUInteger occurrenceCount) : _endDate(endDate), _occurrenceCount(occurrenceCount) {}
    // Null for an end by count.
    NSDate* endDate() const { return _endDate.get(); }
    // 0 for an end by date.
    NSUInteger occurrenceCount() const { return _occurrenceCount; }

private:
    Ref<NSDate> _endDate;
    NSUInteger _occurrenceCount;
};

class EKRecurrenceRule : public NSObject {
    VORN_DECLARE_CLASS(EKRecurrenceRule)
public:
    EKRecurrenceRule(EKRecurrenceFrequency frequency, NSInteger interval, EKRecurrenceEnd* end)
        : _frequency(frequency), _interval(interval), _end(end) {}
    // Null when the dictionary names no known frequency or a interval below 1.
    [[nodiscard]] static Ref<EKRecurrenceRule> ruleWithStoreDictionary(NSDictionary* dictionary);

    EKRecurrenceFrequency frequency() const { return _frequency; }
    NSInteger interval() const { return _interval; }
    // Null for a rule without end.
    EKRecurrenceEnd* recurrenceEnd() const { return _end.get(); }

private:
    EKRecurrenceFrequency _frequency;
    NSInteger _interval;
    Ref<EKRecurrenceEnd> _end;
};
