/*
 * Formats dates for display with relative day names and a shortened time, and reads typed dates
 * back through the shared relative date parser. The options choose how much of the display form
 * applies; with none set, the inherited formatting is used. The reading methods all go through
 * readDate, so parsing and validating accept the same text. The default time links both
 * directions: it is left out of the shortened time and given to the parser.
 */
#include "foundation/Formatters/TQRelativeDateFormatter.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Formatters/TQRelativeDateParser.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSError.h"

VORN_DEFINE_CLASS(TQRelativeDateFormatter, NSDateFormatter)

namespace {

// The English word is the look-up key in the string table, so changing it at a call detaches it
// from its translations.
Ref<NSString> localizedDayName(NSString* english) {
    return NSBundle::mainBundle()->localizedStringForKey_value_table(english, NS(""), NS("TQDateProcessing"));
}

// An unset component holds a marker value rather than 0, which would otherwise be compared and
// printed as if it were a real hour or minute.
NSInteger definedOrZero(NSInteger value) { return value == NSDateComponentUndefined ? 0 : value; }

}  // namespace

// Gives a compact 12-hour time: 9:00 is "9a", 12:00 is "12p" and 14:05 is "2:05p". A time equal to
// the default gives an empty text; without defaults that time is midnight.
Ref<NSString> TQTruncatedTimeString(NSDateComponents* dateComponents, NSDateComponents* defaultTimeDateComponents) {
    NSInteger hour = definedOrZero(dateComponents->hour());
    NSInteger minute = definedOrZero(dateComponents->minute());
    NSInteger defaultHour = defaultTimeDateComponents ? definedOrZero(defaultTimeDateComponents->hour()) : 0;
    NSInteger defaultMinute = defaultTimeDateComponents ? definedOrZero(defaultTimeDateComponents->minute()) : 0;
    if (hour == defaultHour && minute == defaultMinute)
        return NS("");
    Ref<NSString> text = NSString::stringWithFormat(NS("%ld"), hour <= 12 ? hour : hour - 12);
    // Full hours carry no minutes; others are padded to two digits, so five past two does not read
    // "2:5p".
    if (minute != 0)
        text = text->stringByAppendingFormat(NS(":%02ld"), minute);
    return text->stringByAppendingString(hour < 12 ? NS("a") : NS("p"));
}

void TQRelativeDateFormatter::setDefaultTimeDateComponents(NSDateComponents* components) {
    // Keeps a private copy, so later changes to the caller's components do not alter this
    // formatter. Null removes the default.
    _defaultTimeDateComponents = components ? cast<NSDateComponents>(components->copy()) : nullptr;
}

Ref<NSString> TQRelativeDateFormatter::truncatedTime(NSDate* date) {
    Ref<NSDateComponents> components =
        NSCalendar::currentCalendar()->components_fromDate(NSCalendarUnitHour | NSCalendarUnitMinute, date);
    return components ? TQTruncatedTimeString(components, _defaultTimeDateComponents) : Ref<NSString>(NS(""));
}

// Anything but a date gives an empty text. Otherwise the result is a day part and a time part
// joined by a space, each built separately so that either can be replaced by its short form.
Ref<NSString> TQRelativeDateFormatter::stringForObjectValue(NSObject* object) {
    auto* date = cast<NSDate>(object);
    if (!date)
        return NS("");
    if (!_useRelativeDayNames && !_wantsTruncatedTime)
        return formattedString(date);
    NSDateFormatterStyle dates = dateStyle();
    NSDateFormatterStyle times = timeStyle();
    // Without relative names, the early return above leaves the shortened time as the one option
    // that can be set here, so the date keeps its normal style and only the time is replaced.
    if (!_useRelativeDayNames && times != NSDateFormatterNoStyle)
        return NSString::stringWithFormat(NS("%@ %@"), formattedStringWithStyles(date, dates, NSDateFormatterNoStyle),
                                          truncatedTime(date));

    Ref<NSCalendar> calendar = NSCalendar::currentCalendar();
    constexpr NSCalendarUnit day = NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay;
    // Compares calendar days, not elapsed time: at 23:00, a date two hours ahead is already
    // "Tomorrow".
    Ref<NSDateComponents> components = calendar->components_fromDate(day, date);
    Ref<NSDateComponents> today = calendar->components_fromDate(day, NSDate::date());
    Ref<NSString> dayText;
    if (components && today && components->year() == today->year() && components->month() == today->month()) {
        if (components->day() == today->day())
            dayText = localizedDayName(NS("Today"));
        else if (today->day() + 1 == components->day())
            dayText = localizedDayName(NS("Tomorrow"));
        else if (components->day() + 1 == today->day())
            dayText = localizedDayName(NS("Yesterday"));
    }
    if (!dayText)
        dayText = formattedStringWithStyles(date, dates, NSDateFormatterNoStyle);
    Ref<NSString> time = _wantsTruncatedTime ? truncatedTime(date)
                                             : formattedStringWithStyles(date, NSDateFormatterNoStyle, times);
    return NSString::stringWithFormat(NS("%@ %@"), dayText, time);
}

// Editing starts from the inherited full form; relative names and shortened times are for display
// only.
Ref<NSString> TQRelativeDateFormatter::editingStringForObjectValue(NSObject* object) {
    return NSDateFormatter::stringForObjectValue(object);
}

// Shared by the reading methods below. A null object means the caller only wants to know whether
// the text parses, and on failure the object is left untouched.
bool TQRelativeDateFormatter::readDate(id* object, NSString* string, Ref<NSError>* outError) {
    Ref<NSDate> date;
    if (!TQRelativeDateParser::sharedParser()->getDateValue_forString_useEndOfDuration_defaultTimeDateComponents_calendar_error(
            &date, string, _useEndOfDuration, _defaultTimeDateComponents, calendar(), outError))
        return false;
    if (object)
        *object = date.get();
    return true;
}

bool TQRelativeDateFormatter::getObjectValue_forString_errorDescription(id* object, NSString* string, Ref<NSString>*) {
    return readDate(object, string, nullptr);
}

// The range is neither read nor updated; the string is parsed as a whole.
bool TQRelativeDateFormatter::getObjectValue_forString_range_error(id* object, NSString* string, NSRange*,
                                                                   Ref<NSError>* outError) {
    return readDate(object, string, outError);
}

bool TQRelativeDateFormatter::
    isPartialStringValid_proposedSelectedRange_originalString_originalSelectedRange_errorDescription(
        Ref<NSString>* partialString, NSRange*, NSString*, NSRange, Ref<NSString>*) {
    // Partial text counts as valid only if it already parses as a date. The text is not changed,
    // and a null pointer is passed on as a null string.
    return readDate(nullptr, partialString ? partialString->get() : nullptr, nullptr);
}

// Conversion goes through the object-value methods; this and the next method hand over to
// KZRaiseUnused instead of converting.
Ref<NSString> TQRelativeDateFormatter::stringFromDate(NSDate*) { KZRaiseUnused(this, "stringFromDate:"); }

Ref<NSDate> TQRelativeDateFormatter::dateFromString(NSString*) { KZRaiseUnused(this, "dateFromString:"); }

id TQRelativeDateFormatter::copy() {
    Ref<TQRelativeDateFormatter> copy = make<TQRelativeDateFormatter>();
    // Carries over the inherited settings only. The fields of this class are copied one by one
    // below, so a new field needs its own line here.
    copy->copySettingsFrom(this);
    // Going through the setter gives the new formatter its own copy of the components instead of
    // sharing them.
    copy->setDefaultTimeDateComponents(_defaultTimeDateComponents);
    copy->_useEndOfDuration = _useEndOfDuration;
    copy->_useRelativeDayNames = _useRelativeDayNames;
    copy->_wantsTruncatedTime = _wantsTruncatedTime;
    return copy;
}
