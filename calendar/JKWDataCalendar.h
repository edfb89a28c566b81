#pragma once
// A synching calendar kept as one VCALENDAR text: a fetch reads the events and to-dos of the text
// and reports what is new, changed and gone; a save writes the whole text again. Where the text
// lives is the business of the subclass, through the three steps below.
#include "calendar/JKWCalObject.h"
#include "calendar/JKWSynchingCalendar.h"

class JKWDataCalendar : public JKWSynchingCalendar {
    VORN_DECLARE_CLASS(JKWDataCalendar)
public:
    void fetchExternalChanges() override;
    void saveChanges() override;

    // A reader over the calendar text; this class has none.
    virtual Ref<JKWCalObject> _getCalendarData() { return nullptr; }
    // Stores the text; this class reports success at once.
    virtual void _writeCalendarData(NSData* data);
    // The end of a write: a failure is reported, a success runs the base bookkeeping.
    void _wroteCalendarData(NSError* error);

protected:
    // The whole calendar as written by a save.
    Ref<NSData> calendarText();
    // Reads the calendar text without reporting the end of the fetch.
    void readCalendar(JKWCalObject* reader);
};
