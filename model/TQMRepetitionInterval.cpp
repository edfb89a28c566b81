/*
 * Converts between compact interval strings and TQMRepetitionInterval records, and finds the next
 * date of an interval. The field getters and setters load the string through key-value coding and
 * the parser; the setters then change one field and write the whole string back through the
 * formatter. The date functions take unit and count directly and work by calendar arithmetic, not
 * by adding fixed numbers of seconds. Validation accepts what the parser accepts, after dealing
 * with null and empty values.
 */
#include "model/TQMRepetitionInterval.h"

#include <cctype>
#include <limits>

#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "model/TQMErrors.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSLog.h"

namespace {

// Bounds the search for a next date. With a step of one minute it covers just under seven days.
constexpr int32_t maximumSteps = 10000;
// The comparison is strict, so a date exactly 59 seconds after the reference is passed over.
constexpr NSTimeInterval minimumLeadSeconds = 59;

// Index by unit; 0 stands for no unit.
constexpr char16_t unitLetters[] = {0, u'M', u'H', u'd', u'w', u'm', u'y'};

// Also keeps the unit within the bounds of unitLetters for the formatter.
bool isKnownUnit(int32_t unit) { return unit >= TQMRepetitionUnitMinute && unit <= TQMRepetitionUnitYear; }

// Case matters: M is minutes and m is months. The result is 0 for a letter that names no unit.
int32_t unitForLetter(unichar letter) {
    for (int32_t unit = TQMRepetitionUnitMinute; unit <= TQMRepetitionUnitYear; ++unit)
        if (unitLetters[unit] == letter)
            return unit;
    return 0;
}

// The stored interval, or the default one when the value is missing or malformed.
TQMRepetitionInterval storedIntervalOrDefault(NSObject* object, NSString* key) {
    TQMRepetitionInterval interval;
    // Has to come before the parse, which leaves the record as it is on failure; the default then
    // stands.
    TQMRepetitionIntervalDefault(&interval);
    id value = object->valueForKey(key);
    (void)TQMParseRepetitionString(cast<NSString>(value), &interval);
    return interval;
}

bool parseStoredInterval(NSObject* object, NSString* key, TQMRepetitionInterval* interval) {
    if (!object)
        return false;
    id value = object->valueForKey(key);
    return TQMParseRepetitionString(cast<NSString>(value), interval);
}

// The formatter returns null for a unit or count it cannot write, and storing that null clears the
// key.
void storeInterval(NSObject* object, NSString* key, const TQMRepetitionInterval& interval) {
    Ref<NSString> text = TQMFormatRepetitionString(interval.unit, static_cast<uint32_t>(interval.count),
                                                   TQMRepetitionFlags(interval.fixed, interval.qualifier));
    object->setValue_forKey(text, key);
}

// Start plus `amount` units, or null when the amount does not fit a calendar field or the
// calendar cannot represent the result.
Ref<NSDate> dateByAddingUnits(NSCalendar* calendar, NSDate* start, int32_t unit, int64_t amount) {
    // Weeks become days before the range check, so the check sees the number that is really
    // stored: 400000000 weeks are 2800000000 days, too many for a 32-bit field.
    if (unit == TQMRepetitionUnitWeek)
        amount *= 7;
    // The largest NSInteger is excluded as well, because NSDateComponents uses that value to mark
    // an undefined field.
    if (amount > std::numeric_limits<NSInteger>::max() - 1 || amount < std::numeric_limits<NSInteger>::min())
        return nullptr;
    Ref<NSDateComponents> components = make<NSDateComponents>();
    auto value = static_cast<NSInteger>(amount);
    switch (unit) {
        case TQMRepetitionUnitMinute: components->setMinute(value); break;
        case TQMRepetitionUnitHour: components->setHour(value); break;
        case TQMRepetitionUnitDay:
        case TQMRepetitionUnitWeek: components->setDay(value); break;
        case TQMRepetitionUnitMonth: components->setMonth(value); break;
        case TQMRepetitionUnitYear: components->setYear(value); break;
        default: return nullptr;
    }
    return calendar->dateByAddingComponents_toDate_options(components, start, 0);
}

}  // namespace

bool TQMParseRepetitionString(NSString* string, TQMRepetitionInterval* outInterval) {
    if (!string)
        return false;
    NSUInteger length = string->length();
    // The shortest valid text has three characters: kind, one digit and unit letter.
    if (length <= 2)
        return false;
    unichar first = string->characterAtIndex(0);
    if (first != u'~' && first != u'@')
        return false;
    int32_t unit = unitForLetter(string->characterAtIndex(length - 1));
    if (unit == 0)
        return false;
    uint8_t qualifier = 0;
    // The shortest text with a qualifier, "~1(s)w", has six characters: the parenthesis is at
    // index 4 and the letter at index 3. A character that does not fit in a byte is recorded as 0,
    // which means no qualifier.
    if (length > 5 && string->characterAtIndex(length - 2) == u')') {
        unichar character = string->characterAtIndex(length - 3);
        qualifier = character < 0x100 ? static_cast<uint8_t>(character) : 0;
    }
    // Drops the kind and the unit letter. intValue skips leading spaces and stops at the first
    // character that is not a digit, so "1(s)" reads as 1, while "(s)" reads as 0 and is refused
    // below.
    int32_t count = string->substringWithRange(NSMakeRange(1, length - 2))->intValue();
    if (count <= 0)
        return false;
    *outInterval = {unit, count, static_cast<uint8_t>(first == u'@'), qualifier};
    return true;
}

Ref<NSString> TQMFormatRepetitionString(int32_t unit, uint32_t count, uint32_t flags) {
    // The limit is one below the value to which the parser saturates, so an interval read from an
    // overlong count cannot be written back.
    if (count == 0 || count > 2147483646u || !isKnownUnit(unit))
        return nullptr;
    unichar kind = (flags & 0xff) ? u'@' : u'~';
    // Unsigned, because isalpha is undefined for negative values other than EOF.
    auto qualifier = static_cast<unsigned char>((flags >> 8) & 0xff);
    auto signedCount = static_cast<int32_t>(count);
    if (std::isalpha(qualifier))
        return NSString::stringWithFormat(NS("%C%d(%C)%C"), kind, signedCount, static_cast<unichar>(qualifier),
                                          static_cast<unichar>(unitLetters[unit]));
    return NSString::stringWithFormat(NS("%C%d%C"), kind, signedCount, static_cast<unichar>(unitLetters[unit]));
}

void TQMRepetitionIntervalDefault(TQMRepetitionInterval* outInterval) {
    *outInterval = {TQMRepetitionUnitWeek, 1, 0, 0};
}

Ref<NSNumber> TQMRepetitionUnitForKey(NSObject* object, NSString* key) {
    TQMRepetitionInterval interval;
    return parseStoredInterval(object, key, &interval) ? NSNumber::numberWithInt(interval.unit) : nullptr;
}

Ref<NSNumber> TQMRepetitionCountForKey(NSObject* object, NSString* key) {
    TQMRepetitionInterval interval;
    return parseStoredInterval(object, key, &interval) ? NSNumber::numberWithInt(interval.count) : nullptr;
}

Ref<NSNumber> TQMRepetitionFixedForKey(NSObject* object, NSString* key) {
    TQMRepetitionInterval interval;
    return parseStoredInterval(object, key, &interval) ? NSNumber::numberWithBool(interval.fixed != 0) : nullptr;
}

bool TQMSetRepetitionUnitForKey(NSObject* object, NSString* key, NSNumber* unit) {
    // A null object counts as success with nothing to do, as in the other setters.
    if (!object)
        return true;
    TQMRepetitionInterval interval = storedIntervalOrDefault(object, key);
    // A null unit becomes 0, which the formatter refuses, so the stored string is cleared.
    interval.unit = unit ? unit->intValue() : 0;
    storeInterval(object, key, interval);
    return true;
}

bool TQMSetRepetitionCountForKey(NSObject* object, NSString* key, NSNumber* count) {
    if (!object)
        return true;
    TQMRepetitionInterval interval = storedIntervalOrDefault(object, key);
    // Goes straight to the formatter with the unsigned count. A count of -1 arrives as 4294967295,
    // above the limit, and clears the value; so does a null count, taken as 0.
    Ref<NSString> text = TQMFormatRepetitionString(interval.unit, count ? count->unsignedIntValue() : 0,
                                                   TQMRepetitionFlags(interval.fixed, interval.qualifier));
    object->setValue_forKey(text, key);
    return true;
}

bool TQMSetRepetitionFixedForKey(NSObject* object, NSString* key, NSNumber* fixed) {
    if (!object)
        return true;
    TQMRepetitionInterval interval = storedIntervalOrDefault(object, key);
    // A null number means not fixed.
    interval.fixed = fixed && fixed->boolValue();
    storeInterval(object, key, interval);
    return true;
}

NSTimeInterval TQMNextDateForRepetition(int32_t unit, uint32_t count, uint32_t flags, NSTimeInterval start,
                                        NSTimeInterval reference) {
    // Settles these cases before the current calendar is fetched.
    if (count == 0 || !isKnownUnit(unit))
        return start;
    return TQMNextDateForRepetitionInCalendar(unit, count, flags, start, reference, NSCalendar::currentCalendar());
}

NSTimeInterval TQMNextDateForRepetitionInCalendar(int32_t unit, uint32_t count, uint32_t flags, NSTimeInterval start,
                                                  NSTimeInterval reference, NSCalendar* calendar) {
    if (count == 0 || !isKnownUnit(unit))
        return start;
    Ref<NSDate> startDate = NSDate::dateWithTimeIntervalSinceReferenceDate(start);
    // For example, every 10 days from 1 January with a reference of 15 January: step 1 gives 11
    // January, which is past, and step 2 gives 21 January.
    for (int64_t step = 1; step <= maximumSteps; ++step) {
        // Multiplied in 64 bits, since 10000 steps of a large count overflow 32 bits.
        Ref<NSDate> next = dateByAddingUnits(calendar, startDate, unit, step * static_cast<int64_t>(count));
        if (!next)
            return start;
        if (next->timeIntervalSinceReferenceDate() - reference > minimumLeadSeconds)
            return next->timeIntervalSinceReferenceDate();
    }
    // The flags serve only this message; they do not change the date.
    NSLog(NS("Failed to calculate next date for starting date %@ and repetition %@.  Returning input date."),
          xmlString(startDate), TQMFormatRepetitionString(unit, count, flags));
    return start;
}

bool TQMValidateRepetitionString(id* value, Ref<NSError>* outError) {
    auto* string = cast<NSString>(*value);
    if (!*value)
        return true;
    // Tested before the parse, which would refuse an empty string. Writing through the pointer
    // replaces the caller's value with null.
    if (string && string->length() == 0) {
        *value = nullptr;
        return true;
    }
    TQMRepetitionInterval interval;
    if (TQMParseRepetitionString(string, &interval))
        return true;
    Ref<NSString> suggestion = NSString::stringWithFormat(TQMLocalizedString(NS("Unrecognized repetition format \"%@\".")),
                                                          *value);
    // An error already held in outError becomes the underlying error of the new one.
    KZFillError(outError, TQMModelErrorDomain, TQMModelErrorInvalidRepetition,
                {{NSLocalizedDescriptionKey, TQMLocalizedString(NS("Unable to change repetition interval"))},
                 {NSLocalizedRecoverySuggestionErrorKey, suggestion}});
    return false;
}
