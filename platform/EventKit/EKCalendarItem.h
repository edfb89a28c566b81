#pragma once
// What events and reminders share: the calendar they belong to, an identifier that stays with
// the item in its file, a title and notes. Items are values read from the store: changing the
// store (a removal, another program's write) makes new items and leaves these as they were.
#include "platform/EventKit/EKCalendar.h"

class EKCalendarItem : public NSObject {
    VORN_DECLARE_CLASS(EKCalendarItem)
public:
    EKCalendar* calendar() const { return _calendar.get(); }
    NSString* calendarItemIdentifier() const { return _identifier.get(); }
    NSString* title() const { return _title.get(); }
    NSString* notes() const { return _notes.get(); }
    bool hasNotes() const { return _notes && _notes->length() > 0; }

protected:
    EKCalendarItem() = default;
    // Reads the shared keys; false when the item has no identifier.
    bool readStoreDictionary(EKCalendar* calendar, NSDictionary* dictionary);
    void takeSharedValuesOf(const EKCalendarItem& other);

private:
    Ref<EKCalendar> _calendar;
    Ref<NSString> _identifier;
    Ref<NSString> _title;
    Ref<NSString> _notes;
};
