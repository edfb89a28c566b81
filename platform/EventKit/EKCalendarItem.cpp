/*
 * Reads and copies the values that events and reminders have in common. A subclass fills a new
 * item in one of two ways: from a store dictionary, which can be refused, or from an existing
 * item, which cannot.
 */
#include "platform/EventKit/EKCalendarItem.h"

#include "platform/EventKit/EventStoreKeys.h"
#include "platform/EventKit/StoreValues.h"
#include "platform/Foundation/KeyValueCoding.h"

using namespace vorn_eventkit;

VORN_DEFINE_CLASS(EKCalendarItem, NSObject)
VORN_PROPERTIES(EKCalendarItem, VORN_READONLY_PROPERTY(calendar, &EKCalendarItem::calendar),
                VORN_READONLY_PROPERTY(calendarItemIdentifier, &EKCalendarItem::calendarItemIdentifier),
                VORN_READONLY_PROPERTY(title, &EKCalendarItem::title),
                VORN_READONLY_PROPERTY(notes, &EKCalendarItem::notes))

bool EKCalendarItem::readStoreDictionary(EKCalendar* calendar, NSDictionary* dictionary) {
    NSString* identifier = storeValue<NSString>(dictionary, ItemIdentifierKey);
    // Refused before any member is written, so a rejected item stays as it was.
    if (!identifier || identifier->length() == 0)
        return false;
    _calendar = calendar;
    _identifier = identifier;
    NSString* title = storeValue<NSString>(dictionary, ItemTitleKey);
    // A missing title becomes empty text, while missing notes stay null.
    _title = title ? title : NS("");
    _notes = storeValue<NSString>(dictionary, ItemNotesKey);
    return true;
}

void EKCalendarItem::takeSharedValuesOf(const EKCalendarItem& other) {
    // These members are private, so subclasses copy them through here.
    _calendar = other._calendar;
    _identifier = other._identifier;
    _title = other._title;
    _notes = other._notes;
}
