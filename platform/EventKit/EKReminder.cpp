/*
 * Builds a reminder from a store dictionary in one pass, and describes it as text. The inherited
 * part is read first and decides whether there is a reminder at all; completion, due date,
 * attendees, alarms and repetition rules follow, and a missing one leaves its member at the
 * default. Alarms and rules are handed to their own classes to be read.
 */
#include "platform/EventKit/EKReminder.h"

#include "platform/EventKit/EventStoreKeys.h"
#include "platform/EventKit/StoreValues.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSMutableArray.h"

using namespace vorn_eventkit;

VORN_DEFINE_CLASS(EKReminder, EKCalendarItem)
VORN_PROPERTIES(EKReminder, VORN_READONLY_PROPERTY(dueDateComponents, &EKReminder::dueDateComponents),
                VORN_READONLY_PROPERTY(completed, &EKReminder::isCompleted))

namespace {

// A component the dictionary lacks, or one out of the 32-bit range, stays undefined.
NSInteger dueComponent(NSDictionary* due, NSString* key) {
    // The range is tested on the wide value, before the cast: narrowed to 32 bits first,
    // 4294967297 would turn into 1 and pass for a real month or day.
    long long value = storeInteger(due, key, NSDateComponentUndefined);
    return value >= INT32_MIN && value < NSDateComponentUndefined ? static_cast<NSInteger>(value)
                                                                  : NSDateComponentUndefined;
}

}  // namespace

Ref<EKReminder> EKReminder::reminderWithStoreDictionary(EKCalendar* calendar, NSDictionary* dictionary) {
    auto reminder = make<EKReminder>();
    if (!reminder->readStoreDictionary(calendar, dictionary))
        return nullptr;
    reminder->_completed = storeBool(dictionary, ReminderCompletedKey, false);
    // Without a due dictionary the components stay null, while a due dictionary lacking, say, hour
    // and minute gives an object with just those two undefined.
    if (NSDictionary* due = storeValue<NSDictionary>(dictionary, ReminderDueDateKey)) {
        auto components = make<NSDateComponents>();
        components->setYear(dueComponent(due, DueYearKey));
        components->setMonth(dueComponent(due, DueMonthKey));
        components->setDay(dueComponent(due, DueDayKey));
        components->setHour(dueComponent(due, DueHourKey));
        components->setMinute(dueComponent(due, DueMinuteKey));
        reminder->_dueDateComponents = components;
    }
    NSArray* attendees = storeValue<NSArray>(dictionary, ReminderAttendeesKey);
    reminder->_hasAttendees = attendees && attendees->count() > 0;
    if (NSArray* alarms = storeValue<NSArray>(dictionary, ReminderAlarmsKey); alarms && alarms->count() > 0) {
        Ref<NSMutableArray> read = NSMutableArray::array();
        // Entries that are not dictionaries are skipped, so the array can end up empty; hasAlarms
        // then still answers false because it tests the count too.
        for (const id& alarm : *alarms)
            if (auto* alarmDictionary = cast<NSDictionary>(alarm.get()))
                read->addObject(EKAlarm::alarmWithStoreDictionary(alarmDictionary));
        reminder->_alarms = read.get();
    }
    if (NSArray* rules = storeValue<NSArray>(dictionary, ReminderRecurrenceRulesKey); rules && rules->count() > 0) {
        // Set before the rules are read, so it doesn't depend on their success. If the one stored
        // rule has interval 0, it is rejected: this flag is true and recurrenceRules stays null.
        reminder->_hasRecurrenceRules = true;
        Ref<NSMutableArray> read = NSMutableArray::array();
        for (const id& rule : *rules)
            if (Ref<EKRecurrenceRule> readRule = EKRecurrenceRule::ruleWithStoreDictionary(cast<NSDictionary>(rule.get())))
                read->addObject(readRule);
        if (read->count() > 0)
            reminder->_recurrenceRules = read.get();
    }
    return reminder;
}

Ref<NSString> EKReminder::description() {
    return NSString::stringWithFormat(NS("<EKReminder %@ \"%@\"%s>"), calendarItemIdentifier(), title(),
                                      _completed ? " completed" : "");
}
