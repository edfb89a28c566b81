#pragma once
// Writes dates as text by a date-field pattern ("EEE, dd MMM yyyy HH:mm:ss 'GMT'") or by the
// locale's own date and time styles, in a locale, calendar and time zone, and reads such text
// back. Backed by ICU. A formatter may be shared between threads once set up: its operations
// work under the formatter's lock.
#include <memory>
#include <mutex>

#include <unicode/uversion.h>

#include "platform/Foundation/NSFormatter.h"

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

class NSArray;
class NSCalendar;
class NSDate;
class NSLocale;
class NSString;
class NSTimeZone;

enum NSDateFormatterStyle : NSUInteger {
    NSDateFormatterNoStyle = 0,
    NSDateFormatterShortStyle = 1,
    NSDateFormatterMediumStyle = 2,
    NSDateFormatterLongStyle = 3,
    NSDateFormatterFullStyle = 4,
};

class NSDateFormatter : public NSFormatter {
    VORN_DECLARE_CLASS(NSDateFormatter)
public:
    // The current locale, the default time zone, no styles and an empty pattern.
    NSDateFormatter();
    ~NSDateFormatter() override;

    Ref<NSLocale> locale();
    void setLocale(NSLocale* locale);
    void setTimeZone(NSTimeZone* zone);
    // A copy of the formatter's Gregorian calendar; setting one also takes its time zone.
    Ref<NSCalendar> calendar();
    void setCalendar(NSCalendar* calendar);
    // Setting a style makes the pattern the locale's for the two styles (empty when both are
    // none), and keeps it so when the locale changes; setting a pattern leaves the styles.
    NSDateFormatterStyle dateStyle();
    void setDateStyle(NSDateFormatterStyle style);
    NSDateFormatterStyle timeStyle();
    void setTimeStyle(NSDateFormatterStyle style);
    void setDateFormat(NSString* pattern);
    Ref<NSString> dateFormat();

    // The locale's names, Sunday or January first.
    Ref<NSArray> weekdaySymbols();
    Ref<NSArray> shortWeekdaySymbols();
    Ref<NSArray> monthSymbols();
    Ref<NSArray> shortMonthSymbols();

    // Null when the date lies outside what the calendar can represent.
    virtual Ref<NSString> stringFromDate(NSDate* date);
    // Null unless the whole text is a date in the pattern.
    virtual Ref<NSDate> dateFromString(NSString* string);

    // A date's text; null for any other value.
    Ref<NSString> stringForObjectValue(NSObject* object) override;
    bool getObjectValue_forString_errorDescription(id* object, NSString* string,
                                                   Ref<NSString>* errorDescription) override;
    id copy() override;

protected:
    // Copies the settings of another formatter into this new one.
    void copySettingsFrom(NSDateFormatter* other);
    // The date in the formatter's pattern and the date read from text in it, whatever a
    // subclass makes of stringFromDate and dateFromString.
    Ref<NSString> formattedString(NSDate* date);
    Ref<NSDate> parsedDate(NSString* string);
    // The date in the locale's pattern for these styles, as if they were set for this one call.
    Ref<NSString> formattedStringWithStyles(NSDate* date, NSDateFormatterStyle dateStyle, NSDateFormatterStyle timeStyle);

private:
    enum class SymbolKind { Weekdays, ShortWeekdays, Months, ShortMonths };

    // Built from the settings on first use after a change.
    icu::SimpleDateFormat* formatter();
    std::unique_ptr<icu::SimpleDateFormat> makeFormatter(NSString* pattern);
    static Ref<NSString> patternOfStyles(NSLocale* locale, NSDateFormatterStyle dateStyle, NSDateFormatterStyle timeStyle);
    static Ref<NSString> format(icu::SimpleDateFormat* formatter, NSDate* date);
    void applyStyles();
    Ref<NSArray> symbols(SymbolKind kind);

    std::mutex _lock;
    Ref<NSLocale> _locale;
    Ref<NSTimeZone> _timeZone;
    Ref<NSString> _pattern;
    NSDateFormatterStyle _dateStyle = NSDateFormatterNoStyle;
    NSDateFormatterStyle _timeStyle = NSDateFormatterNoStyle;
    bool _usesStyles = false;
    std::unique_ptr<icu::SimpleDateFormat> _formatter;
};
