#include "platform/Foundation/NSDateFormatter.h"

#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>

#include <cmath>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSLocale.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSTimeZone.h"

VORN_DEFINE_CLASS(NSDateFormatter, NSObject)

NSDateFormatter::NSDateFormatter()
    : _locale(NSLocale::currentLocale()), _timeZone(NSTimeZone::defaultTimeZone()), _pattern(NS("")) {}

NSDateFormatter::~NSDateFormatter() = default;

void NSDateFormatter::setLocale(NSLocale* locale) {
    std::lock_guard guard(_lock);
    _locale = locale ? Ref<NSLocale>(locale) : NSLocale::currentLocale();
    _formatter.reset();
}

void NSDateFormatter::setTimeZone(NSTimeZone* zone) {
    std::lock_guard guard(_lock);
    _timeZone = zone ? Ref<NSTimeZone>(zone) : NSTimeZone::defaultTimeZone();
    _formatter.reset();
}

void NSDateFormatter::setDateFormat(NSString* pattern) {
    std::lock_guard guard(_lock);
    _pattern = pattern ? Ref<NSString>(pattern) : Ref<NSString>(NS(""));
    _formatter.reset();
}

Ref<NSString> NSDateFormatter::dateFormat() {
    std::lock_guard guard(_lock);
    return _pattern;
}

icu::SimpleDateFormat* NSDateFormatter::formatter() {
    if (!_formatter) {
        UErrorCode status = U_ZERO_ERROR;
        std::u16string_view pattern = _pattern->characters();
        auto made = std::make_unique<icu::SimpleDateFormat>(
            icu::UnicodeString(pattern.data(), static_cast<int32_t>(pattern.size())), _locale->icuLocale(), status);
        if (U_FAILURE(status))
            return nullptr;
        made->adoptCalendar(new icu::GregorianCalendar(_timeZone->icuTimeZone(), _locale->icuLocale(), status));
        if (U_FAILURE(status))
            return nullptr;
        _formatter = std::move(made);
    }
    return _formatter.get();
}

Ref<NSString> NSDateFormatter::stringFromDate(NSDate* date) {
    if (!date)
        return nullptr;
    double milliseconds = date->timeIntervalSince1970() * 1000.0;
    if (!std::isfinite(milliseconds))
        return nullptr;
    std::lock_guard guard(_lock);
    icu::SimpleDateFormat* format = formatter();
    if (!format)
        return nullptr;
    icu::UnicodeString text;
    format->format(milliseconds, text);
    return NSString::stringWithCharacters_length(text.getBuffer(), static_cast<NSUInteger>(text.length()));
}
