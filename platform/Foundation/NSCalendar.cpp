/*
 * Converts between moments and calendar fields by driving one ICU calendar that each NSCalendar
 * owns and reuses. A conversion first refuses input outside the representable span, then takes the
 * lock, loads a moment or fields into the ICU calendar and reads the answer back. The loaded
 * moment is scratch state that the next conversion overwrites; the zone and the locale's week
 * rules are what lasts between calls. ICU works in milliseconds since 1970 and NSDate in seconds,
 * hence the factors of 1000.
 */
#include "platform/Foundation/NSCalendar.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>
#include <mutex>
#include <string>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDateComponents.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSTimeZone.h"

VORN_DEFINE_CLASS(NSCalendar, NSObject)

namespace {

// ICU keeps moments within about 5.8 million years of 1970.
constexpr double representableMilliseconds = 1.8e17;

// The limit holds on both sides of 1970. NaN and the infinities give false, so they never reach
// ICU.
bool representable(double milliseconds) { return std::isfinite(milliseconds) && std::fabs(milliseconds) <= representableMilliseconds; }

// ICU's lenient calendar wraps silently when fields or amounts run past its range, so what
// surely lies outside is refused before ICU sees it: the moment estimated with average lengths
// of years and months, which stays within days of the true one.
constexpr double millisecondsPerDay = 86400000.0;
// This is 31,556,952,000 ms, and a twelfth of it 2,629,746,000 ms. Five million years come to
// about 1.58e17 and stay within the limit; six million come to about 1.89e17 and do not.
constexpr double averageYearMilliseconds = 365.2425 * millisecondsPerDay;
constexpr double averageMonthMilliseconds = averageYearMilliseconds / 12;

// Takes distances, not calendar fields: a caller composing a date first subtracts 1970 from the
// year and 1 from the month and day. The sum is made in double, so huge fields cannot overflow an
// integer here.
double estimatedMilliseconds(double years, double months, double days, double hours, double minutes,
                             double seconds) {
    return years * averageYearMilliseconds + months * averageMonthMilliseconds + days * millisecondsPerDay +
           (hours * 3600.0 + minutes * 60.0 + seconds) * 1000.0;
}

// Checks the exact moment ICU worked out, since the earlier estimate can be off by days near the
// limit.
Ref<NSDate> dateFromMilliseconds(double milliseconds) {
    if (!representable(milliseconds))
        return nullptr;
    return NSDate::dateWithTimeIntervalSince1970(milliseconds / 1000.0);
}

// A new lenient Gregorian calendar of the default locale in the zone, standing at the present.
// Making one from nothing looks the locale's week data up, which costs several times what a
// calendar's usual work then does; so each is a copy of one made for the same default locale,
// which carries that data over. The locale is compared each time: it can change while running.
std::unique_ptr<icu::Calendar> newGregorianCalendar(const icu::TimeZone& zone) {
    // The mutex and the string are allocated and never destroyed, so a calendar can still be made
    // while static objects are torn down at exit.
    static std::mutex* const lock = new std::mutex;
    static icu::GregorianCalendar* prototype = nullptr;
    static std::string* const prototypeLocale = new std::string;
    std::unique_ptr<icu::Calendar> calendar;
    {
        std::lock_guard guard(*lock);
        const char* locale = icu::Locale::getDefault().getName();
        if (!prototype || *prototypeLocale != locale) {
            UErrorCode status = U_ZERO_ERROR;
            auto made = std::make_unique<icu::GregorianCalendar>(status);
            made->setLenient(true);
            // Calendars already handed out are clones with their own data, so the old prototype
            // can go.
            delete prototype;
            prototype = made.release();
            *prototypeLocale = locale;
        }
        calendar.reset(prototype->clone());
    }
    // The clone still has the prototype's zone and time, so both are replaced. This touches only
    // the clone and needs no lock.
    calendar->setTimeZone(zone);
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(icu::Calendar::getNow(), status);
    return calendar;
}

}  // namespace

// The ICU calendar is made in the body because _calendar is declared before _timeZone: in the
// initializer list it would be built before the zone it needs.
NSCalendar::NSCalendar() : _timeZone(NSTimeZone::defaultTimeZone()) {
    _calendar = newGregorianCalendar(_timeZone->icuTimeZone());
}

// Defined here because the header only forward-declares icu::Calendar, and unique_ptr needs the
// complete type to delete it.
NSCalendar::~NSCalendar() = default;

Ref<NSCalendar> NSCalendar::calendarWithIdentifier(NSString* identifier) {
    if (!identifier || !identifier->isEqualToString(NSCalendarIdentifierGregorian))
        return nullptr;
    return make<NSCalendar>();
}

Ref<NSCalendar> NSCalendar::currentCalendar() { return make<NSCalendar>(); }

Ref<NSTimeZone> NSCalendar::timeZone() {
    std::lock_guard guard(_lock);
    return _timeZone;
}

NSUInteger NSCalendar::firstWeekday() {
    std::lock_guard guard(_lock);
    UErrorCode status = U_ZERO_ERROR;
    // ICU also numbers the days from Sunday as 1, so the value needs no shift. A failure falls
    // back to Sunday.
    UCalendarDaysOfWeek day = _calendar->getFirstDayOfWeek(status);
    return U_SUCCESS(status) ? static_cast<NSUInteger>(day) : 1;
}

void NSCalendar::setTimeZone(NSTimeZone* zone) {
    if (!zone)
        return;
    std::lock_guard guard(_lock);
    // Both change under one lock, so timeZone() always names the zone the conversions use.
    _timeZone = zone;
    _calendar->setTimeZone(zone->icuTimeZone());
}

Ref<NSDateComponents> NSCalendar::components_fromDate(NSCalendarUnit units, NSDate* date) {
    if (!date)
        return nullptr;
    double milliseconds = date->timeIntervalSince1970() * 1000.0;
    if (!representable(milliseconds))
        return nullptr;
    std::lock_guard guard(_lock);
    UErrorCode status = U_ZERO_ERROR;
    _calendar->setTime(milliseconds, status);
    // A row's position here is its index in values, and the setters below use those indexes as
    // literals: a new or moved row must be matched there.
    const std::pair<NSCalendarUnit, UCalendarDateFields> fields[] = {
        {NSCalendarUnitEra, UCAL_ERA},         {NSCalendarUnitYear, UCAL_YEAR},
        {NSCalendarUnitMonth, UCAL_MONTH},     {NSCalendarUnitDay, UCAL_DATE},
        {NSCalendarUnitHour, UCAL_HOUR_OF_DAY}, {NSCalendarUnitMinute, UCAL_MINUTE},
        {NSCalendarUnitSecond, UCAL_SECOND},   {NSCalendarUnitWeekday, UCAL_DAY_OF_WEEK},
    };
    NSInteger values[std::size(fields)] = {};
    // ICU calls do nothing once status holds a failure, so one check after the loop covers all the
    // reads.
    for (size_t i = 0; i < std::size(fields); ++i)
        if (units & fields[i].first)
            values[i] = _calendar->get(fields[i].second, status);
    if (U_FAILURE(status))
        return nullptr;
    // A unit that was not asked for is not set below and so stays NSDateComponentUndefined.
    Ref<NSDateComponents> components = make<NSDateComponents>();
    if (units & NSCalendarUnitEra)
        components->setEra(values[0]);
    if (units & NSCalendarUnitYear)
        components->setYear(values[1]);
    // ICU counts months from 0: its 4 is May, reported as 5.
    if (units & NSCalendarUnitMonth)
        components->setMonth(values[2] + 1);
    if (units & NSCalendarUnitDay)
        components->setDay(values[3]);
    if (units & NSCalendarUnitHour)
        components->setHour(values[4]);
    if (units & NSCalendarUnitMinute)
        components->setMinute(values[5]);
    if (units & NSCalendarUnitSecond)
        components->setSecond(values[6]);
    if (units & NSCalendarUnitWeekday)
        components->setWeekday(values[7]);
    return components;
}

Ref<NSDate> NSCalendar::dateFromComponents(NSDateComponents* components) {
    if (!components)
        return nullptr;
    auto valueOr = [](NSInteger value, NSInteger fallback) {
        return value == NSDateComponentUndefined ? fallback : value;
    };
    // Measures the distance from 1 January 1970. Year 2012, month 13, day 1 gives 42 years and 12
    // months, about 43 years, well within range.
    if (!representable(estimatedMilliseconds(valueOr(components->year(), 1) - 1970.0, valueOr(components->month(), 1) - 1.0,
                                             valueOr(components->day(), 1) - 1.0, valueOr(components->hour(), 0),
                                             valueOr(components->minute(), 0), valueOr(components->second(), 0))))
        return nullptr;
    std::lock_guard guard(_lock);
    // Drops what the previous operation left. Otherwise fields not set below, such as the
    // milliseconds, would carry over into this result.
    _calendar->clear();
    _calendar->set(UCAL_ERA, valueOr(components->era(), icu::GregorianCalendar::AD));
    _calendar->set(UCAL_YEAR, valueOr(components->year(), 1));
    // Month 13 becomes ICU's 12, one past December, which the lenient calendar reads as January of
    // the next year.
    _calendar->set(UCAL_MONTH, valueOr(components->month(), 1) - 1);
    _calendar->set(UCAL_DATE, valueOr(components->day(), 1));
    _calendar->set(UCAL_HOUR_OF_DAY, valueOr(components->hour(), 0));
    _calendar->set(UCAL_MINUTE, valueOr(components->minute(), 0));
    _calendar->set(UCAL_SECOND, valueOr(components->second(), 0));
    UErrorCode status = U_ZERO_ERROR;
    // The fields are resolved to a moment only here, so this is where a failure shows.
    double milliseconds = _calendar->getTime(status);
    return U_SUCCESS(status) ? dateFromMilliseconds(milliseconds) : nullptr;
}

Ref<NSDate> NSCalendar::dateByAddingComponents_toDate_options(NSDateComponents* components, NSDate* date, NSUInteger) {
    if (!components || !date)
        return nullptr;
    double milliseconds = date->timeIntervalSince1970() * 1000.0;
    if (!representable(milliseconds))
        return nullptr;
    // The order decides the result. January 30, 2013 plus one month and one day goes to February
    // 28 and then March 1; adding the day first would end on February 28.
    const std::pair<NSInteger, UCalendarDateFields> amounts[] = {
        {components->era(), UCAL_ERA},        {components->year(), UCAL_YEAR},
        {components->month(), UCAL_MONTH},    {components->day(), UCAL_DATE},
        {components->hour(), UCAL_HOUR_OF_DAY}, {components->minute(), UCAL_MINUTE},
        {components->second(), UCAL_SECOND},
    };
    auto amount = [](NSInteger value) { return value == NSDateComponentUndefined ? 0.0 : double(value); };
    // The start counts too: a step that is fine from today can be refused from a date near the
    // limit.
    if (!representable(milliseconds + estimatedMilliseconds(amount(components->year()), amount(components->month()),
                                                            amount(components->day()), amount(components->hour()),
                                                            amount(components->minute()), amount(components->second()))))
        return nullptr;
    std::lock_guard guard(_lock);
    UErrorCode status = U_ZERO_ERROR;
    _calendar->setTime(milliseconds, status);
    // Inside the loop amount is the pair's raw integer and hides the lambda of the same name, so
    // undefined has to be tested again.
    for (const auto& [amount, field] : amounts)
        if (amount != NSDateComponentUndefined && amount != 0)
            _calendar->add(field, amount, status);
    // The calendar counts whole milliseconds; the part below one is carried over unchanged.
    double result = _calendar->getTime(status) + (milliseconds - std::floor(milliseconds));
    return U_SUCCESS(status) ? dateFromMilliseconds(result) : nullptr;
}

NSRange NSCalendar::rangeOfUnit_inUnit_forDate(NSCalendarUnit smaller, NSCalendarUnit larger, NSDate* date) {
    const NSRange unknown = NSMakeRange(NSNotFound, 0);
    if (smaller != NSCalendarUnitDay || larger != NSCalendarUnitMonth || !date)
        return unknown;
    double milliseconds = date->timeIntervalSince1970() * 1000.0;
    if (!representable(milliseconds))
        return unknown;
    std::lock_guard guard(_lock);
    UErrorCode status = U_ZERO_ERROR;
    _calendar->setTime(milliseconds, status);
    // These are the limits for the month that holds the loaded moment. February 2012 gives 1 and
    // 29, so the length is 29 - 1 + 1 = 29.
    int32_t first = _calendar->getActualMinimum(UCAL_DATE, status);
    int32_t last = _calendar->getActualMaximum(UCAL_DATE, status);
    if (U_FAILURE(status))
        return unknown;
    return NSMakeRange(static_cast<NSUInteger>(first), static_cast<NSUInteger>(last - first + 1));
}

Ref<NSString> NSCalendar::description() {
    // timeZone() takes the lock itself. The mutex is not recursive, so this method must not hold
    // it around the call.
    return NSString::stringWithFormat(NS("<NSCalendar: %@ in %@>"), calendarIdentifier(), timeZone()->name());
}

id NSCalendar::copy() {
    Ref<NSCalendar> other = make<NSCalendar>();
    // This calendar's lock is released before the other's is taken, so the two are never held
    // together.
    other->setTimeZone(timeZone());
    return other;
}
