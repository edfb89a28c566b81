/*
 * Converts time spans and numbers to text and reads such text back. Writing reduces the value to
 * seconds and shares them out over the displayed units, largest first, unless the span is to be
 * shown with its amounts as they are. Reading collects signed numbers with optional unit words
 * into a new span, which is returned itself or as a number. Both directions use the same number
 * formatter, unit records and hours per day, week, month and year, so a change to these settings
 * affects how text is written and how it is understood.
 */
#include "foundation/Formatters/TQTimeSpanFormatter.h"

#include <cmath>
#include <initializer_list>
#include <optional>

#include "foundation/Formatters/TQTimeSpanUnits.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSCharacterSet.h"
#include "platform/Foundation/NSCoder.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSScanner.h"

VORN_DEFINE_CLASS(TQTimeSpanFormatter, NSFormatter)

namespace {

// Hours per day, week, month and year, in that order. Work time has 5 days of 8 hours in a week
// (40), 4 weeks in a month (160) and 12 months in a year (1920).
constexpr float workHours[] = {8, 40, 160, 1920};
// Here a week has 7 days of 24 hours (168), a month 30 days (720) and a year 365 days (8760).
constexpr float calendarHours[] = {24, 168, 720, 8760};

TQTimeSpanUnit unitAt(NSUInteger index) { return static_cast<TQTimeSpanUnit>(index); }

// The unit the scanner stands on, or none; the scanner moves past its word.
std::optional<TQTimeSpanUnit> scanUnit(NSScanner* scanner, bool archiveWordsOnly) {
    using Word = NSString* (*)(const TQTimeSpanUnitRecord&);
    // Tries the given words for one unit after another, largest unit first, and stops at the first
    // hit. A word also matches when it merely begins the remaining text, so the order matters:
    // with abbreviations like "mo" and "m", months must be tried before minutes. A failed attempt
    // leaves the scanner where it was.
    auto scanWords = [scanner](std::initializer_list<Word> words) -> std::optional<TQTimeSpanUnit> {
        for (NSUInteger unit = 0; unit < TQTimeSpanUnitCount; ++unit)
            for (Word word : words)
                if (scanner->scanString_intoString(word(TQTimeSpanUnitRecordFor(unitAt(unit))), nullptr))
                    return unitAt(unit);
        return std::nullopt;
    };
    const Word archiveAbbreviation = [](const TQTimeSpanUnitRecord& r) -> NSString* { return r.archiveAbbreviation; };
    if (archiveWordsOnly)
        return scanWords({archiveAbbreviation});
    // Full words go before abbreviations, because an abbreviation can be the beginning of another
    // unit's word. Plurals go before singulars so that "days" is taken whole rather than as "day"
    // with an "s" left over.
    if (auto unit = scanWords({[](const TQTimeSpanUnitRecord& r) -> NSString* { return r.localizedPlural; },
                               [](const TQTimeSpanUnitRecord& r) -> NSString* { return r.localizedSingular; }}))
        return unit;
    // The archive words are accepted as well, so text in them can be read when the localized words
    // differ.
    if (auto unit = scanWords({[](const TQTimeSpanUnitRecord& r) -> NSString* { return r.archivePlural; },
                               [](const TQTimeSpanUnitRecord& r) -> NSString* { return r.archiveSingular; }}))
        return unit;
    if (auto unit = scanWords({[](const TQTimeSpanUnitRecord& r) -> NSString* { return r.localizedAbbreviation; }}))
        return unit;
    return scanWords({archiveAbbreviation});
}

void skipCharacters(NSScanner* scanner, NSCharacterSet* set) { scanner->scanCharactersFromSet_intoString(set, nullptr); }

}  // namespace

// This formatter serves for writing and for scanning numbers. Without decimal numbers it produces
// ordinary NSNumber values, which suffice as amounts are floats.
TQTimeSpanFormatter::TQTimeSpanFormatter() : _numberFormatter(make<NSNumberFormatter>()) {
    _numberFormatter->setFormatterBehavior(NSNumberFormatterBehavior10_4);
    _numberFormatter->setNumberStyle(NSNumberFormatterDecimalStyle);
    _numberFormatter->setGeneratesDecimalNumbers(false);
    _numberFormatter->setZeroSymbol(NS("0"));
}

// The range check keeps a value outside the enum from indexing past the unit records; the caller
// gets null instead.
Ref<NSString> TQTimeSpanFormatter::localizedPluralStringForUnits(TQTimeSpanUnit unit) {
    return unit < TQTimeSpanUnitCount ? TQTimeSpanUnitRecordFor(unit).localizedPlural : nullptr;
}

Ref<NSString> TQTimeSpanFormatter::localizedSingularStringForUnits(TQTimeSpanUnit unit) {
    return unit < TQTimeSpanUnitCount ? TQTimeSpanUnitRecordFor(unit).localizedSingular : nullptr;
}

Ref<NSString> TQTimeSpanFormatter::localizedAbbreviationStringForUnits(TQTimeSpanUnit unit) {
    return unit < TQTimeSpanUnitCount ? TQTimeSpanUnitRecordFor(unit).localizedAbbreviation : nullptr;
}

void TQTimeSpanFormatter::setStandardWorkTime() {
    _hoursPerDay = workHours[0], _hoursPerWeek = workHours[1], _hoursPerMonth = workHours[2], _hoursPerYear = workHours[3];
}

void TQTimeSpanFormatter::setStandardCalendarTime() {
    _hoursPerDay = calendarHours[0], _hoursPerWeek = calendarHours[1], _hoursPerMonth = calendarHours[2],
    _hoursPerYear = calendarHours[3];
}

// Exact comparison works because the setters store these same constants. A formatter with a single
// differing value is neither standard work time nor standard calendar time.
bool TQTimeSpanFormatter::isStandardWorkTime() const {
    return _hoursPerDay == workHours[0] && _hoursPerWeek == workHours[1] && _hoursPerMonth == workHours[2] &&
           _hoursPerYear == workHours[3];
}

bool TQTimeSpanFormatter::isStandardCalendarTime() const {
    return _hoursPerDay == calendarHours[0] && _hoursPerWeek == calendarHours[1] && _hoursPerMonth == calendarHours[2] &&
           _hoursPerYear == calendarHours[3];
}

// Each unit owns the bit of its index: days, index 3, is 8. Ignoring units out of range keeps the
// mask below 128, which initWithCoder demands when it reads the mask back.
void TQTimeSpanFormatter::setDisplaysUnit(TQTimeSpanUnit unit, bool display) {
    if (unit >= TQTimeSpanUnitCount)
        return;
    if (display)
        _displayUnits |= static_cast<uint8_t>(1u << unit);
    else
        _displayUnits &= static_cast<uint8_t>(~(1u << unit));
}

Ref<NSString> TQTimeSpanFormatter::numberText(float value) {
    return _numberFormatter->stringFromNumber(NSNumber::numberWithFloat(value));
}

// Rounds to the nearest multiple of the interval; an interval of 0 turns rounding off. With 0.25,
// 2.4 leaves a remainder of 0.15, more than half the interval, and becomes 2.5. Exactly half goes
// down, so 2.125 becomes 2. The caller passes a magnitude, its sign already removed.
float TQTimeSpanFormatter::_useRoundingOnValue(float value) const {
    if (_roundingInterval == 0)
        return value;
    float remainder = std::fmod(value, _roundingInterval);
    return remainder > _roundingInterval / 2 ? value + _roundingInterval - remainder : value - remainder;
}

Ref<NSString> TQTimeSpanFormatter::_stringForObjectValue_withRounding(NSObject* object, bool rounding) {
    // Of an array only the first element is formatted. An empty array stays as it is and ends in
    // the empty text below, being neither number nor span.
    if (auto* array = cast<NSArray>(object); array && array->count() > 0)
        object = array->objectAtIndex(0);
    float seconds;
    if (auto* number = cast<NSNumber>(object)) {
        seconds = number->floatValue() * (_floatValuesInSeconds ? 1 : 3600);
    } else if (auto* span = cast<TQTimeSpan>(object)) {
        // This path returns early, so neither the displayed units nor the rounding interval
        // affects it.
        if (_displayUnmodifiedTimeSpan)
            return _displayStringForUnmodifiedTimeSpan(span);
        seconds = span->floatValueInSeconds();
    } else {
        return NS("");
    }
    // A length that is no number has no text.
    if (!std::isfinite(seconds))
        return NS("");
    // The sign is set aside because floor rounds towards minus infinity: -1.5 would become -2 and
    // leave a remainder of the wrong sign.
    bool negative = seconds < 0;
    seconds = std::fabs(seconds);

    // The smallest displayed unit takes whatever the larger ones leave, fraction included. If no
    // unit is displayed, lastShown keeps a value that no index reaches, and the result is an empty
    // text.
    NSUInteger lastShown = TQTimeSpanUnitCount;
    for (NSUInteger unit = 0; unit < TQTimeSpanUnitCount; ++unit)
        if (displaysUnit(unitAt(unit)))
            lastShown = unit;
    Ref<NSString> text = NS("");
    NSString* prefix = NS("");
    Ref<NSString> zeroText;
    for (NSUInteger index = 0; index < TQTimeSpanUnitCount; ++index) {
        TQTimeSpanUnit unit = unitAt(index);
        if (!displaysUnit(unit))
            continue;
        const TQTimeSpanUnitRecord& record = TQTimeSpanUnitRecordFor(unit);
        bool last = index == lastShown;
        // Remembered for the case that no unit gets a part, so that a zero length still reads as 0
        // of the smallest displayed unit.
        if (last)
            zeroText = _usesArchiveUnitStrings  ? Ref<NSString>(record.archiveAbbreviation)
                       : _shouldUseVerboseFormat ? record.localizedPlural
                                                 : record.localizedAbbreviation;
        float perUnit = TQTimeSpanSecondsPerUnit(unit, this);
        // A unit the settings give no length takes nothing.
        float quotient = perUnit > 0 && std::isfinite(perUnit) ? seconds / perUnit : 0;
        float shown = quotient;
        Ref<NSString> number;
        // Larger units take whole amounts and pass on the rest. With 8-hour days, 40-hour weeks
        // and weeks, days and hours displayed, 45.5 hours give 1 week, leaving 5.5 hours; that is
        // no whole day, so days are skipped and hours show 5.5.
        if (!last) {
            shown = std::floor(quotient);
            number = numberText(shown);
            seconds -= shown * perUnit;
        } else if (!rounding) {
            number = numberText(quotient);
        } else {
            // When the amount rounds to 0, number stays null and the unit is left out. The prefix
            // says how the exact magnitude relates to the one shown: 2.4 hours rounded to 2.5 is
            // marked "< ", while 2.6 rounded to 2.5 is marked "> ".
            float rounded = _useRoundingOnValue(quotient);
            if (rounded != 0)
                number = numberText(rounded);
            if (rounded != quotient)
                prefix = rounded < quotient ? NS("> ") : NS("< ");
        }
        if (!number || shown == 0)
            continue;
        // The minus sign is written once, before the first part. Reading applies it to the parts
        // that follow, so repeating it is not needed.
        if (text->length() > 0)
            text = text->stringByAppendingString(NS(" "));
        else if (negative)
            text = NS("-");
        if (_usesArchiveUnitStrings)
            text = text->stringByAppendingFormat(NS("%@%@"), number, record.archiveAbbreviation);
        else if (_shouldUseVerboseFormat)
            text = text->stringByAppendingFormat(NS("%@ %@"), number,
                                                 shown > 1 ? record.localizedPlural : record.localizedSingular);
        else
            text = text->stringByAppendingFormat(NS("%@%@"), number, record.localizedAbbreviation);
    }
    if (text->length() == 0 && zeroText)
        text = NSString::stringWithFormat(NS("0%@"), zeroText);
    return prefix->stringByAppendingString(text);
}

// Writes each amount that is not 0 in its own unit, without converting, so 36 hours stay 36 hours.
// With abbreviations "w", "d", "h" and "m", the amounts 1 week, -2 days, -3 hours and 4 minutes
// give "1w -2d 3h +4m": the hours inherit the minus, and the plus ends it. A span of zeros gives
// an empty text.
Ref<NSString> TQTimeSpanFormatter::_displayStringForUnmodifiedTimeSpan(TQTimeSpan* span) {
    Ref<NSString> text = NS("");
    bool writtenNegative = false;
    for (NSUInteger index = 0; index < TQTimeSpanUnitCount; ++index) {
        TQTimeSpanUnit unit = unitAt(index);
        float amount = span->amount(unit);
        if (amount == 0)
            continue;
        const TQTimeSpanUnitRecord& record = TQTimeSpanUnitRecordFor(unit);
        float magnitude = std::fabs(amount);
        Ref<NSString> number = numberText(magnitude);
        if (!number)
            continue;
        if (text->length() > 0)
            text = text->stringByAppendingString(NS(" "));
        // A sign stands before the first part of its sign, as reading carries it on to the
        // parts after it.
        bool negative = amount < 0;
        if (negative != writtenNegative)
            text = text->stringByAppendingString(negative ? NS("-") : NS("+"));
        writtenNegative = negative;
        if (_shouldUseVerboseFormat)
            text = text->stringByAppendingFormat(NS("%@ %@"), number,
                                                 magnitude > 1 ? record.localizedPlural : record.localizedSingular);
        else
            text = text->stringByAppendingFormat(NS("%@%@"), number, record.localizedAbbreviation);
    }
    return text;
}

Ref<NSString> TQTimeSpanFormatter::stringForObjectValue(NSObject* object) {
    return _stringForObjectValue_withRounding(object, true);
}

// Text for editing is not rounded, since rounding would change the value once the text is read
// back. Null, NSNull and a zero span leave the field empty, but the number 0 goes on to be
// formatted.
Ref<NSString> TQTimeSpanFormatter::editingStringForObjectValue(NSObject* object) {
    if (!object || cast<NSNull>(object))
        return NS("");
    if (auto* span = cast<TQTimeSpan>(object); span && span->isZero())
        return NS("");
    return _stringForObjectValue_withRounding(object, false);
}

// Reads a number at the scanner's position with the number formatter, so separators are understood
// as they are written. The range goes in as the rest of the string and comes back as the part
// used, whose length moves the scanner on. On failure the result is null and the scanner has not
// moved.
Ref<NSNumber> TQTimeSpanFormatter::_scanNumberFromScanner(NSScanner* scanner) {
    NSString* string = scanner->string();
    NSUInteger location = scanner->scanLocation();
    if (location >= string->length())
        return nullptr;
    NSRange range = NSMakeRange(location, string->length() - location);
    id value;
    if (!_numberFormatter->getObjectValue_forString_range_error(&value, string, &range, nullptr))
        return nullptr;
    scanner->setScanLocation(location + range.length);
    return Ref<NSNumber>(cast<NSNumber>(value));
}

bool TQTimeSpanFormatter::getObjectValue_forString_errorDescription(id* object, NSString* string,
                                                                    Ref<NSString>* errorDescription) {
    // Success may come with a null value, which stands for no time span; callers must not take
    // true to mean that there is an object. Both out parameters may be null.
    auto answer = [object](NSObject* value) {
        if (object)
            *object = value;
        return true;
    };
    auto fail = [errorDescription] {
        if (errorDescription)
            *errorDescription = NSBundle::bundleForClass(classObject())
                                    ->localizedStringForKey_value_table(NS("Invalid time span format"), NS(""),
                                                                        NS("TarvelFoundation"));
        return false;
    };
    if (!string || string->length() == 0)
        return answer(nullptr);

    Ref<TQTimeSpan> span = make<TQTimeSpan>(this);
    Ref<NSScanner> scanner = NSScanner::localizedScannerWithString(string);
    scanner->setCaseSensitive(false);
    // Automatic skipping is switched off, as the loop skips blanks itself at the places where they
    // are allowed.
    scanner->setCharactersToBeSkipped(nullptr);
    NSCharacterSet* blanks = NSCharacterSet::whitespaceCharacterSet();
    // Drops the mark that display text carries in front when its last amount was rounded, so such
    // text can be read back.
    skipCharacters(scanner, NSCharacterSet::characterSetWithCharactersInString(NS("<>")));

    // Lives outside the loop so that a sign lasts until the next one: "-1d 2h" means -1 day and -2
    // hours, "-1d +2h" means -1 day and 2 hours.
    bool negative = false;
    for (bool firstPart = true;; firstPart = false) {
        skipCharacters(scanner, blanks);
        if (scanner->scanString_intoString(NS("-"), nullptr))
            negative = true;
        else if (scanner->scanString_intoString(NS("+"), nullptr))
            negative = false;
        skipCharacters(scanner, blanks);

        Ref<NSNumber> number = _scanNumberFromScanner(scanner);
        // Once a part has been read, text that is no number ends the loop and the parts so far are
        // the answer. Before that it is an error, except for a lone ".", which counts as no value
        // yet.
        if (!number) {
            if (!firstPart)
                break;
            if (string->substringFromIndex(scanner->scanLocation())->isEqualToString(NS(".")))
                return answer(nullptr);
            return fail();
        }
        float value = number->floatValue();
        // Accepts fractions, so "1/2" becomes 0.5. If the text ends right after the slash, a first
        // part yields null without an error, and a later part is dropped.
        if (scanner->scanString_intoString(NS("/"), nullptr)) {
            if (scanner->isAtEnd()) {
                if (!firstPart)
                    break;
                return answer(nullptr);
            }
            // A fraction over nothing, or over zero, is no number.
            Ref<NSNumber> denominator = _scanNumberFromScanner(scanner);
            if (!denominator || denominator->floatValue() == 0) {
                if (!firstPart)
                    break;
                return fail();
            }
            value /= denominator->floatValue();
        }
        skipCharacters(scanner, blanks);

        float signedValue = negative ? -value : value;
        std::optional<TQTimeSpanUnit> unit = scanUnit(scanner, _usesArchiveUnitStrings);
        // A number without a known unit goes to the smallest displayed unit, the one that takes
        // the remainder when writing. If hours are the smallest, "1.5" means 1.5 hours. With no
        // unit displayed the number is dropped.
        if (!unit)
            for (NSUInteger index = TQTimeSpanUnitCount; index-- > 0;)
                if (displaysUnit(unitAt(index))) {
                    unit = unitAt(index);
                    break;
                }
        // Amounts for the same unit add up, so "1h 2h" gives 3 hours.
        if (unit)
            span->setAmount(*unit, span->amount(*unit) + signedValue);
        // Passes over the rest of a word of which scanUnit matched only the beginning, or a word
        // it does not know; otherwise the next pass would find letters where it expects a number.
        skipCharacters(scanner, NSCharacterSet::letterCharacterSet());
    }
    // The span was made with this formatter, so floatValue gives hours or seconds according to its
    // setting.
    if (_returnNumber)
        return answer(NSNumber::numberWithFloat(span->floatValue()));
    return answer(span);
}

// The values carry no names here, so their order and types are the format: initWithCoder must read
// them in just this sequence, and a change to one method needs the same change in the other.
void TQTimeSpanFormatter::encodeWithCoder(NSCoder* coder) {
    NSFormatter::encodeWithCoder(coder);
    _numberFormatter->encodeWithCoder(coder);
    coder->encodeChar(_shouldUseVerboseFormat ? 1 : 0);
    for (float value : {_hoursPerDay, _hoursPerWeek, _hoursPerMonth, _hoursPerYear, _roundingInterval})
        coder->encodeFloat(value);
    coder->encodeUInt32(_returnNumber ? 1 : 0);
    coder->encodeUInt32(_floatValuesInSeconds ? 1 : 0);
    coder->encodeUInt32(_displayUnits);
    coder->encodeUInt32(_usesArchiveUnitStrings ? 1 : 0);
}

// The values are decoded into locals and assigned only after the last read and the range check
// succeed, so a failure leaves the members set below untouched. A mask of 128 or more has bits
// beyond the seven units and is rejected.
bool TQTimeSpanFormatter::initWithCoder(NSCoder* coder) {
    Ref<NSNumberFormatter> numberFormatter = make<NSNumberFormatter>();
    int8_t verbose;
    float hours[4], rounding;
    uint32_t returnNumber, inSeconds, displayUnits, archiveWords;
    if (!NSFormatter::initWithCoder(coder) || !numberFormatter->initWithCoder(coder) || !coder->decodeChar(&verbose) ||
        !coder->decodeFloat(&hours[0]) || !coder->decodeFloat(&hours[1]) || !coder->decodeFloat(&hours[2]) ||
        !coder->decodeFloat(&hours[3]) || !coder->decodeFloat(&rounding) || !coder->decodeUInt32(&returnNumber) ||
        !coder->decodeUInt32(&inSeconds) || !coder->decodeUInt32(&displayUnits) || !coder->decodeUInt32(&archiveWords) ||
        displayUnits >= (1u << TQTimeSpanUnitCount))
        return false;
    _numberFormatter = numberFormatter;
    _shouldUseVerboseFormat = verbose != 0;
    _hoursPerDay = hours[0], _hoursPerWeek = hours[1], _hoursPerMonth = hours[2], _hoursPerYear = hours[3];
    _roundingInterval = rounding;
    _returnNumber = returnNumber != 0;
    _floatValuesInSeconds = inSeconds != 0;
    _displayUnits = static_cast<uint8_t>(displayUnits);
    _usesArchiveUnitStrings = archiveWords != 0;
    return true;
}

// The copy gets its own number formatter, so the two objects do not share one. A new setting must
// be added here too, or copies will fall back to its default.
id TQTimeSpanFormatter::copy() {
    Ref<TQTimeSpanFormatter> copy = make<TQTimeSpanFormatter>();
    copy->_numberFormatter = cast<NSNumberFormatter>(_numberFormatter->copy());
    copy->_shouldUseVerboseFormat = _shouldUseVerboseFormat;
    copy->_hoursPerDay = _hoursPerDay, copy->_hoursPerWeek = _hoursPerWeek;
    copy->_hoursPerMonth = _hoursPerMonth, copy->_hoursPerYear = _hoursPerYear;
    copy->_roundingInterval = _roundingInterval;
    copy->_returnNumber = _returnNumber;
    copy->_displayUnmodifiedTimeSpan = _displayUnmodifiedTimeSpan;
    copy->_floatValuesInSeconds = _floatValuesInSeconds;
    copy->_usesArchiveUnitStrings = _usesArchiveUnitStrings;
    copy->_displayUnits = _displayUnits;
    return copy;
}
