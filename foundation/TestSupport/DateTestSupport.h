#pragma once
// Fixtures for tests of dates in words: the process's default time zone and locale switched for
// one test, and dates written as local "yyyy-MM-dd HH:mm" text for comparison.
#include <unicode/locid.h>

#include <string>

#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDateFormatter.h"
#include "platform/Foundation/NSLocale.h"
#include "platform/Foundation/NSTimeZone.h"

namespace vorn_test {

class ScopedDefaultTimeZone {
public:
    explicit ScopedDefaultTimeZone(const char* name) : _previous(NSTimeZone::defaultTimeZone()) {
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(NSString::stringWithUTF8String(name)));
    }
    ~ScopedDefaultTimeZone() { NSTimeZone::setDefaultTimeZone(_previous); }
    ScopedDefaultTimeZone(const ScopedDefaultTimeZone&) = delete;
    ScopedDefaultTimeZone& operator=(const ScopedDefaultTimeZone&) = delete;

private:
    Ref<NSTimeZone> _previous;
};

// The user's locale, as NSLocale::currentLocale answers it.
class ScopedCurrentLocale {
public:
    explicit ScopedCurrentLocale(const char* identifier) : _previous(icu::Locale::getDefault()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(identifier), status);
    }
    ~ScopedCurrentLocale() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(_previous, status);
    }
    ScopedCurrentLocale(const ScopedCurrentLocale&) = delete;
    ScopedCurrentLocale& operator=(const ScopedCurrentLocale&) = delete;

private:
    icu::Locale _previous;
};

// "(null)" for no date.
inline std::string localText(NSDate* date, const char* pattern = "yyyy-MM-dd HH:mm") {
    if (!date)
        return "(null)";
    Ref<NSDateFormatter> formatter = make<NSDateFormatter>();
    formatter->setLocale(NSLocale::localeWithLocaleIdentifier(NS("en_US_POSIX")));
    formatter->setDateFormat(NSString::stringWithUTF8String(pattern));
    Ref<NSString> text = formatter->stringFromDate(date);
    return text ? text->UTF8String() : "(unrepresentable)";
}

}  // namespace vorn_test
