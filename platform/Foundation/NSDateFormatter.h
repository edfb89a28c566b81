#pragma once
// Writes dates as text by a date-field pattern ("EEE, dd MMM yyyy HH:mm:ss 'GMT'") in a locale
// and time zone. Backed by ICU. A formatter may be shared between threads once set up: the
// setters and stringFromDate work under the formatter's lock.
#include <memory>
#include <mutex>

#include <unicode/uversion.h>

#include "platform/Foundation/NSObject.h"

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

class NSDate;
class NSLocale;
class NSString;
class NSTimeZone;

class NSDateFormatter : public NSObject {
    VORN_DECLARE_CLASS(NSDateFormatter)
public:
    // The current locale, the default time zone and an empty pattern.
    NSDateFormatter();
    ~NSDateFormatter() override;

    void setLocale(NSLocale* locale);
    void setTimeZone(NSTimeZone* zone);
    void setDateFormat(NSString* pattern);
    Ref<NSString> dateFormat();

    // Null when the date lies outside what the calendar can represent.
    Ref<NSString> stringFromDate(NSDate* date);

private:
    // Builds the formatter from the settings on first use after a change.
    icu::SimpleDateFormat* formatter();

    std::mutex _lock;
    Ref<NSLocale> _locale;
    Ref<NSTimeZone> _timeZone;
    Ref<NSString> _pattern;
    std::unique_ptr<icu::SimpleDateFormat> _formatter;
};
