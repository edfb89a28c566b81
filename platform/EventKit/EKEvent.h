#pragma once
// An event, or one occurrence of a repeating event: the store answers each occurrence in a
// range as an event of its own, with that occurrence's start and end and the rule it came from.
#include "platform/EventKit/EKCalendarItem.h"
#include "platform/EventKit/EKRecurrenceRule.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSTimeZone.h"

class EKEvent : public EKCalendarItem {
    VORN_DECLARE_CLASS(EKEvent)
public:
    EKEvent() = default;
    // Null when the dictionary lacks an identifier or a start and an end not before it. A
    // recurrence that cannot be read leaves the event a single one.
    [[nodiscard]] static Ref<EKEvent> eventWithStoreDictionary(EKCalendar* calendar, NSDictionary* dictionary);
    // This event moved to start at the date, as long as before.
    [[nodiscard]] Ref<EKEvent> occurrenceStartingAt(NSDate* start) const;

    NSString* eventIdentifier() const { return calendarItemIdentifier(); }
    NSDate* startDate() const { return _startDate.get(); }
    NSDate* endDate() const { return _endDate.get(); }
    bool isAllDay() const { return _allDay; }
    EKEventStatus status() const { return _status; }
    // The zone whose wall clock the occurrences keep; null for the device's zone.
    NSTimeZone* timeZone() const { return _timeZone.get(); }
    bool hasRecurrenceRules() const { return _recurrenceRule != nullptr; }
    Ref<NSArray> recurrenceRules() const;
    EKRecurrenceRule* recurrenceRule() const { return _recurrenceRule.get(); }

    // Orders by start date.
    NSComparisonResult compareStartDateWithEvent(EKEvent* other) const;
    Ref<NSString> description() override;

private:
    Ref<NSDate> _startDate;
    Ref<NSDate> _endDate;
    bool _allDay = false;
    EKEventStatus _status = EKEventStatusNone;
    Ref<NSTimeZone> _timeZone;
    Ref<EKRecurrenceRule> _recurrenceRule;
};
