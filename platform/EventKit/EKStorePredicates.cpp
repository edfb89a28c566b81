/*
 * Decides whether an event or reminder belongs to a search. Both predicates first cast the object
 * to their item type and then ask the shared base class about its calendar; the event predicate
 * goes on to compare times. An object of another type answers false.
 */
#include "platform/EventKit/EKStorePredicates.h"

#include "platform/EventKit/EKEvent.h"
#include "platform/EventKit/EKReminder.h"
#include "platform/EventKit/OccurrenceStepper.h"

VORN_DEFINE_CLASS(EKCalendarItemPredicate, NSPredicate)
VORN_DEFINE_CLASS(EKEventSearchPredicate, EKCalendarItemPredicate)
VORN_DEFINE_CLASS(EKReminderSearchPredicate, EKCalendarItemPredicate)

EKCalendarItemPredicate::EKCalendarItemPredicate(NSArray* calendars) : _calendars(calendars) {
    if (!calendars)
        return;
    // Identifiers are collected once here and entries that are not calendars are skipped. An empty
    // array therefore matches no calendar, whereas a null one matches all of them.
    for (NSObject* object : *calendars)
        if (auto* calendar = cast<EKCalendar>(object))
            _identifiers.emplace_back(calendar->calendarIdentifier());
}

bool EKCalendarItemPredicate::includesCalendar(EKCalendar* calendar) const {
    if (!_calendars)
        return true;
    // Calendars are compared by identifier, not by pointer, so a different object for the same
    // calendar still matches.
    for (const Ref<NSString>& identifier : _identifiers)
        if (identifier->isEqualToString(calendar->calendarIdentifier()))
            return true;
    return false;
}

PredicateTruth EKEventSearchPredicate::truthWithObject(NSObject* object) {
    auto* event = cast<EKEvent>(object);
    if (!event || !includesCalendar(event->calendar()))
        return PredicateTruth::False;
    // The overlap test takes a start and a duration, then the two ends of the range. An event from
    // 1000 to 4600 is passed as 1000 and 3600.
    NSTimeInterval start = event->startDate()->timeIntervalSinceReferenceDate();
    return PredicateTruthFromBool(vorn_eventkit::overlapsRange(start,
                                                               event->endDate()->timeIntervalSinceReferenceDate() - start,
                                                               _startDate->timeIntervalSinceReferenceDate(),
                                                               _endDate->timeIntervalSinceReferenceDate()));
}

Ref<NSString> EKEventSearchPredicate::description() {
    return NSString::stringWithFormat(NS("events from %@ to %@ in %@"), _startDate.get(), _endDate.get(),
                                      calendars() ? static_cast<NSObject*>(calendars()) : NS("every calendar"));
}

PredicateTruth EKReminderSearchPredicate::truthWithObject(NSObject* object) {
    auto* reminder = cast<EKReminder>(object);
    // Neither completion nor due date is looked at, so completed reminders match too.
    return PredicateTruthFromBool(reminder && includesCalendar(reminder->calendar()));
}

Ref<NSString> EKReminderSearchPredicate::description() {
    return NSString::stringWithFormat(NS("reminders in %@"), calendars() ? static_cast<NSObject*>(calendars()) : NS("every list"));
}
