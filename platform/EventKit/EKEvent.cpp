/*
 * Builds events from store dictionaries and derives the occurrences of repeating ones. Both dates,
 * in order, and an identifier are required; the remaining values are optional. An event with a
 * rule then serves as the pattern for its occurrences: each is a new event with its own dates and
 * the pattern's other values.
 */
#include "platform/EventKit/EKEvent.h"

#include "platform/EventKit/EventStoreKeys.h"
#include "platform/EventKit/StoreValues.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/MessageSend.h"

using namespace vorn_eventkit;

VORN_DEFINE_CLASS(EKEvent, EKCalendarItem)
VORN_PROPERTIES(EKEvent, VORN_READONLY_PROPERTY(eventIdentifier, &EKEvent::eventIdentifier),
                VORN_READONLY_PROPERTY(startDate, &EKEvent::startDate), VORN_READONLY_PROPERTY(endDate, &EKEvent::endDate),
                VORN_READONLY_PROPERTY(allDay, &EKEvent::isAllDay), VORN_READONLY_PROPERTY(status, &EKEvent::status),
                VORN_READONLY_PROPERTY(hasRecurrenceRules, &EKEvent::hasRecurrenceRules))

namespace {

// Registers the comparison under its selector name at load time, so it can be called by message,
// as sorting by selector does.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool eventRegistered =
    registerMethod<&EKEvent::compareStartDateWithEvent>(EKEvent::classObject(), "compareStartDateWithEvent:");
VORN_LOAD_TIME_REGISTRATION_END

}  // namespace

Ref<EKEvent> EKEvent::eventWithStoreDictionary(EKCalendar* calendar, NSDictionary* dictionary) {
    NSDate* start = storeValue<NSDate>(dictionary, EventStartDateKey);
    NSDate* end = storeValue<NSDate>(dictionary, EventEndDateKey);
    // Equal dates pass and give an event of zero length. Durations are later computed as end minus
    // start, so this test is what keeps them from being negative.
    if (!start || !end || end->timeIntervalSinceDate(start) < 0)
        return nullptr;
    auto event = make<EKEvent>();
    // The base class checks the identifier, and a refusal drops the half-built event.
    if (!event->readStoreDictionary(calendar, dictionary))
        return nullptr;
    event->_startDate = start;
    event->_endDate = end;
    event->_allDay = storeBool(dictionary, EventAllDayKey, false);
    long long status = storeInteger(dictionary, EventStatusKey, EKEventStatusNone);
    // A number outside the known statuses reads as none, before the cast.
    event->_status = status >= EKEventStatusNone && status <= EKEventStatusCanceled ? static_cast<EKEventStatus>(status)
                                                                                   : EKEventStatusNone;
    if (NSString* zone = storeValue<NSString>(dictionary, EventTimeZoneKey))
        event->_timeZone = NSTimeZone::timeZoneWithName(zone);
    if (NSDictionary* recurrence = storeValue<NSDictionary>(dictionary, EventRecurrenceKey))
        event->_recurrenceRule = EKRecurrenceRule::ruleWithStoreDictionary(recurrence);
    return event;
}

Ref<EKEvent> EKEvent::occurrenceStartingAt(NSDate* start) const {
    auto occurrence = make<EKEvent>();
    occurrence->takeSharedValuesOf(*this);
    occurrence->_allDay = _allDay;
    occurrence->_status = _status;
    occurrence->_timeZone = _timeZone;
    // The rule goes along, so an occurrence still answers true to hasRecurrenceRules.
    occurrence->_recurrenceRule = _recurrenceRule;
    occurrence->_startDate = start;
    // The length is kept in elapsed seconds: 9:00 to 10:30 is 5400 seconds, so a start at 14:00
    // ends at 15:30. Across a clock change the end's wall time can therefore shift.
    occurrence->_endDate = start->dateByAddingTimeInterval(_endDate->timeIntervalSinceDate(_startDate.get()));
    return occurrence;
}

// A single event answers null here, not an empty array.
Ref<NSArray> EKEvent::recurrenceRules() const {
    return _recurrenceRule ? NSArray::arrayWithObject(_recurrenceRule.get()) : nullptr;
}

// Events with the same start compare as equal, whatever their ends.
NSComparisonResult EKEvent::compareStartDateWithEvent(EKEvent* other) const {
    return _startDate->compare(other->startDate());
}

Ref<NSString> EKEvent::description() {
    return NSString::stringWithFormat(NS("<EKEvent %@ \"%@\" %@ - %@>"), eventIdentifier(), title(), _startDate.get(),
                                      _endDate.get());
}
