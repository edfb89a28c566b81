/*
 * Collects typed key and value lines and writes them out as iCalendar text in UTF-8. The append
 * methods only store a line with its type; conversion to text, escaping and folding wait until
 * icsData. Until then the stored objects can be looked up by key. Lines come out in the order they
 * were added, between the BEGIN and END lines of the object type and, if asked for, of a
 * surrounding calendar.
 */
#include "calendar/JKWMutableCalObject.h"

#include <string>

#include "calendar/JKWCalObject.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSMutableString.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(JKWMutableCalObject, NSObject)

namespace {

// Folding counts UTF-16 units of the escaped value: 60 on the first line, 70 on each
// continuation. The key is not counted.
constexpr size_t firstLineUnits = 60;
// The leading space is not counted either. An escaped value of 135 units is written as pieces of
// 60, 70 and 5.
constexpr size_t continuationUnits = 70;

// The first half of a surrogate pair: U+1F600 is stored as D83D DE00, and D83D falls in this
// range.
bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// Works in one pass over the input, so the backslashes it adds are not escaped again. For example
// a,b;c grows from 5 to 7 units, which is why folding must measure the result and not the input.
std::u16string escaped(std::u16string_view value) {
    std::u16string result;
    result.reserve(value.size());
    for (char16_t c : value) {
        switch (c) {
        case u'\\': result += u"\\\\"; break;
        case u'\n': result += u"\\n"; break;
        case u'\r': result += u"\\r"; break;
        case u'\t': result += u"\\t"; break;
        case u',': result += u"\\,"; break;
        case u';': result += u"\\;"; break;
        default: result.push_back(c); break;
        }
    }
    return result;
}

// The length of the piece that starts at the position: at most the limit, and one unit less
// when the cut would part the two halves of a character outside the Basic Multilingual Plane.
size_t pieceLength(std::u16string_view text, size_t start, size_t limit) {
    size_t length = std::min(limit, text.size() - start);
    // If a pair sits at units 59 and 60 of a longer value, a limit of 60 would cut it, so the
    // piece becomes 59 units and the pair moves to the next line. A cut at the very end of the
    // text needs no check. A length of 1 is kept, since an empty piece would stop the folding loop
    // from advancing.
    if (start + length < text.size() && length > 1 && isHighSurrogate(text[start + length - 1]))
        --length;
    return length;
}

void appendKeyValue(NSMutableString* output, NSString* key, NSString* valueText) {
    // A null value is written as an empty one, leaving the key, a colon and the line end.
    std::u16string value = escaped(valueText ? valueText->characters() : std::u16string_view());
    // A view into the escaped string above, which must stay alive and unchanged while the view is
    // shortened piece by piece.
    std::u16string_view rest = value;
    size_t first = pieceLength(rest, 0, firstLineUnits);
    output->appendString(key);
    output->appendCharacters(u":");
    output->appendCharacters(rest.substr(0, first));
    output->appendCharacters(u"\r\n");
    rest.remove_prefix(first);
    // A reader undoes the folding by removing each line break with the single space after it, so
    // that space is not part of the value. A value of up to 60 units skips this loop.
    while (!rest.empty()) {
        size_t length = pieceLength(rest, 0, continuationUnits);
        output->appendCharacters(u" ");
        output->appendCharacters(rest.substr(0, length));
        output->appendCharacters(u"\r\n");
        rest.remove_prefix(length);
    }
}

}  // namespace

// With a null object type the lines are written bare, and the calendar flag then has no effect.
JKWMutableCalObject::JKWMutableCalObject(NSString* objectType, bool includeCalendar)
    : _objectType(objectType), _includeCalendar(includeCalendar) {}

void JKWMutableCalObject::_addLineWithKey_value_type(NSString* key, NSObject* value, JKWCalLineType type) {
    // Keys are not checked for duplicates: repeated ones are all kept and written, while lookups
    // find the first.
    _lines.push_back(make<JKWMutableCalObjectLine>(key, value, type));
}

void JKWMutableCalObject::appendKey_stringValue(NSString* key, NSString* value) {
    _addLineWithKey_value_type(key, value, JKWCalLineTypeText);
}

void JKWMutableCalObject::appendKey_dateValue(NSString* key, NSDate* value) {
    _addLineWithKey_value_type(key, value, JKWCalLineTypeDate);
}

void JKWMutableCalObject::appendKey_datetimeValue(NSString* key, NSDate* value) {
    _addLineWithKey_value_type(key, value, JKWCalLineTypeDateTime);
}

void JKWMutableCalObject::appendKey_integerValue(NSString* key, NSInteger value) {
    _addLineWithKey_value_type(key, NSNumber::numberWithInteger(value), JKWCalLineTypeInteger);
}

void JKWMutableCalObject::appendKey_doubleValue(NSString* key, double value) {
    _addLineWithKey_value_type(key, NSNumber::numberWithDouble(value), JKWCalLineTypeDouble);
}

JKWMutableCalObjectLine* JKWMutableCalObject::firstLineWithKey(NSString* key) const {
    // A null key, asked for or stored, matches nothing.
    for (const Ref<JKWMutableCalObjectLine>& line : _lines)
        if (key && line->key() && line->key()->isEqualToString(key))
            return line;
    return nullptr;
}

// Gives back the object as stored, such as a date or a number, not its iCalendar text.
id JKWMutableCalObject::valueForKey(NSString* key) {
    JKWMutableCalObjectLine* line = firstLineWithKey(key);
    return line ? line->value() : nullptr;
}

// All-day is decided by how the line was appended, not by the time in the date. A missing key
// gives false.
bool JKWMutableCalObject::valueForKeyIsAllDay(NSString* key) {
    JKWMutableCalObjectLine* line = firstLineWithKey(key);
    return line && line->type() == JKWCalLineTypeDate;
}

Ref<NSData> JKWMutableCalObject::icsData() {
    Ref<NSMutableString> text = NSMutableString::string();
    if (_objectType) {
        if (_includeCalendar)
            text->appendCharacters(u"BEGIN:VCALENDAR\r\n"
                                   u"PRODID:-//The Tarvel Group//TarvelCalDav 0.1//EN\r\n"
                                   u"VERSION:2.0\r\n"
                                   u"CALSCALE:GREGORIAN\r\n");
        text->appendFormat(NS("BEGIN:%@\r\n"), _objectType);
    }
    for (const Ref<JKWMutableCalObjectLine>& line : _lines) {
        NSString* key = line->key();
        // Owns the lengthened key of an all-day line. The plain pointer used for writing refers to
        // it, so it has to outlive the switch.
        Ref<NSString> dateKey;
        Ref<NSString> value;
        switch (line->type()) {
        case JKWCalLineTypeText: value = cast<NSString>(line->value()); break;
        case JKWCalLineTypeDate:
            // The parameter marks the value as a date without a time; the stored key stays
            // unchanged, so lookups still use the bare name.
            dateKey = key ? key->stringByAppendingString(NS(";VALUE=DATE")) : nullptr;
            key = dateKey;
            value = JKWCalObject::dateAsZuluString(cast<NSDate>(line->value()));
            break;
        case JKWCalLineTypeDateTime: value = JKWCalObject::datetimeAsZuluString(cast<NSDate>(line->value())); break;
        case JKWCalLineTypeInteger:
        case JKWCalLineTypeDouble: value = line->value()->description(); break;
        }
        appendKeyValue(text, key, value);
    }
    // The END lines close in reverse order of the BEGIN lines, the object before the calendar
    // around it.
    if (_objectType) {
        text->appendFormat(NS("END:%@\r\n"), _objectType);
        if (_includeCalendar)
            text->appendCharacters(u"END:VCALENDAR\r\n");
        _objectType = nullptr;
    }
    std::string utf8 = text->UTF8String();
    // The length is taken from the UTF-8 bytes, which can outnumber the UTF-16 units used for
    // folding.
    return NSData::dataWithBytes_length(utf8.data(), NSUIntegerFromSize(utf8.size()));
}
