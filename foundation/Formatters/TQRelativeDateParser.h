#pragma once
// Reads what a person types into a date field: a date in the locale's numeric form ("12/25",
// "25.12.2010"), with a month name ("dec-25"), in compact digits ("20101225") or in words
// ("tomorrow", "next monday", "3 days", "noon"), optionally followed by a time ("5pm", "17:30")
// after "@" or " at ", or as the last one or two words. Words are read relative to a starting
// date. Text that cannot be read gives no date rather than a guess.
//
// A parser may be used from any thread: a reading works under the parser's lock, so the shared
// parser can follow a change of the current locale while another thread reads.
#include <array>
#include <mutex>

#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSLocale.h"

class NSDictionary;
class NSError;
class NSNotification;

// Modifier values of the word tables.
enum TQRelativeDateModifier : NSInteger {
    TQRelativeDateModifierNone = 0,
    TQRelativeDateModifierNext = -1,
    TQRelativeDateModifierLast = 1,
    TQRelativeDateModifierThis = 2,
};

// Unit codes of the word tables.
enum TQRelativeDateUnit : NSInteger {
    TQRelativeDateUnitHours = 0,
    TQRelativeDateUnitDays = 1,
    TQRelativeDateUnitWeeks = 2,
    TQRelativeDateUnitMonths = 3,
    TQRelativeDateUnitYears = 4,
};

class TQRelativeDateParser : public TQObject {
    VORN_DECLARE_CLASS(TQRelativeDateParser)
public:
    // Positions (counted from 1) of day, month and year among the pieces of a formatted date.
    struct DateElementOrder {
        NSInteger day;
        NSInteger month;
        NSInteger year;
        Ref<NSString> separator;
    };
    // A day, month and year read from pieces; -1 where there is none.
    struct DateSet {
        NSInteger day;
        NSInteger month;
        NSInteger year;
    };

    TQRelativeDateParser() = default;

    // Made on first use with the current locale; follows NSCurrentLocaleDidChangeNotification.
    static TQRelativeDateParser* sharedParser();
    static void currentLocaleDidChange(NSNotification* notification);
    static Ref<TQRelativeDateParser> initWithLocale(NSLocale* locale);

    Ref<NSLocale> locale();
    // A different locale refills the month and weekday names.
    void setLocale(NSLocale* locale);

    // Each answers false only for a text with more than one "@", with an error of TQErrorDomain
    // code 0. A null or empty text leaves *date untouched; a text that cannot be read stores
    // null. The shorter forms take the locale's formats, the current date, no default time and
    // a Gregorian calendar in the local time zone where they lack them.
    [[nodiscard]] bool getDateValue_forString_error(Ref<NSDate>* date, NSString* string, Ref<NSError>* outError);
    [[nodiscard]] bool getDateValue_forString_useEndOfDuration_defaultTimeDateComponents_calendar_error(
        Ref<NSDate>* date, NSString* string, bool useEndOfDuration, NSDateComponents* defaultTime,
        NSCalendar* calendar, Ref<NSError>* outError);
    [[nodiscard]] bool
    getDateValue_forString_fromStartingDate_calendar_withShortDateFormat_withMediumDateFormat_withLongDateFormat_withTimeFormat_error(
        Ref<NSDate>* date, NSString* string, NSDate* startingDate, NSCalendar* calendar, NSString* shortFormat,
        NSString* mediumFormat, NSString* longFormat, NSString* timeFormat, Ref<NSError>* outError);
    [[nodiscard]] bool
    getDateValue_forString_fromStartingDate_calendar_withShortDateFormat_withMediumDateFormat_withLongDateFormat_withTimeFormat_useEndOfDuration_defaultTimeDateComponents_error(
        Ref<NSDate>* date, NSString* string, NSDate* startingDate, NSCalendar* calendar, NSString* shortFormat,
        NSString* mediumFormat, NSString* longFormat, NSString* timeFormat, bool useEndOfDuration,
        NSDateComponents* defaultTime, Ref<NSError>* outError);

    // The date in the date format, a space and the time format.
    Ref<NSString> stringForDate_withDateFormat_withTimeFormat(NSDate* date, NSString* dateFormat, NSString* timeFormat);
    Ref<NSString> stringForDate_withDateFormat_withTimeFormat_calendar(NSDate* date, NSString* dateFormat,
                                                                       NSString* timeFormat, NSCalendar* calendar);

    // The pieces of a reading, open to tests.
    static bool _stringIsNumber(NSString* string);
    static bool _stringMatchesTime_optionalSecondString_withTimeFormat(NSString* first, NSString* second,
                                                                       NSString* timeFormat);
    static Ref<NSDateComponents> _parseTime_withDate_withTimeFormat_calendar(NSString* time, NSDate* date,
                                                                            NSString* timeFormat, NSCalendar* calendar);
    NSInteger _monthIndexForString(NSString* string);
    NSInteger _weekdayIndexForString(NSString* string);
    Ref<NSDate> _parseFormattedDate_withDate_withShortDateFormat_withMediumDateFormat_withLongDateFormat_withseparator_calendar(
        NSString* datePart, NSDate* startingDate, NSString* shortFormat, NSString* mediumFormat, NSString* longFormat,
        NSString* separator, NSCalendar* calendar);
    static DateElementOrder _dateElementOrderFromFormat(NSString* format);
    DateSet _dateSetFromArray_withPositions(NSArray* pieces, const DateElementOrder& positions);
    Ref<NSDate> _parseDateNaturalLangauge_withDate_timeSpecific_useEndOfDuration_calendar_error(
        NSString* datePart, NSDate* startingDate, bool* timeSpecific, bool useEndOfDuration, NSCalendar* calendar,
        Ref<NSError>* outError);
    // False, changing nothing, when the field would leave the range of 32-bit components.
    [[nodiscard]] static bool _addToComponents_codeString_codeInt_withMultiplier(NSDateComponents* components,
                                                                                NSInteger unit, NSInteger amount,
                                                                                NSInteger multiplier);
    static Ref<NSDate> _modifyDate_withWeekday_withModifier_calendar(NSDate* date, NSInteger weekday,
                                                                    NSInteger modifier, NSCalendar* calendar);
    static NSInteger _determineYearForMonth_withModifier_fromCurrentMonth_fromGivenYear(NSInteger month,
                                                                                       NSInteger modifier,
                                                                                       NSInteger currentMonth,
                                                                                       NSInteger year);
    static NSInteger _multiplierForModifer(NSInteger modifier) { return modifier == TQRelativeDateModifierLast ? -1 : 1; }

    static Ref<NSDictionary> _dictionaryByNormalizingKeysInDictionary_options_locale(NSDictionary* dictionary,
                                                                                   uint32_t options, NSLocale* locale);
    static Ref<NSArray> _arrayByNormalizingValuesInArray_options_locale(NSArray* array, uint32_t options,
                                                                       NSLocale* locale);
    Ref<NSArray> _arrayByNormalizingValuesInArray_options(NSArray* array, uint32_t options);

private:
    std::recursive_mutex _lock;
    Ref<NSLocale> _locale;
    Ref<NSArray> _weekdays;
    Ref<NSArray> _shortdays;
    Ref<NSArray> _alternateShortdays;
    Ref<NSArray> _months;
    Ref<NSArray> _shortmonths;
    Ref<NSArray> _alternateShortmonths;
};

// The options of the parser's comparisons: lower case without combining marks, and for the
// alternate name lists also without punctuation.
inline constexpr uint32_t TQRelativeDateNormalization = 5;
inline constexpr uint32_t TQRelativeDateAlternateNormalization = 13;
