#pragma once
// A reader of iCalendar text (UTF-8 bytes in memory), one unfolded content line at a time: the
// current line's name, parameters and unescaped value, and its value as a date. It builds no
// tree: callers walk the lines and track BEGIN and END themselves. Positions are byte offsets
// into the data; strings are made only for the parts asked for, once per line.
//
// The class operations are the calendar library's converters between dates and the iCalendar
// date texts.
#include <cstddef>

#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDateComponents.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSString.h"

class JKWCalObjectEntry;

class JKWCalObject : public NSObject {
    VORN_DECLARE_CLASS(JKWCalObject)
public:
    // initWithData:; null data reads as empty.
    explicit JKWCalObject(NSData* data);

    virtual void reset() { moveTo(0); }
    virtual bool isAtEnd() const { return _cursor >= _dataEnd; }
    // Reads the next content line; false at the end of the data.
    virtual bool nextLine();

    // The current line's name, its unescaped value and its parameters (name to value). Null
    // before the first line; the value is null when its bytes are not UTF-8.
    NSString* key();
    NSString* value();
    NSDictionary* modifiers();
    NSString* valueForModifier(NSString* name);
    // The value as a date: a whole day for VALUE=DATE, otherwise a UTC date-time whose clock
    // time a TZID parameter moves into that zone. Null when the text is no date.
    Ref<NSDate> valueAsDateIsFullDay(bool* isFullDay);

    // A reader of the component that starts at the current line (normally a BEGIN line).
    Ref<JKWCalObjectEntry> subparserForCurrentEntry();
    virtual Ref<NSData> icsData() { return _data; }

    // "yyyymmddThhmmss" with an optional sixteenth character ("Z"), read as UTC.
    [[nodiscard]] static Ref<NSDate> zuluStringAsDate(NSString* text);
    // "yyyymmdd", midnight of that day in the current calendar.
    [[nodiscard]] static Ref<NSDate> dateOnlyStringAsDate(NSString* text);
    // "yyyymmddThhmmssZ" in UTC.
    [[nodiscard]] static Ref<NSString> datetimeAsZuluString(NSDate* date);
    // "yyyymmdd" in the current calendar: the local date.
    [[nodiscard]] static Ref<NSString> dateAsZuluString(NSDate* date);
    // A duration ("PT1H30M", "-PT15M", "P1W") as the parts it names; weeks become days and a
    // leading "-" negates every part. Null unless the text starts with "P", "+P" or "-P".
    [[nodiscard]] static Ref<NSDateComponents> icalDurationAsDateComponents(NSString* text);

protected:
    JKWCalObject(NSData* data, size_t start);

    // Places the cursor and forgets the current line.
    void moveTo(size_t position);
    size_t cursor() const { return _cursor; }
    size_t lineStart() const { return _keyPtr; }
    const uint8_t* bytes() const { return _data->bytes(); }

private:
    void discardLine();

    Ref<NSString> _key;
    Ref<NSString> _value;
    Ref<NSMutableDictionary> _modifiers;
    Ref<NSData> _data;
    size_t _cursor = 0;
    size_t _dataEnd = 0;
    size_t _keyPtr = 0;
    // The ";" or ":" that ended the name, and the ":" that ended the parameters (either is the
    // end of the data when the line lacks it).
    size_t _nameEnd = 0;
    size_t _modifierEnd = 0;
    size_t _valuePtr = 0;
    size_t _valueEndPtr = 0;
    // Zero when the name ended at ":" rather than ";".
    size_t _modifierPtr = 0;
    bool _foldedValue = false;
    bool _hasLine = false;
};
