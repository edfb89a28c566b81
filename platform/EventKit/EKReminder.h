#pragma once
// A reminder of a list: its title, notes, the due date as calendar components (any of them may
// be missing, as a date without a time is) and whether it is completed.
#include "platform/EventKit/EKCalendarItem.h"
#include "platform/Foundation/NSDateComponents.h"

class EKReminder : public EKCalendarItem {
    VORN_DECLARE_CLASS(EKReminder)
public:
    EKReminder() = default;
    // Null when the dictionary has no identifier.
    [[nodiscard]] static Ref<EKReminder> reminderWithStoreDictionary(EKCalendar* calendar, NSDictionary* dictionary);

    NSDateComponents* dueDateComponents() const { return _dueDateComponents.get(); }
    bool isCompleted() const { return _completed; }

    Ref<NSString> description() override;

private:
    Ref<NSDateComponents> _dueDateComponents;
    bool _completed = false;
};
