/*
 * Turns typed text into a date: the text is lowercased and split into a date part and a time part,
 * the date part goes to the reader of formatted dates or to the reader of words, and the typed
 * time, or else a default one, is put on the day found. The shorter getDateValue calls fill in
 * defaults and end in the longest one. The locale and the name lists made from it change together
 * under one lock, which a parse holds while it reads. One shared parser follows the current
 * locale.
 */
#include "foundation/Formatters/TQRelativeDateParser.h"

#include "foundation/Base/KZError.h"
#include "foundation/Base/TQErrors.h"
#include "foundation/Formatters/TQRelativeDatePatterns.h"
#include "foundation/Formatters/TQRelativeDateWords.h"
#include "foundation/OpenStepExtensions/NSString+TQExtensions.h"
#include "foundation/OpenStepExtensions/NSString+TQReplacement.h"
#include "foundation/OpenStepExtensions/NSString+TQSimpleMatching.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSCharacterSet.h"
#include "platform/Foundation/NSDateFormatter.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSScanner.h"
#include "platform/Foundation/NSTimeZone.h"

VORN_DEFINE_CLASS(TQRelativeDateParser, TQObject)

using TQRelativeDatePatterns::group;
using TQRelativeDatePatterns::matches;

namespace {

// Leaves out the time fields, so that the default time can be set on a bare day.
constexpr NSCalendarUnit dayUnits = NSCalendarUnitEra | NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay;
constexpr NSCalendarUnit parsedMoment = dayUnits | NSCalendarUnitHour | NSCalendarUnitMinute | NSCalendarUnitSecond;

// Made anew at each call, so a parser that lives long still takes the local time zone of the
// moment.
Ref<NSCalendar> localGregorianCalendar() {
    Ref<NSCalendar> calendar = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
    calendar->setTimeZone(NSTimeZone::localTimeZone());
    return calendar;
}

// Lets the platform turn a pair of styles into a pattern for the locale. The pattern is read last,
// once the calendar, the locale and both styles are set.
Ref<NSString> formatOfStyles(NSLocale* locale, NSCalendar* calendar, NSDateFormatterStyle dateStyle,
                             NSDateFormatterStyle timeStyle) {
    Ref<NSDateFormatter> formatter = make<NSDateFormatter>();
    formatter->setCalendar(calendar);
    formatter->setLocale(locale);
    formatter->setDateStyle(dateStyle);
    formatter->setTimeStyle(timeStyle);
    return formatter->dateFormat();
}

// Takes the words from the first index up to, but not including, the second. Equal indexes give an
// empty string, which the caller treats as no date part.
Ref<NSString> joinedWords(NSArray* words, NSUInteger from, NSUInteger to) {
    return words->subarrayWithRange(NSMakeRange(from, to - from))->componentsJoinedByString(NS(" "));
}

// The time's pieces must name a moment of a day; 24 stands for the end of the day.
bool isTimeOfDay(NSInteger hour, NSInteger minute, NSInteger second) {
    // -1 passes for the minute and the second because it means that none was typed; the hour is
    // required.
    return hour >= 0 && hour <= 24 && minute >= -1 && minute <= 59 && second >= -1 && second <= 59;
}

}  // namespace

TQRelativeDateParser* TQRelativeDateParser::sharedParser() {
    // Made once, on first use, and never released: leakRef gives up the ownership, so the observer
    // registered below stays valid for as long as the program runs.
    static TQRelativeDateParser* const shared = [] {
        TQRelativeDateParser* parser = initWithLocale(NSLocale::currentLocale()).leakRef();
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            parser, &TQRelativeDateParser::currentLocaleDidChange, NSCurrentLocaleDidChangeNotification, nullptr);
        return parser;
    }();
    return shared;
}

// Goes through setLocale and its lock, so a parse running on another thread finishes with the old
// names before they are replaced.
void TQRelativeDateParser::currentLocaleDidChange(NSNotification*) {
    sharedParser()->setLocale(NSLocale::currentLocale());
}

Ref<TQRelativeDateParser> TQRelativeDateParser::initWithLocale(NSLocale* locale) {
    Ref<TQRelativeDateParser> parser = make<TQRelativeDateParser>();
    parser->setLocale(locale);
    return parser;
}

// Hands out a reference of its own, so the locale stays alive for the caller even if setLocale
// replaces it right after.
Ref<NSLocale> TQRelativeDateParser::locale() {
    std::lock_guard guard(_lock);
    return _locale;
}

void TQRelativeDateParser::setLocale(NSLocale* locale) {
    std::lock_guard guard(_lock);
    // Compares the pointers: an equal locale in another object still rebuilds the lists.
    if (locale == _locale.get())
        return;
    // Stored before the lists are built, because the helper that normalizes them reads _locale.
    _locale = locale;
    Ref<NSDateFormatter> formatter = make<NSDateFormatter>();
    formatter->setLocale(locale);
    // The order carries the meaning: Sunday and January stand at index 0, and the index lookups
    // return these positions.
    _weekdays = _arrayByNormalizingValuesInArray_options(formatter->weekdaySymbols(), TQRelativeDateNormalization);
    _shortdays =
        _arrayByNormalizingValuesInArray_options(formatter->shortWeekdaySymbols(), TQRelativeDateNormalization);
    // The same symbols normalized with other options, so that a second form of a short name is
    // recognized too.
    _alternateShortdays = _arrayByNormalizingValuesInArray_options(formatter->shortWeekdaySymbols(),
                                                                   TQRelativeDateAlternateNormalization);
    _months = _arrayByNormalizingValuesInArray_options(formatter->monthSymbols(), TQRelativeDateNormalization);
    _shortmonths = _arrayByNormalizingValuesInArray_options(formatter->shortMonthSymbols(), TQRelativeDateNormalization);
    _alternateShortmonths =
        _arrayByNormalizingValuesInArray_options(formatter->shortMonthSymbols(), TQRelativeDateAlternateNormalization);
}

// Uses the local Gregorian calendar, the start of the week for week words, and midnight where no
// time is typed.
bool TQRelativeDateParser::getDateValue_forString_error(Ref<NSDate>* date, NSString* string, Ref<NSError>* outError) {
    return getDateValue_forString_useEndOfDuration_defaultTimeDateComponents_calendar_error(date, string, false,
                                                                                          nullptr, nullptr, outError);
}

// Fills in the rest from the parser's locale: now as the starting date, three date patterns and
// one time pattern. The time pattern later decides whether "12" is noon and whether a last word of
// four digits can be a time.
bool TQRelativeDateParser::getDateValue_forString_useEndOfDuration_defaultTimeDateComponents_calendar_error(
    Ref<NSDate>* date, NSString* string, bool useEndOfDuration, NSDateComponents* defaultTime, NSCalendar* calendar,
    Ref<NSError>* outError) {
    Ref<NSCalendar> usedCalendar = calendar ? Ref<NSCalendar>(calendar) : localGregorianCalendar();
    Ref<NSLocale> parserLocale = locale();
    return getDateValue_forString_fromStartingDate_calendar_withShortDateFormat_withMediumDateFormat_withLongDateFormat_withTimeFormat_useEndOfDuration_defaultTimeDateComponents_error(
        date, string, NSDate::date(), usedCalendar,
        formatOfStyles(parserLocale, usedCalendar, NSDateFormatterShortStyle, NSDateFormatterNoStyle),
        formatOfStyles(parserLocale, usedCalendar, NSDateFormatterMediumStyle, NSDateFormatterNoStyle),
        formatOfStyles(parserLocale, usedCalendar, NSDateFormatterLongStyle, NSDateFormatterNoStyle),
        formatOfStyles(parserLocale, usedCalendar, NSDateFormatterNoStyle, NSDateFormatterShortStyle),
        useEndOfDuration, defaultTime, outError);
}

bool TQRelativeDateParser::
    getDateValue_forString_fromStartingDate_calendar_withShortDateFormat_withMediumDateFormat_withLongDateFormat_withTimeFormat_error(
        Ref<NSDate>* date, NSString* string, NSDate* startingDate, NSCalendar* calendar, NSString* shortFormat,
        NSString* mediumFormat, NSString* longFormat, NSString* timeFormat, Ref<NSError>* outError) {
    return getDateValue_forString_fromStartingDate_calendar_withShortDateFormat_withMediumDateFormat_withLongDateFormat_withTimeFormat_useEndOfDuration_defaultTimeDateComponents_error(
        date, string, startingDate, calendar, shortFormat, mediumFormat, longFormat, timeFormat, false, nullptr,
        outError);
}

// False comes solely from a second "@". A date part that cannot be understood still returns true,
// so a caller has to check the date for null as well. The date pointer itself may be null when
// only the verdict matters.
bool TQRelativeDateParser::
    getDateValue_forString_fromStartingDate_calendar_withShortDateFormat_withMediumDateFormat_withLongDateFormat_withTimeFormat_useEndOfDuration_defaultTimeDateComponents_error(
        Ref<NSDate>* date, NSString* string, NSDate* startingDate, NSCalendar* calendar, NSString* shortFormat,
        NSString* mediumFormat, NSString* longFormat, NSString* timeFormat, bool useEndOfDuration,
        NSDateComponents* defaultTime, Ref<NSError>* outError) {
    // Returns before *date is touched, so the caller's value stays as it was.
    if (NSString_TQSimpleMatching::isEmptyString(string))
        return true;
    // Held through the whole parse, so the names cannot change midway; the reader of words takes
    // it again on the same thread.
    std::lock_guard guard(_lock);
    Ref<NSCalendar> usedCalendar = calendar ? Ref<NSCalendar>(calendar) : localGregorianCalendar();
    // The spaces around " at " matter, so that "saturday" is left alone. "tomorrow at 5p" then
    // goes the same way as "tomorrow@5p".
    Ref<NSString> text = stringByCollapsingWhitespaceAndRemovingSurroundingWhitespace(string->lowercaseString())
                             ->stringByReplacingOccurrencesOfString_withString(NS(" at "), NS("@"));

    Ref<NSString> datePart;
    Ref<NSString> timePart;
    if (text->rangeOfString(NS("@")).location != NSNotFound) {
        Ref<NSArray> pieces = text->componentsSeparatedByString(NS("@"));
        if (pieces->count() > 2) {
            KZFillError(outError, TQErrorDomain, 0,
                        {{NSLocalizedDescriptionKey,
                          NS("accepted strings are of the form \"DATE @ TIME\", there was an extra \"@\" sign")}});
            return false;
        }
        if (!text->hasPrefix(NS("@")))
            datePart = cast<NSString>(pieces->objectAtIndex(0));
        timePart = cast<NSString>(pieces->objectAtIndex(1));
    } else {
        Ref<NSArray> words = text->componentsSeparatedByString(NS(" "));
        NSUInteger count = words->count();
        auto* lastWord = cast<NSString>(words->lastObject());
        NSUInteger timeStart = NSNotFound;
        // Without an "@" a time is looked for only at the end: first in the last word, as in
        // "tomorrow 5p", then in the last two, as in "tomorrow 5 pm".
        if (_stringMatchesTime_optionalSecondString_withTimeFormat(lastWord, nullptr, timeFormat)) {
            timeStart = count - 1;
        } else if (count >= 2 && _stringMatchesTime_optionalSecondString_withTimeFormat(
                                     cast<NSString>(words->objectAtIndex(count - 2)), lastWord, timeFormat)) {
            timeStart = count - 2;
        } else if (_stringIsNumber(lastWord) && timeFormat &&
                   (timeFormat->isEqualToString(NS("HHmm")) || timeFormat->isEqualToString(NS("kkmm")))) {
            // Where the time format is four bare digits, a last word such as "1730" is a time.
            // "1999" is not, as 99 is no minute, and it stays in the date part.
            NSInteger value = lastWord->intValue();
            if (lastWord->length() == 4 && value <= 2499 && value % 100 <= 59)
                timeStart = count - 1;
        }
        if (timeStart == NSNotFound) {
            datePart = text;
        } else if (timeStart == 0 && count == 1) {
            timePart = text;
        } else {
            // For "5 pm" the split is at 0 and the date part comes out empty, so the day will be
            // that of the starting date.
            timePart = joinedWords(words, timeStart, count);
            datePart = joinedWords(words, 0, timeStart);
        }
    }

    bool timeSpecific = false;
    Ref<NSDate> result;
    if (!NSString_TQSimpleMatching::isEmptyString(datePart)) {
        // Six to eight digits run together, year first: "20100310" splits into 2010, 03 and 10,
        // and "100310" into 10, 03 and 10. The pieces are handed on joined by dashes.
        TQRegularExpression* compactDigits = TQ_RELATIVE_DATE_PATTERN("^(\\d\\d\\d?\\d?)(\\d\\d)(\\d\\d)$");
        TQRegularExpression* spacedNumbers =
            TQ_RELATIVE_DATE_PATTERN("^(\\d\\d?\\d?\\d?)\\s(\\d\\d?\\d?\\d?)\\s?(\\d?\\d?\\d?\\d?)$");
        // Anchored at the start only: two words joined by a dot, slash or dash are enough to pass
        // over the reader of words, whatever follows them.
        TQRegularExpression* separatedWords = TQ_RELATIVE_DATE_PATTERN("^\\w+([\\./-])\\w+");
        if (Ref<TQRegularExpressionMatch> compact = compactDigits->matchInString(datePart)) {
            Ref<NSString> yearMonthDay =
                NSString::stringWithFormat(NS("%@-%@-%@"), compact->subexpressionAtIndex(0),
                                           compact->subexpressionAtIndex(1), compact->subexpressionAtIndex(2));
            result = _parseFormattedDate_withDate_withShortDateFormat_withMediumDateFormat_withLongDateFormat_withseparator_calendar(
                yearMonthDay, startingDate, shortFormat, mediumFormat, longFormat, NS("-"), usedCalendar);
        } else if (matches(spacedNumbers, datePart) || matches(separatedWords, datePart)) {
            // Numbers set apart by spaces have no such mark, and the space is then the separator.
            Ref<NSString> separator = group(separatedWords, datePart, 1);
            result = _parseFormattedDate_withDate_withShortDateFormat_withMediumDateFormat_withLongDateFormat_withseparator_calendar(
                datePart, startingDate, shortFormat, mediumFormat, longFormat, separator ? separator : Ref<NSString>(NS(" ")),
                usedCalendar);
        } else {
            // The only branch that can set timeSpecific, for words that bring a time of their own.
            result = _parseDateNaturalLangauge_withDate_timeSpecific_useEndOfDuration_calendar_error(
                datePart, startingDate, &timeSpecific, useEndOfDuration, usedCalendar, outError);
        }
    } else {
        // Only a time was typed, so the starting date supplies the day: "5p" means 17:00 on that
        // day.
        result = startingDate;
    }
    // Stored already here because some of the returns below leave it as the answer; a typed or
    // default time replaces it.
    if (date)
        *date = result;

    if (timePart) {
        // A typed time wins over the default time and over any time of day the date part ended
        // with.
        Ref<NSDateComponents> time = _parseTime_withDate_withTimeFormat_calendar(timePart, result, timeFormat, usedCalendar);
        if (date)
            *date = usedCalendar->dateFromComponents(time);
        return true;
    }
    // The result stands when the whole text matches the hours pattern or a word brought its own
    // time, since the default would overwrite that time.
    if (matches(TQRelativeDateWordTables().hoursPattern, text) || !result || timeSpecific)
        return true;
    Ref<NSDateComponents> day = usedCalendar->components_fromDate(dayUnits, result);
    if (!day) {
        if (date)
            *date = nullptr;
        return true;
    }
    // An undefined field holds a huge marker and not zero. A default of 17 hours and 0 minutes
    // without a second therefore gives 17:00:00.
    auto timeField = [](NSInteger value) { return value == NSDateComponentUndefined ? 0 : value; };
    day->setHour(defaultTime ? timeField(defaultTime->hour()) : 0);
    day->setMinute(defaultTime ? timeField(defaultTime->minute()) : 0);
    day->setSecond(defaultTime ? timeField(defaultTime->second()) : 0);
    if (date)
        *date = usedCalendar->dateFromComponents(day);
    return true;
}

// The pattern asks for no digit, so an empty string counts as a number, and null is treated as
// one; the caller that wants four digits checks the length itself.
bool TQRelativeDateParser::_stringIsNumber(NSString* string) {
    return matches(TQ_RELATIVE_DATE_PATTERN("^(\\d*)$"), string ? string : NS(""));
}

// Judges the shape only; the ranges are checked when the time is parsed. second is the word after
// first, or null when first stands alone.
bool TQRelativeDateParser::_stringMatchesTime_optionalSecondString_withTimeFormat(NSString* first, NSString* second,
                                                                                   NSString* timeFormat) {
    if (!first)
        return false;
    if (second) {
        // Compared in lower case, which the caller has seen to. After a bare number "a", "p", "am"
        // or "pm" is enough, as in "5 pm"; a first word such as "5:30" goes on to the patterns
        // below.
        if (!(second->hasPrefix(NS("a")) || second->hasPrefix(NS("p"))) || second->length() > 2)
            return false;
        if (_stringIsNumber(first))
            return true;
    }
    // "5.30" could be a date as well, so it is a time only where the time format itself puts a dot
    // between hour and minute.
    if (matches(TQ_RELATIVE_DATE_PATTERN("^(\\d\\d?)\\.(\\d\\d?)\\.?(\\d?\\d?)$"), first) &&
        matches(TQ_RELATIVE_DATE_PATTERN("[HhkK]'?\\.'?[m]"), timeFormat))
        return true;
    if (matches(TQ_RELATIVE_DATE_PATTERN("^(\\d\\d?):(\\d?\\d?):?(\\d?\\d?)"), first))
        return true;
    // The digit before the letter is required, or a word such as "sep" would pass for a time.
    return matches(TQ_RELATIVE_DATE_PATTERN("\\d[apAP][mM]?$"), first);
}

// Returns the components of the date with its time of day replaced, so the caller can build the
// moment from them directly. Null comes back when there is no number or the time is out of range.
Ref<NSDateComponents> TQRelativeDateParser::_parseTime_withDate_withTimeFormat_calendar(NSString* time, NSDate* date,
                                                                                       NSString* timeFormat,
                                                                                       NSCalendar* calendar) {
    if (!time || !date)
        return nullptr;
    Ref<NSScanner> scanner =
        NSScanner::localizedScannerWithString(stringByCollapsingWhitespaceAndRemovingSurroundingWhitespace(time));
    scanner->setCaseSensitive(false);
    Ref<NSString> numeric;
    if (!scanner->scanUpToCharactersFromSet_intoString(NSCharacterSet::letterCharacterSet(), &numeric))
        numeric = nullptr;

    // The first "a" or "p" after the numbers decides; other letters are passed over.
    bool afternoon = false;
    while (!scanner->isAtEnd()) {
        if (scanner->scanString_intoString(NS("p"), nullptr)) {
            afternoon = true;
            break;
        }
        if (scanner->scanString_intoString(NS("a"), nullptr))
            break;
        scanner->setScanLocation(scanner->scanLocation() + 1);
    }

    NSInteger hour = -1, minute = -1, second = -1;
    Ref<NSArray> pieces;
    if (!NSString_TQSimpleMatching::isEmptyString(numeric)) {
        // The mark right after the first digits splits all the rest: "5:30:15" gives 5, 30 and 15.
        Ref<NSString> separator = group(TQ_RELATIVE_DATE_PATTERN("^\\d\\d?\\d?\\d?([:.])?"), numeric, 1);
        Ref<NSString> collapsed = stringByCollapsingWhitespaceAndRemovingSurroundingWhitespace(numeric);
        // Without a separator the numbers are one piece ("1730").
        pieces = separator ? collapsed->componentsSeparatedByString(separator) : NSArray::arrayWithObject(collapsed);
        hour = cast<NSString>(pieces->objectAtIndex(0))->intValue();
        if (pieces->count() > 1)
            minute = cast<NSString>(pieces->objectAtIndex(1))->intValue();
        if (pieces->count() > 2)
            second = cast<NSString>(pieces->objectAtIndex(2))->intValue();
    }
    if (hour < 0)
        return nullptr;

    // H and k are the pattern letters of a 24-hour clock.
    bool twentyFourHours = timeFormat && (timeFormat->hasPrefix(NS("H")) || timeFormat->hasPrefix(NS("k")));
    // Turns "5p" into 17 and leaves "12p" at 12, which is noon.
    if (afternoon && hour <= 11) {
        hour += 12;
    } else if (pieces->count() == 1 && cast<NSString>(pieces->objectAtIndex(0))->length() == 4 && hour <= 2500) {
        // Four digits in one piece: 1730 gives 1730 % 100 = 30 minutes and 1730 / 100 = 17 hours.
        // The length is taken from the text, so "0530" counts as well.
        minute = hour % 100;
        hour /= 100;
    } else if (!twentyFourHours && !afternoon && hour == 12) {
        // On a 12-hour clock a 12 without "p" is midnight, so "12:30" becomes 0:30; on a 24-hour
        // clock it stays noon.
        hour = 0;
    }
    // The k pattern counts hours from 1 to 24, so its 24 is hour 0 of the same day.
    if (timeFormat && timeFormat->hasPrefix(NS("k")) && hour == 24)
        hour = 0;
    // Stops what the shapes let through, such as "5:75" or the hour 25 that comes from 2500.
    if (!isTimeOfDay(hour, minute, second))
        return nullptr;

    Ref<NSDateComponents> components = calendar->components_fromDate(parsedMoment, date);
    if (!components)
        return nullptr;
    // Pieces that were not typed become zero; left alone they would keep the minutes and seconds
    // of the date passed in.
    components->setSecond(second < 0 ? 0 : second);
    components->setMinute(minute < 0 ? 0 : minute);
    components->setHour(hour);
    return components;
}

// Returns 0 for January up to 11 for December, or -1. The comparison is exact, so the string has
// to be in the normalized form of the lists.
NSInteger TQRelativeDateParser::_monthIndexForString(NSString* string) {
    std::lock_guard guard(_lock);
    for (NSInteger index = 11; index >= 0; --index)
        for (NSArray* names : {_shortmonths.get(), _alternateShortmonths.get(), _months.get()})
            if (static_cast<NSUInteger>(index) < names->count() &&
                cast<NSString>(names->objectAtIndex(index))->isEqualToString(string))
                return index;
    return -1;
}

// Returns 0 for Sunday up to 6 for Saturday, or -1. English names are looked up beside the
// locale's, because the reader of words scans English short names too.
NSInteger TQRelativeDateParser::_weekdayIndexForString(NSString* string) {
    if (!string)
        return -1;
    std::lock_guard guard(_lock);
    Ref<NSString> lower = string->lowercaseString();
    const TQRelativeDateWords& words = TQRelativeDateWordTables();
    // Runs from Saturday down, so where two days share a short form the later one is found.
    for (NSInteger index = 6; index >= 0; --index)
        for (NSArray* names : {_alternateShortdays.get(), _shortdays.get(), _weekdays.get(), words.englishShortdays.get(),
                               words.englishWeekdays.get()})
            if (static_cast<NSUInteger>(index) < names->count() &&
                cast<NSString>(names->objectAtIndex(index))->isEqualToString(lower))
                return index;
    return -1;
}

Ref<NSString> TQRelativeDateParser::stringForDate_withDateFormat_withTimeFormat(NSDate* date, NSString* dateFormat,
                                                                               NSString* timeFormat) {
    return stringForDate_withDateFormat_withTimeFormat_calendar(date, dateFormat, timeFormat, nullptr);
}

Ref<NSString> TQRelativeDateParser::stringForDate_withDateFormat_withTimeFormat_calendar(NSDate* date,
                                                                                        NSString* dateFormat,
                                                                                        NSString* timeFormat,
                                                                                        NSCalendar* calendar) {
    // A formatter of its own for each call, so the lock is needed only for the moment in which
    // locale() reads the locale.
    Ref<NSDateFormatter> formatter = make<NSDateFormatter>();
    formatter->setCalendar(calendar ? Ref<NSCalendar>(calendar) : localGregorianCalendar());
    formatter->setLocale(locale());
    // One pattern for both parts with a space between them; an empty time pattern leaves that
    // space at the end of the text.
    formatter->setDateFormat(NSString::stringWithFormat(NS("%@ %@"), dateFormat, timeFormat));
    return formatter->stringFromDate(date);
}

// Values are carried over as they are. Keys that become equal once normalized end up as one entry,
// and the value set last remains.
Ref<NSDictionary> TQRelativeDateParser::_dictionaryByNormalizingKeysInDictionary_options_locale(NSDictionary* dictionary,
                                                                                              uint32_t options,
                                                                                              NSLocale* locale) {
    Ref<NSMutableDictionary> normalized = NSMutableDictionary::dictionary();
    Ref<NSArray> keys = dictionary->allKeys();
    for (NSUInteger i = 0; i < keys->count(); ++i) {
        auto* key = cast<NSString>(keys->objectAtIndex(i));
        normalized->setObject_forKey(dictionary->objectForKey(key), stringByNormalizingWithOptions_locale(key, options, locale));
    }
    return NSDictionary::dictionaryWithDictionary(normalized);
}

// Keeps the order and the count, because the position of a name is its month or weekday number.
Ref<NSArray> TQRelativeDateParser::_arrayByNormalizingValuesInArray_options_locale(NSArray* array, uint32_t options,
                                                                                  NSLocale* locale) {
    Ref<NSMutableArray> normalized = NSMutableArray::array();
    for (NSUInteger i = 0; i < array->count(); ++i)
        normalized->addObject(stringByNormalizingWithOptions_locale(cast<NSString>(array->objectAtIndex(i)), options, locale));
    return NSArray::arrayWithArray(normalized);
}

// Reads _locale without locking, so it is meant for callers that hold the lock and have stored the
// locale first, as setLocale does.
Ref<NSArray> TQRelativeDateParser::_arrayByNormalizingValuesInArray_options(NSArray* array, uint32_t options) {
    return _arrayByNormalizingValuesInArray_options_locale(array, options, _locale);
}
