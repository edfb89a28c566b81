#pragma once
// A reminder of a list: its title, notes, the due date as calendar components (any of them may
// be missing, as a date without a time is), whether it is completed, its alarms, whether it is
// shared with attendees, and how it repeats. A repetition rule the store cannot read is left out
// of recurrenceRules but still counts for hasRecurrenceRules, so that a reader never takes such a
// reminder for one that does not repeat.
#include "platform/EventKit/EKAlarm.h"
#include "platform/EventKit/EKCalendarItem.h"
#include "platform/EventKit/EKRecurrenceRule.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDateComponents.h"

class EKReminder : public EKCalendarItem {
    VORN_DECLARE_CLASS(EKReminder)
public:
    EKReminder() = default;
    // Null when the dictionary has no identifier.
    [[nodiscard]] static Ref<EKReminder> reminderWithStoreDictionary(EKCalendar* calendar, NSDictionary* dictionary);

    NSDateComponents* dueDateComponents() const { return _dueDateComponents.get(); }
    bool isCompleted() const { return _completed; }
    bool hasAttendees() const { return _hasAttendees; }
    bool hasAlarms() const { return _alarms && _alarms->count() > 0; }
    // EKAlarm objects; null without alarms.
    NSArray* alarms() const { return _alarms.get(); }
    bool hasRecurrenceRules() const { return _hasRecurrenceRules; }
    // The EKRecurrenceRule objects the store could read; null without any.
    NSArray* recurrenceRules() const { return _recurrenceRules.get(); }

    Ref<NSString> description() override;

private:
    Ref<NSDateComponents> _dueDateComponents;
    bool _completed = false;
    bool _hasAttendees = false;
    bool _hasRecurrenceRules = false;
    Ref<NSArray> _alarms;
    Ref<NSArray> _recurrenceRules;
};
