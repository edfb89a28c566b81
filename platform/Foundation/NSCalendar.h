#pragma once
// A calendar: turns moments into year, month, day... in its time zone and back, and adds
// components to a moment. Only the Gregorian calendar exists, backed by ICU (with its 1582
// change from the Julian calendar, as the platform has it). Weekday 1 is Sunday.
//
// A calendar may be shared between threads: each operation works under the calendar's lock.
#include <memory>
#include <mutex>

#include <unicode/uversion.h>

#include "platform/Foundation/NSDateComponents.h"
#include "platform/Foundation/NSString.h"

U_NAMESPACE_BEGIN
class Calendar;
U_NAMESPACE_END

class NSDate;
class NSTimeZone;

inline constexpr NSString* NSCalendarIdentifierGregorian = NS("gregorian");

enum NSCalendarUnit : NSUInteger {
    NSCalendarUnitEra = 1u << 1,
    NSCalendarUnitYear = 1u << 2,
    NSCalendarUnitMonth = 1u << 3,
    NSCalendarUnitDay = 1u << 4,
    NSCalendarUnitHour = 1u << 5,
    NSCalendarUnitMinute = 1u << 6,
    NSCalendarUnitSecond = 1u << 7,
    NSCalendarUnitWeekday = 1u << 9,
};
constexpr NSCalendarUnit operator|(NSCalendarUnit a, NSCalendarUnit b) {
    return static_cast<NSCalendarUnit>(static_cast<NSUInteger>(a) | static_cast<NSUInteger>(b));
}

class NSCalendar : public NSObject {
    VORN_DECLARE_CLASS(NSCalendar)
public:
    // The Gregorian calendar in the default time zone.
    NSCalendar();
    ~NSCalendar() override;

    // Null for an identifier other than NSCalendarIdentifierGregorian.
    [[nodiscard]] static Ref<NSCalendar> calendarWithIdentifier(NSString* identifier);
    // A new calendar of the user's calendar system in the current default time zone.
    [[nodiscard]] static Ref<NSCalendar> currentCalendar();

    NSString* calendarIdentifier() const { return NSCalendarIdentifierGregorian; }
    Ref<NSTimeZone> timeZone();
    // The weekday that begins a week in the calendar's locale, 1 (Sunday) to 7.
    NSUInteger firstWeekday();
    void setTimeZone(NSTimeZone* zone);

    // Null when the moment lies outside what the calendar can represent (or is not a number).
    Ref<NSDateComponents> components_fromDate(NSCalendarUnit units, NSDate* date);
    // Fields out of their range run on into the next larger unit (month 13 is January of the
    // next year); an undefined year is year 1, any other undefined field its smallest value.
    // Null when the fields give no representable moment.
    Ref<NSDate> dateFromComponents(NSDateComponents* components);
    // Adds the defined fields, largest first; a day of the month that the new month lacks is
    // clamped to its last day (January 31 plus one month is the last day of February). Null when
    // the result lies beyond what the calendar can represent.
    Ref<NSDate> dateByAddingComponents_toDate_options(NSDateComponents* components, NSDate* date, NSUInteger options);
    // The days of the month that holds the date ({1, 28} to {1, 31}). Only days in a month are
    // known; any other pair of units, or a date the calendar cannot represent, gives
    // {NSNotFound, 0}.
    NSRange rangeOfUnit_inUnit_forDate(NSCalendarUnit smaller, NSCalendarUnit larger, NSDate* date);

    Ref<NSString> description() override;
    id copy() override;

private:
    std::mutex _lock;
    std::unique_ptr<icu::Calendar> _calendar;
    Ref<NSTimeZone> _timeZone;
};
