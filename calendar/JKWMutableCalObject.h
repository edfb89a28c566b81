#pragma once
// Collects the content lines of one iCalendar component in order and writes them as iCalendar
// text: values escaped, long values folded, dates in the iCalendar forms, optionally framed by
// BEGIN and END and wrapped in a VCALENDAR. Lines are neither validated nor merged.
#include <vector>

#include "calendar/JKWMutableCalObjectLine.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDate.h"

class JKWMutableCalObject : public NSObject {
    VORN_DECLARE_CLASS(JKWMutableCalObject)
public:
    // initWithObjectType:includeCalendarDeclaration:; a null type writes no frame.
    JKWMutableCalObject(NSString* objectType, bool includeCalendar);

    void appendKey_stringValue(NSString* key, NSString* value);
    // Written as a local date with VALUE=DATE.
    void appendKey_dateValue(NSString* key, NSDate* value);
    // Written in UTC.
    void appendKey_datetimeValue(NSString* key, NSDate* value);
    void appendKey_integerValue(NSString* key, NSInteger value);
    void appendKey_doubleValue(NSString* key, double value);

    // The value of the first line with that key, or null; this class's lines take the place of
    // key-value lookup.
    id valueForKey(NSString* key) override;
    // Whether the first line with that key holds a date (not a date-time).
    bool valueForKeyIsAllDay(NSString* key);

    // The text as UTF-8. The frame is written once: a second call writes the bare lines.
    Ref<NSData> icsData();

private:
    void _addLineWithKey_value_type(NSString* key, NSObject* value, JKWCalLineType type);
    JKWMutableCalObjectLine* firstLineWithKey(NSString* key) const;

    std::vector<Ref<JKWMutableCalObjectLine>> _lines;
    Ref<NSString> _objectType;
    bool _includeCalendar;
};
