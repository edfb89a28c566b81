/*
 * Splits iCalendar text into content lines by marking byte offsets, and turns the marked ranges
 * into strings only when they are asked for. nextLine sets the offsets; key, value and modifiers
 * read them and keep their results until the reader moves to another line. A value is first
 * unfolded as bytes and then unescaped as UTF-16, and valueAsDateIsFullDay combines it with the
 * VALUE and TZID parameters. The offsets mean something only while _hasLine is set, so nextLine
 * has to succeed before the accessors return anything. The static converters need no reader.
 */
#include "calendar/JKWCalObject.h"

#include <algorithm>
#include <string>

#include "calendar/JKWCalObjectEntry.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSTimeZone.h"

VORN_DEFINE_CLASS(JKWCalObject, NSObject)

namespace {

bool isLineBreak(uint8_t byte) { return byte == '\r' || byte == '\n'; }

Ref<NSString> textFromBytes(const uint8_t* bytes, size_t from, size_t to) {
    return NSString::stringWithUTF8String(std::string_view(reinterpret_cast<const char*>(bytes) + from, to - from));
}

// Folding may have cut a multi-byte character in two, so the continuations are joined before
// the bytes are read as UTF-8. Only carriage return, line feed, space goes: a continuation after
// a bare line feed keeps both.
std::string unfolded(const uint8_t* bytes, size_t from, size_t to) {
    // The result is never longer than the range, so one reservation is enough.
    std::string joined;
    joined.reserve(to - from);
    for (size_t i = from; i < to; ++i) {
        // Both bytes after the carriage return must lie inside the range before they are looked
        // at. Adding 2 lands on the space and the loop's own step passes it, so "ab", CR, LF,
        // space, "cd" becomes "abcd". A second space would belong to the text and stay.
        if (bytes[i] == '\r' && i + 2 < to && bytes[i + 1] == '\n' && bytes[i + 2] == ' ') {
            i += 2;
            continue;
        }
        joined.push_back(static_cast<char>(bytes[i]));
    }
    return joined;
}

// Each backslash and the unit after it become one unit; the scan resumes after it, so an
// escaped backslash escapes nothing further. A final backslash stays.
std::u16string unescaped(std::u16string_view text) {
    std::u16string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // For the units backslash, backslash, n, the first takes the second with it and yields one
        // backslash; the n is then ordinary, so no line break appears.
        if (text[i] != u'\\' || i + 1 == text.size()) {
            result.push_back(text[i]);
            continue;
        }
        char16_t escaped = text[++i];
        switch (escaped) {
        case u'n': result.push_back(u'\n'); break;
        case u't': result.push_back(u'\t'); break;
        case u'r': result.push_back(u'\r'); break;
        default: result.push_back(escaped); break;
        }
    }
    return result;
}

}  // namespace

JKWCalObject::JKWCalObject(NSData* data) : JKWCalObject(data, 0) {}

// Empty data stands in for null, so _data can be used without a check everywhere else. A start
// beyond the end is cut to the end, which keeps _cursor from ever exceeding _dataEnd.
JKWCalObject::JKWCalObject(NSData* data, size_t start) : _data(data ? Ref<NSData>(data) : NSData::data()) {
    _dataEnd = _data->length();
    _cursor = std::min(start, _dataEnd);
}

void JKWCalObject::moveTo(size_t position) {
    discardLine();
    _cursor = std::min(position, _dataEnd);
}

// The offsets keep their old values; clearing _hasLine is what stops the accessors from using
// them.
void JKWCalObject::discardLine() {
    _key = nullptr;
    _value = nullptr;
    _modifiers = nullptr;
    _hasLine = false;
}

// For "DUE;VALUE=DATE:20150105" and CR LF at offset 0, the name ends at 3, the parameters span 4
// to 14, the value spans 15 to 23 and the cursor stops at 25.
bool JKWCalObject::nextLine() {
    // At the end of the data the last line is not discarded, so its name and value can still be
    // read after this returns false.
    if (_cursor >= _dataEnd)
        return false;
    discardLine();
    const uint8_t* data = bytes();
    size_t position = _cursor;
    _keyPtr = position;
    // Line breaks do not end the name: a line without ":" or ";" runs into the next one.
    while (position < _dataEnd && data[position] != ':' && data[position] != ';')
        ++position;
    _nameEnd = position;
    // Zero can mean "no parameters" because a parameter list follows a semicolon and so never
    // starts at offset 0.
    _modifierPtr = 0;
    if (position < _dataEnd && data[position] == ';') {
        _modifierPtr = ++position;
        // Quotes mean nothing here; a backslash makes the byte after it ordinary.
        while (position < _dataEnd && data[position] != ':') {
            if (data[position] == '\\' && position + 1 < _dataEnd)
                ++position;
            ++position;
        }
    }
    _modifierEnd = position;
    // Steps over the colon. If the data ended before one was found, the value is empty and lies at
    // the end of the data.
    if (position < _dataEnd)
        ++position;
    _valuePtr = position;
    _foldedValue = false;
    // Each round takes one physical line and its break, which may be CR, LF or both. The end of
    // the value is noted before the break, so the final break stays out while breaks between
    // folded lines stay in for unfolded to deal with. Only a space starts a continuation; a tab
    // does not.
    for (;;) {
        while (position < _dataEnd && !isLineBreak(data[position]))
            ++position;
        _valueEndPtr = position;
        if (position < _dataEnd && data[position] == '\r')
            ++position;
        if (position < _dataEnd && data[position] == '\n')
            ++position;
        if (position >= _dataEnd || data[position] != ' ')
            break;
        _foldedValue = true;
    }
    _cursor = position;
    _hasLine = true;
    return true;
}

NSString* JKWCalObject::key() {
    if (!_key && _hasLine)
        _key = textFromBytes(bytes(), _keyPtr, _nameEnd);
    return _key;
}

NSString* JKWCalObject::value() {
    // Unfolding has to come before unescaping, since a fold may fall between a backslash and the
    // letter it escapes. A value on one physical line is read in place, without the intermediate
    // copy.
    if (!_value && _hasLine) {
        Ref<NSString> text = _foldedValue
                                 ? NSString::stringWithUTF8String(unfolded(bytes(), _valuePtr, _valueEndPtr))
                                 : textFromBytes(bytes(), _valuePtr, _valueEndPtr);
        if (text)
            _value = NSString::stringWithUTF16(unescaped(text->characters()));
    }
    return _value;
}

NSDictionary* JKWCalObject::modifiers() {
    if (_modifiers || !_hasLine)
        return _modifiers;
    // The dictionary is set before anything is parsed, so a line without parameters gives an empty
    // dictionary; null means that there is no current line.
    _modifiers = NSMutableDictionary::dictionary();
    if (!_modifierPtr)
        return _modifiers;
    const uint8_t* data = bytes();
    size_t position = _modifierPtr;
    // "VALUE=DATE;X" gives DATE for VALUE and an empty string for X, as a name without "=" still
    // counts as present. If a name occurs twice, the later value replaces the earlier one.
    while (position < _modifierEnd) {
        size_t nameStart = position;
        while (position < _modifierEnd && data[position] != '=' && data[position] != ';')
            ++position;
        Ref<NSString> name = textFromBytes(data, nameStart, position);
        Ref<NSString> parameter = NSString::string();
        if (position < _modifierEnd && data[position] == '=') {
            size_t valueStart = ++position;
            while (position < _modifierEnd && data[position] != ';')
                ++position;
            parameter = textFromBytes(data, valueStart, position);
        }
        if (name && parameter)
            _modifiers->setObject_forKey(parameter, name);
        ++position;
    }
    return _modifiers;
}

NSString* JKWCalObject::valueForModifier(NSString* name) {
    NSDictionary* parameters = modifiers();
    return parameters && name ? cast<NSString>(parameters->objectForKey(name)) : nullptr;
}

Ref<NSDate> JKWCalObject::valueAsDateIsFullDay(bool* isFullDay) {
    NSString* valueType = valueForModifier(NS("VALUE"));
    bool wholeDay = valueType && valueType->isEqualToString(NS("DATE"));
    if (isFullDay)
        *isFullDay = wholeDay;
    if (wholeDay)
        return dateOnlyStringAsDate(value());
    Ref<NSDate> date = zuluStringAsDate(value());
    NSString* zoneName = valueForModifier(NS("TZID"));
    if (!date || !zoneName)
        return date;
    Ref<NSTimeZone> zone = NSTimeZone::timeZoneWithName(zoneName);
    // A TZID that is no zone name is tried as an abbreviation, and failing that the local zone
    // applies, so an unknown zone still yields a date.
    if (!zone)
        zone = NSTimeZone::timeZoneWithAbbreviation(zoneName);
    if (!zone)
        zone = NSTimeZone::localTimeZone();
    // The text was read as if it were UTC, so the zone's offset is taken off. With a zone one hour
    // ahead, 09:30 was read as 09:30 UTC and becomes 08:30 UTC.
    return date->dateByAddingTimeInterval(-zone->secondsFromGMTForDate(date));
}

Ref<JKWCalObjectEntry> JKWCalObject::subparserForCurrentEntry() {
    // Before the first line the new reader starts at the cursor. It keeps a position of its own,
    // so this reader does not advance while the other is read.
    return make<JKWCalObjectEntry>(_data, _hasLine ? _keyPtr : _cursor);
}

Ref<NSDate> JKWCalObject::zuluStringAsDate(NSString* text) { return NSDate_TQExtensions::initWithICSDateString(text); }

Ref<NSDate> JKWCalObject::dateOnlyStringAsDate(NSString* text) {
    return NSDate_TQExtensions::initWithICSDateOnlyString(text);
}

Ref<NSString> JKWCalObject::datetimeAsZuluString(NSDate* date) { return icsDateString(date); }

Ref<NSString> JKWCalObject::dateAsZuluString(NSDate* date) { return icsDateOnlyString(date); }

Ref<NSDateComponents> JKWCalObject::icalDurationAsDateComponents(NSString* text) {
    if (!text)
        return nullptr;
    std::u16string_view characters = text->characters();
    int sign = 1;
    if (!characters.empty() && (characters[0] == u'-' || characters[0] == u'+')) {
        sign = characters[0] == u'-' ? -1 : 1;
        characters.remove_prefix(1);
    }
    if (characters.empty() || (characters[0] != u'P' && characters[0] != u'p'))
        return nullptr;
    // Each letter takes the number read since the previous one; other characters drop it.
    NSInteger years = NSDateComponentUndefined, months = NSDateComponentUndefined, weeks = NSDateComponentUndefined,
              days = NSDateComponentUndefined, hours = NSDateComponentUndefined,
              minutes = NSDateComponentUndefined, seconds = NSDateComponentUndefined;
    // Numbers stop short of the mark of an undefined component.
    constexpr long long largest = NSDateComponentUndefined - 1;
    long long number = 0;
    bool inTime = false;
    for (char16_t c : characters.substr(1)) {
        if (c >= u'0' && c <= u'9') {
            // The cap applies at each digit, so no run of digits, however long, can produce the
            // value that marks a part as undefined.
            number = std::min(number * 10 + (c - u'0'), largest);
            continue;
        }
        NSInteger amount = static_cast<NSInteger>(number);
        switch (c) {
        case u'Y': case u'y': years = amount; break;
        // "P1M" is one month and "PT1M" one minute; only a T seen earlier tells them apart.
        case u'M': case u'm': (inTime ? minutes : months) = amount; break;
        case u'W': case u'w': weeks = amount; break;
        case u'D': case u'd': days = amount; break;
        case u'H': case u'h': hours = amount; break;
        case u'S': case u's': seconds = amount; break;
        case u'T': case u't': inTime = true; break;
        default: break;
        }
        number = 0;
    }
    // "P1W2D" becomes 7 * 1 + 2 = 9 days. The sum is capped again, as the multiplication could
    // take it past the limit set for each number.
    if (weeks != NSDateComponentUndefined) {
        long long total = 7LL * weeks + (days == NSDateComponentUndefined ? 0 : days);
        days = static_cast<NSInteger>(std::min(total, largest));
    }
    Ref<NSDateComponents> components = make<NSDateComponents>();
    // Parts the text does not name stay undefined rather than zero. The sign is applied here to
    // each part: "-PT1H30M" sets hour -1 and minute -30.
    auto set = [sign](NSInteger value, void (NSDateComponents::*setter)(NSInteger), NSDateComponents* target) {
        if (value != NSDateComponentUndefined)
            (target->*setter)(sign * value);
    };
    set(years, &NSDateComponents::setYear, components);
    set(months, &NSDateComponents::setMonth, components);
    set(days, &NSDateComponents::setDay, components);
    set(hours, &NSDateComponents::setHour, components);
    set(minutes, &NSDateComponents::setMinute, components);
    set(seconds, &NSDateComponents::setSecond, components);
    return components;
}
