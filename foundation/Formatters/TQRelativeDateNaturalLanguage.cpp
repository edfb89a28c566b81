// The relative date parser's reading of dates in words: relative words ("tomorrow", "next
// month"), week words, modifiers ("next", "+"), month and weekday names, numbers with a unit
// ("3 days") and plain numbers taken as a day or a year.
#include "foundation/Formatters/TQRelativeDateParser.h"
#include "foundation/Formatters/TQRelativeDateWords.h"
#include "foundation/OpenStepExtensions/NSString+TQExtensions.h"
#include "foundation/OpenStepExtensions/NSString+TQReplacement.h"
#include "platform/Foundation/NSCharacterSet.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSScanner.h"

namespace {

constexpr NSCalendarUnit spokenMoment = NSCalendarUnitEra | NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay |
                                  NSCalendarUnitHour | NSCalendarUnitMinute | NSCalendarUnitSecond;

void skipWhitespace(NSScanner* scanner) {
    NSString* string = scanner->string();
    NSCharacterSet* whitespace = NSCharacterSet::whitespaceAndNewlineCharacterSet();
    NSUInteger location = scanner->scanLocation();
    while (location < string->length() && whitespace->characterIsMember(string->characterAtIndex(location)))
        ++location;
    scanner->setScanLocation(location);
}

// Looks for lower case only, which suits text that was lowercased before. The end of the text, a
// digit or punctuation ends a word, so "dec5" still yields "dec".
bool followedByLowercaseLetter(NSScanner* scanner) {
    NSString* string = scanner->string();
    NSUInteger location = scanner->scanLocation();
    return location < string->length() &&
           NSCharacterSet::lowercaseLetterCharacterSet()->characterIsMember(string->characterAtIndex(location));
}

// A word taken only where it ends a word of the text ("tom" is not read from "tomato").
bool scanWholeWord(NSScanner* scanner, NSString* word, Ref<NSString>* matched) {
    NSUInteger before = scanner->scanLocation();
    if (!scanner->scanString_intoString(word, matched))
        return false;
    if (!followedByLowercaseLetter(scanner))
        return true;
    // Gives the location back, but matched still holds the refused word; the month loop therefore
    // sets it to null itself.
    scanner->setScanLocation(before);
    return false;
}

// Looks at the exact location, so whitespace has to be skipped first. A sign does not count, which
// leaves the "-" of "-3" to the modifiers.
bool startsWithDigit(NSScanner* scanner) {
    NSString* string = scanner->string();
    NSUInteger location = scanner->scanLocation();
    return location < string->length() && string->characterAtIndex(location) >= u'0' &&
           string->characterAtIndex(location) <= u'9';
}

void clearTimeOfDay(NSDateComponents* components) {
    components->setHour(0);
    components->setMinute(0);
    components->setSecond(0);
}

}  // namespace

// Reads the text in passes. A pass tries words first, settles the number the previous pass left in
// pending, then reads names and at last the next number, so a number is judged by what follows it.
// Relative words change components directly, weekdays move working, and amounts with a unit gather
// in offset, which is added at the very end. For "3 days" the first pass stores 3; the second
// finds the unit and sets the day of offset to 3. Null means the text could not be read; no error
// is filled in.
Ref<NSDate> TQRelativeDateParser::_parseDateNaturalLangauge_withDate_timeSpecific_useEndOfDuration_calendar_error(
    NSString* datePart, NSDate* startingDate, bool* timeSpecific, bool useEndOfDuration, NSCalendar* calendar,
    Ref<NSError>* outError) {
    // Week words call this method again and the index lookups lock too, on the same thread, so
    // _lock has to be recursive.
    std::lock_guard guard(_lock);
    bool unusedTimeSpecific = false;
    if (!timeSpecific)
        timeSpecific = &unusedTimeSpecific;
    if (!datePart || !startingDate || !calendar || _weekdays->count() == 0)
        return nullptr;
    const TQRelativeDateWords& words = TQRelativeDateWordTables();
    // The name lists went through the same normalization in setLocale; without it a typed name and
    // its entry could differ in form and not match.
    Ref<NSScanner> scanner = NSScanner::localizedScannerWithString(stringByCollapsingWhitespaceAndRemovingSurroundingWhitespace(
        stringByNormalizingWithOptions_locale(datePart, TQRelativeDateNormalization, _locale)));
    scanner->setCaseSensitive(false);

    Ref<NSDate> working = startingDate;
    Ref<NSDateComponents> components = calendar->components_fromDate(spokenMoment, working);
    if (!components)
        return nullptr;
    // Kept apart from components so that amounts count from the finished date, after a typed day,
    // month or year has been put in.
    Ref<NSDateComponents> offset = make<NSDateComponents>();
    // -1 means not given. month is an index from 0, unlike the months of NSDateComponents; pending
    // holds a number whose meaning the next pass decides.
    NSInteger pending = -1, month = -1, day = -1, year = -1;
    NSInteger modifier = TQRelativeDateModifierNone, multiplier = 1;
    bool dayGiven = false, modifierSeen = false, apostropheSeen = false, numberPending = false;

    // Goes through the table once without stopping, so the last modifier matched counts. It stays
    // in force across passes until another replaces it or a weekday uses it up.
    auto scanModifiers = [&] {
        for (const auto& entry : words.modifierWords)
            if (scanner->scanString_intoString(entry.word, nullptr)) {
                modifier = entry.value;
                multiplier = _multiplierForModifer(modifier);
                modifierSeen = true;
            }
    };

    if (scanner->isAtEnd())
        day = 1;
    // A number at the very end needs one more pass: in "march 5" the first pass takes the month
    // and reads 5, the text is used up, and numberPending brings the second pass that makes 5 the
    // day.
    while (!scanner->isAtEnd() || numberPending) {
        bool progress = false;
        skipWhitespace(scanner);
        if (scanner->isAtEnd()) {
            apostropheSeen = false;
        } else {
            for (const auto& entry : words.relativeWords) {
                if (!scanWholeWord(scanner, entry.word, nullptr))
                    continue;
                const TQRelativeDateWordRow& row = entry.value;
                // A row that does not keep the day leaves this false, and the result falls on the
                // first of the month unless a later word names a day.
                dayGiven = row.keepsDay;
                *timeSpecific = row.timeSpecific;
                if (!row.timeSpecific)
                    clearTimeOfDay(components);
                if (!row.keepsMonth)
                    components->setMonth(1);
                // Added to components itself, so a field may pass its range: March 32 stands until
                // the calendar turns it into April 1. Hours set timeSpecific, or the caller would
                // replace the computed time by the default one.
                if (row.amount != 0) {
                    if (row.unit == TQRelativeDateUnitHours)
                        *timeSpecific = true;
                    if (!_addToComponents_codeString_codeInt_withMultiplier(components, row.unit, row.amount,
                                                                            _multiplierForModifer(row.modifier)))
                        return nullptr;
                }
            }

            // A week word is rewritten as a sign and a weekday and read by a nested call. With
            // English names and the end of the week wanted, "next week" becomes "+ saturday",
            // which from Wednesday, March 10, 2010 gives March 20; with the start wanted it
            // becomes "+ sunday", March 14.
            for (const auto& entry : words.weekWords) {
                if (!scanner->scanString_intoString(entry.word, nullptr))
                    continue;
                if (!*timeSpecific)
                    clearTimeOfDay(components);
                // Weekday symbols begin with Sunday whatever the locale, so a week here runs from
                // Sunday to Saturday even where the calendar starts it on another day.
                NSObject* weekday = useEndOfDuration ? _weekdays->lastObject() : _weekdays->objectAtIndex(0);
                Ref<NSDictionary> templates = NSDictionary::dictionaryWithPairs({
                    {NS("START_END_OF_NEXT_WEEK"), NSString::stringWithFormat(NS("+ %@"), weekday)},
                    {NS("START_END_OF_LAST_WEEK"), NSString::stringWithFormat(NS("- %@"), weekday)},
                    {NS("START_END_OF_THIS_WEEK"), NSString::stringWithFormat(NS("~ %@"), weekday)},
                });
                dayGiven = true;
                working = _parseDateNaturalLangauge_withDate_timeSpecific_useEndOfDuration_calendar_error(
                    stringByReplacingKeysInDictionary_startingDelimiter_endingDelimiter_removeUndefinedKeys(
                        entry.value, templates, NS("$("), NS(")"), true),
                    working, timeSpecific, useEndOfDuration, calendar, outError);
                components = working ? calendar->components_fromDate(spokenMoment, working) : nullptr;
                if (!components)
                    return nullptr;
            }

            scanModifiers();
            progress = false;

            if (month == -1) {
                for (NSArray* names : {_months.get(), _shortmonths.get(), _alternateShortmonths.get()}) {
                    Ref<NSString> matched;
                    for (NSUInteger i = 0; i < names->count() && !matched; ++i)
                        if (!scanWholeWord(scanner, cast<NSString>(names->objectAtIndex(i)), &matched))
                            matched = nullptr;
                    if (matched) {
                        month = _monthIndexForString(matched);
                        progress = true;
                        break;
                    }
                }
            }
            apostropheSeen = scanner->scanString_intoString(NS("'"), nullptr);
            if (apostropheSeen)
                progress = true;
            skipWhitespace(scanner);
        }

        if (pending != -1) {
            bool unitFound = false;
            for (const auto& entry : words.unitWords) {
                if (scanner->isAtEnd())
                    break;
                if (!scanner->scanString_intoString(entry.word, nullptr))
                    continue;
                // A zero adds nothing but still uses up its unit. A sum out of range ends the
                // parse with null.
                if (pending != 0 &&
                    !_addToComponents_codeString_codeInt_withMultiplier(offset, entry.value, pending, multiplier))
                    return nullptr;
                pending = -1;
                numberPending = false;
                progress = dayGiven = unitFound = true;
                modifierSeen = false;
                break;
            }
            if (!unitFound) {
                if (apostropheSeen) {
                    year = pending;
                } else {
                    if (modifierSeen) {
                        if (day == -1 && pending <= 30)
                            day = pending;
                        else
                            year = pending;
                        dayGiven = true;
                    } else if (pending <= 31 && day == -1) {
                        day = pending;
                        dayGiven = true;
                    } else {
                        // 95 gives 1995, 10 gives 2010, and 100 or more stays as typed. In "march
                        // 5 10" the 5 has taken the day, so the 10 lands here.
                        year = pending >= 90 && pending <= 99 ? pending + 1900 : pending < 90 ? pending + 2000 : pending;
                    }
                    modifierSeen = false;
                }
                pending = -1;
                numberPending = false;
            }
        }

        NSInteger weekday = -1;
        // Does not ask for the end of a word, so the order of the calls below matters: with "fri"
        // tried before "friday", the letters "day" would be left behind.
        auto scanNames = [&](NSArray* names, bool monthNames) {
            for (NSUInteger i = 0; i < names->count(); ++i) {
                Ref<NSString> matched;
                if (!scanner->scanString_intoString(cast<NSString>(names->objectAtIndex(i)), &matched))
                    continue;
                progress = true;
                if (monthNames) {
                    month = _monthIndexForString(matched);
                } else {
                    weekday = _weekdayIndexForString(matched);
                    dayGiven = true;
                }
            }
            skipWhitespace(scanner);
        };
        scanNames(_weekdays, false);
        if (weekday == -1)
            scanNames(_shortdays, false);
        scanNames(_alternateShortdays, false);
        if (month == -1)
            scanNames(_shortmonths, true);
        if (month == -1)
            scanNames(_alternateShortmonths, true);
        if (weekday == -1)
            scanNames(words.englishShortdays, false);
        // The weekday moves the date at once and spends the modifier; kept on, the "next" of "next
        // friday" could also change the year chosen for a month.
        if (weekday != -1) {
            working = _modifyDate_withWeekday_withModifier_calendar(working, weekday, modifier, calendar);
            components = working ? calendar->components_fromDate(spokenMoment, working) : nullptr;
            if (!components)
                return nullptr;
            modifier = TQRelativeDateModifierNone;
            multiplier = 1;
        }

        scanModifiers();

        // Signs belong to the modifiers: a number here is digits only.
        skipWhitespace(scanner);
        int32_t number = 0;
        bool integerRead = startsWithDigit(scanner) && scanner->scanInt(&number);
        if (integerRead) {
            pending = number;
            numberPending = true;
        }
        skipWhitespace(scanner);
        // Takes the comma of "march 5, 2010", so the next pass can go straight on to the year.
        bool punctuationSkipped =
            scanner->scanCharactersFromSet_intoString(NSCharacterSet::punctuationCharacterSet(), nullptr);

        if (scanner->isAtEnd() && !numberPending)
            break;
        if (!progress && !integerRead && !scanner->isAtEnd())
            scanner->setScanLocation(scanner->scanLocation() + 1);
        // Relative words and modifiers do not count as progress, so a pass that took only those
        // and still has text it cannot use ends in null too.
        if (pending == -1 && !integerRead && !progress && !punctuationSkipped)
            return nullptr;
    }

    // Without a day the first is meant: "march" gives March 1.
    if (!dayGiven)
        day = 1;
    if (day != -1)
        components->setDay(day);
    if (month != -1) {
        // Has to run before setMonth, because the choice of year compares the typed month with the
        // current one. A typed year, set further down, overrides the choice.
        components->setYear(_determineYearForMonth_withModifier_fromCurrentMonth_fromGivenYear(
            month + 1, modifier, components->month(), components->year()));
        components->setMonth(month + 1);
    }
    if (year != -1)
        components->setYear(year);
    Ref<NSDate> date = calendar->dateFromComponents(components);
    return date ? calendar->dateByAddingComponents_toDate_options(offset, date, 0) : nullptr;
}

// Adds amount times multiplier to the field of the unit, picked through a pair of member pointers
// so that one range check serves them all. False means the sum does not fit; an unknown unit
// changes nothing and counts as done.
bool TQRelativeDateParser::_addToComponents_codeString_codeInt_withMultiplier(NSDateComponents* components,
                                                                              NSInteger unit, NSInteger amount,
                                                                              NSInteger multiplier) {
    int64_t value = int64_t{amount} * multiplier;
    NSInteger (NSDateComponents::*get)() const;
    void (NSDateComponents::*set)(NSInteger);
    switch (unit) {
    case TQRelativeDateUnitHours:
        get = &NSDateComponents::hour, set = &NSDateComponents::setHour;
        break;
    case TQRelativeDateUnitDays:
        get = &NSDateComponents::day, set = &NSDateComponents::setDay;
        break;
    // Weeks are kept as days: 2 weeks become 14 in the day field.
    case TQRelativeDateUnitWeeks:
        get = &NSDateComponents::day, set = &NSDateComponents::setDay;
        value *= 7;
        break;
    case TQRelativeDateUnitMonths:
        get = &NSDateComponents::month, set = &NSDateComponents::setMonth;
        break;
    case TQRelativeDateUnitYears:
        get = &NSDateComponents::year, set = &NSDateComponents::setYear;
        break;
    default:
        return true;
    }
    NSInteger current = (components->*get)();
    // A field of new components is undefined, not zero, and its marker is a huge number; 3 days
    // added to an empty offset must give 3.
    int64_t result = current == NSDateComponentUndefined ? value : current + value;
    // The largest value stands for an undefined field.
    if (result >= NSDateComponentUndefined || result <= -int64_t{NSDateComponentUndefined})
        return false;
    (components->*set)(static_cast<NSInteger>(result));
    return true;
}

// weekday counts from 0 for Sunday and the calendar from 1, hence wanted. From Wednesday, 4, to
// Friday, 6, "next" gives 6 - 4 + 7 = 9 days, "last" gives 6 - 4 - 7 = -5 and "this" gives 2.
Ref<NSDate> TQRelativeDateParser::_modifyDate_withWeekday_withModifier_calendar(NSDate* date, NSInteger weekday,
                                                                               NSInteger modifier,
                                                                               NSCalendar* calendar) {
    Ref<NSDateComponents> components = date ? calendar->components_fromDate(NSCalendarUnitWeekday, date) : nullptr;
    if (!components)
        return nullptr;
    NSInteger current = components->weekday();
    NSInteger wanted = weekday + 1;
    NSInteger days;
    switch (modifier) {
    case TQRelativeDateModifierNext:
        days = wanted - current + 7;
        break;
    case TQRelativeDateModifierLast:
        days = wanted - current - 7;
        break;
    case TQRelativeDateModifierThis:
        days = wanted - current;
        break;
    default:
        // Without a modifier the weekday is the coming one, 0 to 6 days on: from Wednesday, Monday
        // is 2 + 7 - 4 = 5 days away, and Wednesday is the same day.
        days = wanted < current ? wanted + 7 - current : wanted - current;
        break;
    }
    // Moved by calendar days and not by seconds, so the time of day holds across a daylight saving
    // change.
    Ref<NSDateComponents> move = make<NSDateComponents>();
    move->setDay(days);
    return calendar->dateByAddingComponents_toDate_options(move, date, 0);
}

// Both months count from 1. With March 2010 as the current month, "march" stays in 2010, "next
// march" is 2011 and "last march" is 2009.
NSInteger TQRelativeDateParser::_determineYearForMonth_withModifier_fromCurrentMonth_fromGivenYear(
    NSInteger month, NSInteger modifier, NSInteger currentMonth, NSInteger year) {
    if (month == currentMonth) {
        if (modifier == TQRelativeDateModifierLast)
            return year - 1;
        return modifier == TQRelativeDateModifierNext ? year + 1 : year;
    }
    // An earlier month has passed already, so from March 2010 January means 2011, and with "last"
    // 2010.
    if (month < currentMonth)
        return modifier == TQRelativeDateModifierLast ? year : year + 1;
    // A later month is still ahead: May stays in 2010, also with "next", and "last" makes it 2009.
    return modifier == TQRelativeDateModifierLast ? year - 1 : year;
}
