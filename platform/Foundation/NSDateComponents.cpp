/*
 * Prints a set of calendar fields and copies them one by one. A field equal to
 * NSDateComponentUndefined counts as unset: the text leaves it out, and a copy carries the marker
 * over.
 */
#include "platform/Foundation/NSDateComponents.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSMutableString.h"

VORN_DEFINE_CLASS(NSDateComponents, NSObject)

Ref<NSString> NSDateComponents::description() {
    // The order here is the order in the text. With only year 2024 and month 3 set, the result is
    // "<NSDateComponents: year 2024 month 3>".
    const std::pair<NSString*, NSInteger> fields[] = {
        {NS("era"), _era},   {NS("year"), _year},     {NS("month"), _month},   {NS("day"), _day},
        {NS("hour"), _hour}, {NS("minute"), _minute}, {NS("second"), _second}, {NS("weekday"), _weekday},
    };
    Ref<NSMutableString> text = NSMutableString::string();
    text->appendString(NS("<NSDateComponents:"));
    for (const auto& [name, value] : fields)
        if (value != NSDateComponentUndefined)
            text->appendFormat(NS(" %@ %d"), name, value);
    text->appendString(NS(">"));
    return text;
}

id NSDateComponents::copy() {
    // Starts as a fresh object, so a field added to the class must be assigned here too or copies
    // will lose it.
    Ref<NSDateComponents> other = make<NSDateComponents>();
    other->_era = _era;
    other->_year = _year;
    other->_month = _month;
    other->_day = _day;
    other->_hour = _hour;
    other->_minute = _minute;
    other->_second = _second;
    other->_weekday = _weekday;
    return other;
}
