#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>

#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/OpenStepExtensions/CivilDays.h"
#include "platform/Foundation/NSDateComponents.h"
#include "platform/Foundation/NSDateFormatter.h"
#include "platform/Foundation/NSLocale.h"

namespace {

constexpr NSCalendarUnit writtenUnits = NSCalendarUnitEra | NSCalendarUnitYear | NSCalendarUnitMonth |
                                        NSCalendarUnitDay | NSCalendarUnitHour | NSCalendarUnitMinute |
                                        NSCalendarUnitSecond;

// The year counted across eras, as the readers compose it: 1 BC is year 0, 2 BC year -1. The
// calendar's own year restarts at 1 before the common era, which would read back as a year AD.
NSInteger continuousYear(NSDateComponents* parts) { return parts->era() == 0 ? 1 - parts->year() : parts->year(); }

// A year before year 0 is written as a minus sign before four digits at least, so that no such
// text has the length of a form the readers take.
Ref<NSString> withYearSign(Ref<NSString> written, NSInteger year) {
    return year < 0 ? NS("-")->stringByAppendingString(written) : written;
}

// Formats the date's fields in the calendar, in the order year, month, day, hour, minute,
// second, milliseconds; a format with fewer fields uses the leading ones.
Ref<NSString> writeDate(NSDate* date, NSCalendar* calendar, NSString* format, const char* operation) {
    if (!date)
        return nullptr;
    NSTimeInterval t = date->timeIntervalSinceReferenceDate();
    Ref<NSDateComponents> parts = calendar->components_fromDate(writtenUnits, date);
    if (!parts)
        KZRaiseInvalidCall(date, operation, __FILE__, __LINE__, NS("Cannot decompose date %@!"), date);
    // The default rounding mode sends halves to the even neighbour.
    int milliseconds = static_cast<int>(std::nearbyint((t - std::floor(t)) * 1000.0));
    if (milliseconds == 1000) {
        parts = calendar->components_fromDate(writtenUnits, NSDate::dateWithTimeIntervalSinceReferenceDate(t + 1.0));
        if (!parts)
            KZRaiseInvalidCall(date, operation, __FILE__, __LINE__, NS("Cannot decompose time interval %f"), t + 1.0);
        milliseconds = 0;
    }
    NSInteger year = continuousYear(parts);
    return withYearSign(NSString::stringWithFormat(format, year < 0 ? -year : year, parts->month(), parts->day(),
                                                   parts->hour(), parts->minute(), parts->second(), milliseconds),
                        year);
}

Ref<NSDate> composeDate(NSCalendar* calendar, NSInteger year, NSInteger month, NSInteger day, NSInteger hour = 0,
                        NSInteger minute = 0, NSInteger second = 0) {
    Ref<NSDateComponents> parts = make<NSDateComponents>();
    parts->setYear(year);
    parts->setMonth(month);
    parts->setDay(day);
    parts->setHour(hour);
    parts->setMinute(minute);
    parts->setSecond(second);
    return calendar->dateFromComponents(parts);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int daysInMonth(int year, int month) {
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : lengths[month - 1];
}

// The UTC minute of an XML date as the calendar would compose it, computed directly when every
// field lies in its range and the year is well past the calendar's switch from the Julian one;
// otherwise the calendar composes it (and wraps fields that run over, as it is lenient).
Ref<NSDate> composeUTCMinute(int year, int month, int day, int hour, int minute) {
    if (year < 1600 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
        minute > 59)
        return composeDate(NSDate_TQExtensions::gregorianUTCCalendar(), year, month, day, hour, minute);
    const int64_t seconds = tq_civil::daysSinceEpoch(year, month, day) * 86400 + hour * 3600 + minute * 60;
    return NSDate::dateWithTimeIntervalSince1970(static_cast<double>(seconds));
}

// The digits of text[from, from + count), or -1 when one of them is no digit. Stops at the
// terminating NUL, which is no digit.
int readDigits(const char* text, size_t from, size_t count) {
    int value = 0;
    for (size_t i = from; i < from + count; ++i) {
        if (!isDigit(text[i]))
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The unchecked reading of the date-only forms: any unit counts as its code minus that of "0".
NSInteger uncheckedNumber(std::u16string_view text, size_t from, size_t count) {
    NSInteger value = 0;
    for (size_t i = from; i < from + count; ++i)
        value = value * 10 + (NSInteger(text[i]) - NSInteger(u'0'));
    return value;
}

bool isASCII(NSString* string) {
    for (char16_t c : string->characters())
        if (c > 0x7F)
            return false;
    return true;
}

// The text when it has one of the given lengths and is all ASCII.
bool acceptsFixedText(NSString* string, size_t length, size_t otherLength = 0) {
    return string && (string->length() == length || (otherLength && string->length() == otherLength)) &&
           isASCII(string);
}

NSCalendar* xmlDateReaderCalendar() {
    static NSCalendar* const calendar = NSCalendar::currentCalendar().leakRef();
    return calendar;
}

NSCalendar* icsDateReaderCalendar() {
    static NSCalendar* const calendar = NSCalendar::currentCalendar().leakRef();
    return calendar;
}

NSCalendar* icsDateTimeReaderCalendar() {
    static NSCalendar* const calendar = [] {
        Ref<NSCalendar> made = NSCalendar::currentCalendar();
        made->setTimeZone(NSTimeZone::timeZoneWithAbbreviation(NS("UTC")));
        return made.leakRef();
    }();
    return calendar;
}

NSDateFormatter* httpDateFormatter() {
    static NSDateFormatter* const formatter = [] {
        Ref<NSDateFormatter> made = make<NSDateFormatter>();
        made->setLocale(NSLocale::localeWithLocaleIdentifier(NS("en_US")));
        made->setTimeZone(NSTimeZone::timeZoneForSecondsFromGMT(0));
        made->setDateFormat(NS("EEE, dd MMM yyyy HH:mm:ss 'GMT'"));
        return made.leakRef();
    }();
    return formatter;
}

}  // namespace

NSTimeZone* NSDate_TQExtensions::UTCTimeZone() {
    static NSTimeZone* const zone = [] {
        Ref<NSTimeZone> made = NSTimeZone::timeZoneWithName(NS("UTC"));
        if (!made)
            made = NSTimeZone::timeZoneForSecondsFromGMT(0);
        return made.leakRef();
    }();
    return zone;
}

NSCalendar* NSDate_TQExtensions::gregorianUTCCalendar() {
    static NSCalendar* const calendar = [] {
        Ref<NSCalendar> made = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
        made->setTimeZone(UTCTimeZone());
        return made.leakRef();
    }();
    return calendar;
}

Ref<NSString> xmlString(NSDate* self) {
    return writeDate(self, NSDate_TQExtensions::gregorianUTCCalendar(), NS("%04d-%02d-%02dT%02d:%02d:%02d.%03dZ"),
                     "xmlString");
}

Ref<NSString> xmlDateString(NSDate* self) {
    return writeDate(self, NSCalendar::currentCalendar(), NS("%04d-%02d-%02d"), "xmlDateString");
}

Ref<NSString> icsDateString(NSDate* self) {
    return writeDate(self, NSDate_TQExtensions::gregorianUTCCalendar(), NS("%04d%02d%02dT%02d%02d%02dZ"),
                     "icsDateString");
}

Ref<NSString> icsDateOnlyString(NSDate* self) {
    return writeDate(self, NSCalendar::currentCalendar(), NS("%04d%02d%02d"), "icsDateOnlyString");
}

Ref<NSString> vornixSyncTransactionDateString(NSDate* self) {
    return writeDate(self, NSDate_TQExtensions::gregorianUTCCalendar(), NS("%04d%02d%02d%02d%02d%02d"),
                     "vornixSyncTransactionDateString");
}

Ref<NSString> descriptionWithHTTPFormat(NSDate* self) {
    if (!self)
        return nullptr;
    return httpDateFormatter()->stringFromDate(self);
}

// Sleeps in short slices and reads the time through Clock after each, so that a test's virtual
// clock reaching the date ends the wait.
void sleepUntilDate(NSDate* self) {
    if (!self)
        return;
    constexpr NSTimeInterval longestSlice = 0.05;
    for (NSTimeInterval wait = self->timeIntervalSinceNow(); wait > 0; wait = self->timeIntervalSinceNow())
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(wait, longestSlice)));
}

bool isAfterDate(NSDate* self, NSDate* other) {
    return self && other && self->compare(other) == NSOrderedDescending;
}

bool isBeforeDate(NSDate* self, NSDate* other) {
    return self && other && self->compare(other) == NSOrderedAscending;
}

Ref<NSDate> NSDate_TQExtensions::initWithXMLString(NSString* string) {
    constexpr NSUInteger maximumLength = 100;
    if (!string || string->length() == 0 || string->length() > maximumLength || !isASCII(string))
        return nullptr;
    char bytes[maximumLength + 1];
    *std::copy(string->characters().begin(), string->characters().end(), bytes) = '\0';
    return initWithXMLCString(bytes);
}

Ref<NSDate> NSDate_TQExtensions::initWithXMLCString(const char* text) {
    if (!text)
        return nullptr;
    // Every check reads one character further only after the previous one matched, so the
    // terminating NUL stops the reading wherever it stands.
    int year = readDigits(text, 0, 4);
    if (year < 0 || text[4] != '-')
        return nullptr;
    int month = readDigits(text, 5, 2);
    if (month < 0 || text[7] != '-')
        return nullptr;
    int day = readDigits(text, 8, 2);
    if (day < 0 || text[10] != 'T')
        return nullptr;
    int hour = readDigits(text, 11, 2);
    if (hour < 0 || text[13] != ':')
        return nullptr;
    int minute = readDigits(text, 14, 2);
    if (minute < 0 || text[16] != ':')
        return nullptr;
    int second = readDigits(text, 17, 2);
    if (second < 0)
        return nullptr;

    size_t position = 19;
    double fraction = 0;
    if (text[position] == '.') {
        ++position;
        double scale = 1;
        size_t digits = 0;
        for (; digits < 9 && isDigit(text[position]); ++digits, ++position) {
            fraction = fraction * 10 + (text[position] - '0');
            scale *= 10;
        }
        if (digits == 0)
            return nullptr;
        fraction /= scale;
    }

    Ref<NSCalendar> offsetCalendar;
    NSCalendar* calendar = nullptr;
    if (text[position] == 'Z') {
        if (text[position + 1] != '\0')
            return nullptr;
        Ref<NSDate> minuteStart = composeUTCMinute(year, month, day, hour, minute);
        return minuteStart ? minuteStart->dateByAddingTimeInterval(second + fraction) : nullptr;
    } else if (text[position] == '+' || text[position] == '-') {
        int offsetHours = readDigits(text, position + 1, 2);
        if (offsetHours < 0 || text[position + 3] != ':')
            return nullptr;
        int offsetMinutes = readDigits(text, position + 4, 2);
        if (offsetMinutes < 0)
            return nullptr;
        NSInteger offset = (offsetHours * 3600 + offsetMinutes * 60) * (text[position] == '-' ? -1 : 1);
        Ref<NSTimeZone> zone = NSTimeZone::timeZoneForSecondsFromGMT(offset);
        if (!zone)
            return nullptr;
        offsetCalendar = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
        offsetCalendar->setTimeZone(zone);
        calendar = offsetCalendar;
    } else {
        return nullptr;
    }

    Ref<NSDate> minuteStart = composeDate(calendar, year, month, day, hour, minute);
    if (!minuteStart)
        return nullptr;
    return minuteStart->dateByAddingTimeInterval(second + fraction);
}

Ref<NSDate> NSDate_TQExtensions::initWithXMLDateString(NSString* string) {
    if (!acceptsFixedText(string, 10))
        return nullptr;
    std::u16string_view text = string->characters();
    return composeDate(xmlDateReaderCalendar(), uncheckedNumber(text, 0, 4), uncheckedNumber(text, 5, 2),
                       uncheckedNumber(text, 8, 2));
}

Ref<NSDate> NSDate_TQExtensions::initWithICSDateOnlyString(NSString* string) {
    if (!acceptsFixedText(string, 8))
        return nullptr;
    std::u16string_view text = string->characters();
    return composeDate(icsDateReaderCalendar(), uncheckedNumber(text, 0, 4), uncheckedNumber(text, 4, 2),
                       uncheckedNumber(text, 6, 2));
}

Ref<NSDate> NSDate_TQExtensions::initWithICSDateString(NSString* string) {
    if (!acceptsFixedText(string, 15, 16))
        return nullptr;
    std::u16string_view text = string->characters();
    return composeDate(icsDateTimeReaderCalendar(), uncheckedNumber(text, 0, 4), uncheckedNumber(text, 4, 2),
                       uncheckedNumber(text, 6, 2), uncheckedNumber(text, 9, 2), uncheckedNumber(text, 11, 2),
                       uncheckedNumber(text, 13, 2));
}
