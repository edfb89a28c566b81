/*
 * Turns dates into text and text into dates through an ICU formatter built from a locale, a time
 * zone and a pattern. Styles become a pattern as soon as they are set, so formatting and parsing
 * look only at the pattern. Changing a setting drops the cached ICU object, and the next format or
 * parse builds it again. The mutex is not recursive: formatter(), makeFormatter() and
 * applyStyles() run with it already held and must not take it themselves.
 */
#include "platform/Foundation/NSDateFormatter.h"

#include <unicode/dtfmtsym.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>

#include <cmath>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSLocale.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSTimeZone.h"

VORN_DEFINE_CLASS(NSDateFormatter, NSFormatter)

namespace {

Ref<NSString> stringFromUnicode(const icu::UnicodeString& text) {
    // The length is passed along because ICU's buffer need not end in a null character; both sides
    // count UTF-16 units.
    return NSString::stringWithCharacters_length(text.getBuffer(), static_cast<NSUInteger>(text.length()));
}

icu::DateFormat::EStyle icuStyle(NSDateFormatterStyle style) {
    switch (style) {
    case NSDateFormatterNoStyle:
        return icu::DateFormat::kNone;
    case NSDateFormatterShortStyle:
        return icu::DateFormat::kShort;
    case NSDateFormatterMediumStyle:
        return icu::DateFormat::kMedium;
    case NSDateFormatterLongStyle:
        return icu::DateFormat::kLong;
    case NSDateFormatterFullStyle:
        return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kNone;
}

}  // namespace

NSDateFormatter::NSDateFormatter()
    : _locale(NSLocale::currentLocale()), _timeZone(NSTimeZone::defaultTimeZone()), _pattern(NS("")) {}

NSDateFormatter::~NSDateFormatter() = default;

Ref<NSLocale> NSDateFormatter::locale() {
    std::lock_guard guard(_lock);
    return _locale;
}

// A null locale selects the current one.
void NSDateFormatter::setLocale(NSLocale* locale) {
    std::lock_guard guard(_lock);
    _locale = locale ? Ref<NSLocale>(locale) : NSLocale::currentLocale();
    // Only a pattern that came from styles is worked out again; one given through setDateFormat
    // survives the change of locale.
    if (_usesStyles)
        applyStyles();
    // Needed for an explicit pattern too, because the cached ICU object still holds the old locale
    // and its month and weekday names.
    _formatter.reset();
}

void NSDateFormatter::setTimeZone(NSTimeZone* zone) {
    std::lock_guard guard(_lock);
    // The default zone is looked up now and kept, so a later change of the default does not reach
    // this formatter.
    _timeZone = zone ? Ref<NSTimeZone>(zone) : NSTimeZone::defaultTimeZone();
    _formatter.reset();
}

Ref<NSCalendar> NSDateFormatter::calendar() {
    // Only the time zone is carried over. The calendar is new on each call, so changing it does
    // not affect the formatter.
    Ref<NSCalendar> calendar = make<NSCalendar>();
    std::lock_guard guard(_lock);
    calendar->setTimeZone(_timeZone);
    return calendar;
}

// A null calendar ends up as the default time zone. The lock is left to setTimeZone, since taking
// it here as well would lock it twice.
void NSDateFormatter::setCalendar(NSCalendar* calendar) { setTimeZone(calendar ? calendar->timeZone() : nullptr); }

NSDateFormatterStyle NSDateFormatter::dateStyle() {
    std::lock_guard guard(_lock);
    return _dateStyle;
}

void NSDateFormatter::setDateStyle(NSDateFormatterStyle style) {
    std::lock_guard guard(_lock);
    _dateStyle = style;
    applyStyles();
}

NSDateFormatterStyle NSDateFormatter::timeStyle() {
    std::lock_guard guard(_lock);
    return _timeStyle;
}

void NSDateFormatter::setTimeStyle(NSDateFormatterStyle style) {
    std::lock_guard guard(_lock);
    _timeStyle = style;
    applyStyles();
}

// Reads the locale and both styles, so callers must store the new value first. It replaces an
// explicit pattern as well: after setDateFormat, setting either style brings back a pattern of the
// locale.
void NSDateFormatter::applyStyles() {
    _usesStyles = true;
    _formatter.reset();
    _pattern = patternOfStyles(_locale, _dateStyle, _timeStyle);
}

Ref<NSString> NSDateFormatter::patternOfStyles(NSLocale* locale, NSDateFormatterStyle dateStyle,
                                               NSDateFormatterStyle timeStyle) {
    // Only the pair of none styles ends here; a single none goes on to ICU and gives a pattern of
    // the date or the time alone.
    if (dateStyle == NSDateFormatterNoStyle && timeStyle == NSDateFormatterNoStyle)
        return NS("");
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), locale->icuLocale()));
    // The cast also yields null when ICU returned no format at all, so both failures end in an
    // empty pattern.
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
    if (!simple)
        return NS("");
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return stringFromUnicode(pattern);
}

void NSDateFormatter::setDateFormat(NSString* pattern) {
    std::lock_guard guard(_lock);
    _pattern = pattern ? cast<NSString>(pattern->copy()) : Ref<NSString>(NS(""));
    // The styles keep their values, so setting one of them later combines it with the other as it
    // was before the explicit pattern.
    _usesStyles = false;
    _formatter.reset();
}

Ref<NSString> NSDateFormatter::dateFormat() {
    std::lock_guard guard(_lock);
    return _pattern;
}

Ref<NSArray> NSDateFormatter::symbols(SymbolKind kind) {
    std::lock_guard guard(_lock);
    UErrorCode status = U_ZERO_ERROR;
    // The lists fetched below belong to this local object, so the names must be turned into
    // strings before it goes out of scope.
    icu::DateFormatSymbols symbols(_locale->icuLocale(), status);
    Ref<NSMutableArray> names = NSMutableArray::array();
    if (U_FAILURE(status))
        return names;
    int32_t count = 0;
    const icu::UnicodeString* list = nullptr;
    // ICU's weekday lists hold an empty entry before Sunday.
    int32_t first = 0;
    switch (kind) {
    case SymbolKind::Weekdays:
    case SymbolKind::ShortWeekdays:
        list = symbols.getWeekdays(count, icu::DateFormatSymbols::FORMAT,
                                   kind == SymbolKind::Weekdays ? icu::DateFormatSymbols::WIDE
                                                                : icu::DateFormatSymbols::ABBREVIATED);
        first = 1;
        break;
    case SymbolKind::Months:
    case SymbolKind::ShortMonths:
        list = symbols.getMonths(count, icu::DateFormatSymbols::FORMAT,
                                 kind == SymbolKind::Months ? icu::DateFormatSymbols::WIDE
                                                            : icu::DateFormatSymbols::ABBREVIATED);
        break;
    }
    // For weekdays count is 8 and i runs from 1 to 7, giving seven names; months start at 0. A
    // null list gives an empty array.
    for (int32_t i = first; list && i < count; ++i)
        names->addObject(stringFromUnicode(list[i]));
    return names;
}

Ref<NSArray> NSDateFormatter::weekdaySymbols() { return symbols(SymbolKind::Weekdays); }
Ref<NSArray> NSDateFormatter::shortWeekdaySymbols() { return symbols(SymbolKind::ShortWeekdays); }
Ref<NSArray> NSDateFormatter::monthSymbols() { return symbols(SymbolKind::Months); }
Ref<NSArray> NSDateFormatter::shortMonthSymbols() { return symbols(SymbolKind::ShortMonths); }

std::unique_ptr<icu::SimpleDateFormat> NSDateFormatter::makeFormatter(NSString* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    std::u16string_view characters = pattern->characters();
    auto made = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString(characters.data(), static_cast<int32_t>(characters.size())), _locale->icuLocale(), status);
    if (U_FAILURE(status))
        return nullptr;
    // The ICU formatter takes ownership of the new calendar, even when its construction failed, so
    // neither return leaks it. Setting a Gregorian calendar matters for locales whose usual
    // calendar counts years differently, such as a Buddhist one.
    made->adoptCalendar(new icu::GregorianCalendar(_timeZone->icuTimeZone(), _locale->icuLocale(), status));
    if (U_FAILURE(status))
        return nullptr;
    return made;
}

// The pointer is good only until the next reset, so it must be used under the same hold of the
// lock. A failed build leaves the cache null, and the next call tries again.
icu::SimpleDateFormat* NSDateFormatter::formatter() {
    if (!_formatter)
        _formatter = makeFormatter(_pattern);
    return _formatter.get();
}

Ref<NSString> NSDateFormatter::format(icu::SimpleDateFormat* formatter, NSDate* date) {
    if (!formatter || !date)
        return nullptr;
    double milliseconds = date->timeIntervalSince1970() * 1000.0;
    // Catches NaN and infinite dates, and also a finite interval that overflows when multiplied by
    // 1000.
    if (!std::isfinite(milliseconds))
        return nullptr;
    // ICU formats a bare date in a clone of the formatter's calendar, made and freed each time so
    // that a formatter may be shared between threads. Ours is used under its owner's lock or by
    // one call alone, so the date goes into the formatter's own calendar, as the clone would.
    auto* calendar = const_cast<icu::Calendar*>(formatter->getCalendar());
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(milliseconds, status);
    icu::UnicodeString text;
    if (U_SUCCESS(status)) {
        icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
        formatter->format(*calendar, text, position);
    }
    return stringFromUnicode(text);
}

Ref<NSString> NSDateFormatter::formattedString(NSDate* date) {
    std::lock_guard guard(_lock);
    return format(formatter(), date);
}

Ref<NSString> NSDateFormatter::formattedStringWithStyles(NSDate* date, NSDateFormatterStyle dateStyle,
                                                         NSDateFormatterStyle timeStyle) {
    std::lock_guard guard(_lock);
    // The temporary formatter lives until the end of this statement, long enough for the raw
    // pointer. The cached formatter and the stored styles are not touched.
    return format(makeFormatter(patternOfStyles(_locale, dateStyle, timeStyle)).get(), date);
}

Ref<NSString> NSDateFormatter::stringFromDate(NSDate* date) { return formattedString(date); }

Ref<NSDate> NSDateFormatter::dateFromString(NSString* string) { return parsedDate(string); }

Ref<NSDate> NSDateFormatter::parsedDate(NSString* string) {
    if (!string)
        return nullptr;
    std::lock_guard guard(_lock);
    icu::SimpleDateFormat* format = formatter();
    if (!format)
        return nullptr;
    std::u16string_view characters = string->characters();
    icu::UnicodeString text(characters.data(), static_cast<int32_t>(characters.size()));
    icu::ParsePosition position(0);
    UDate milliseconds = format->parse(text, position);
    // ICU sets the error index on a mismatch and otherwise stops after the last character it used.
    // "2012-05-17 10:11 and more" stops at 16 of its 25 characters and is refused. The returned
    // number cannot tell failure, since 0 is also a real moment.
    if (position.getErrorIndex() >= 0 || position.getIndex() != text.length())
        return nullptr;
    return NSDate::dateWithTimeIntervalSince1970(milliseconds / 1000.0);
}

// Calls formattedString rather than the virtual stringFromDate, so a subclass's override of that
// has no effect here. The cast gives null for a value of another class, and format answers null
// with null.
Ref<NSString> NSDateFormatter::stringForObjectValue(NSObject* object) { return formattedString(cast<NSDate>(object)); }

bool NSDateFormatter::getObjectValue_forString_errorDescription(id* object, NSString* string,
                                                                Ref<NSString>* errorDescription) {
    Ref<NSDate> date = parsedDate(string);
    if (!date) {
        if (errorDescription)
            *errorDescription = NS("Invalid date");
        return false;
    }
    // A caller may pass null to learn only whether the text is valid. On failure the object is
    // left as it was.
    if (object)
        *object = date.get();
    return true;
}

void NSDateFormatter::copySettingsFrom(NSDateFormatter* other) {
    // Takes both locks without risk of deadlock when two formatters copy from each other at once.
    // The other formatter must not be this one, as the same mutex would then be locked twice.
    std::scoped_lock guard(_lock, other->_lock);
    _locale = other->_locale;
    _timeZone = other->_timeZone;
    _pattern = other->_pattern;
    _dateStyle = other->_dateStyle;
    _timeStyle = other->_timeStyle;
    _usesStyles = other->_usesStyles;
    // The ICU object is not shared with the other formatter, because formatting writes the date
    // into its calendar and each formatter guards only its own.
    _formatter.reset();
}

id NSDateFormatter::copy() {
    // Makes a plain NSDateFormatter even when called on a subclass, so a subclass that must keep
    // its type overrides this and uses copySettingsFrom.
    Ref<NSDateFormatter> copy = make<NSDateFormatter>();
    copy->copySettingsFrom(this);
    return copy;
}
