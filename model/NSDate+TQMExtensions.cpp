/*
 * Works out days, weeks and clock times by splitting a date into calendar fields, dropping or
 * replacing some, and joining the rest again; days are added through the calendar too. The starts
 * of days and weeks pass through beginningOfDayInCalendar, which also settles a midnight that
 * occurs twice. When the calendar fails, the date helpers fall back to the date they were given,
 * so a null date comes only from a null input. The display strings build on the same helpers and
 * share one formatter, whose calendar is set before each use and whose styles are set before each
 * formatting.
 */
#include "model/NSDate+TQMExtensions.h"

#include <mutex>

#include "model/TQMErrors.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSException.h"

VORN_DEFINE_CLASS(_HumanReadableDateAndTimeTransformer, NSValueTransformer)

namespace {

// The era belongs to the day: year 5 of one era and year 5 of the next would otherwise count as
// the same year.
constexpr NSCalendarUnit dayUnits = NSCalendarUnitEra | NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay;

// The date rebuilt from the given fields only, or the date itself when the calendar fails.
Ref<NSDate> dateKeepingUnits(NSDate* date, NSCalendarUnit units, NSCalendar* calendar) {
    if (!date)
        return nullptr;
    // Fields left out come back at their lowest value: 14:37 split without hour and minute is
    // rebuilt as 00:00, and a month split without a day as its 1st.
    Ref<NSDateComponents> components = calendar->components_fromDate(units, date);
    Ref<NSDate> rebuilt = components ? calendar->dateFromComponents(components) : nullptr;
    return rebuilt ? rebuilt : Ref<NSDate>(date);
}

Ref<NSDate> dateKeepingUnits(NSDate* date, NSCalendarUnit units) {
    return date ? dateKeepingUnits(date, units, NSCalendar::currentCalendar()) : nullptr;
}

// One field of the date; 0 when the calendar cannot split it.
NSInteger component(NSDate* date, NSCalendarUnit unit, NSInteger (NSDateComponents::*field)() const) {
    if (!date)
        return 0;
    Ref<NSDateComponents> components = NSCalendar::currentCalendar()->components_fromDate(unit, date);
    return components ? (components.get()->*field)() : 0;
}

// The date plus days by calendar addition; the date itself when the calendar fails.
Ref<NSDate> addingDays(NSDate* date, NSInteger days) {
    if (!date)
        return nullptr;
    Ref<NSDateComponents> amount = make<NSDateComponents>();
    // This is a calendar day, not 86400 seconds: noon to noon over an hour's clock change is 23 or
    // 25 hours.
    amount->setDay(days);
    Ref<NSDate> result = NSCalendar::currentCalendar()->dateByAddingComponents_toDate_options(amount, date, 0);
    return result ? result : Ref<NSDate>(date);
}

// The shared formatter of the human-readable strings. The platform has no automatically updating
// calendar, so each use gives it the current one.
NSDateFormatter* sharedFormatter() {
    // Made on first use and never released: one mutable object for all callers here, so a setting
    // made by one is still there for the next.
    static NSDateFormatter* const formatter = make<NSDateFormatter>().leakRef();
    Ref<NSCalendar> calendar = NSCalendar::currentCalendar();
    formatter->setCalendar(calendar);
    return formatter;
}

Ref<NSString> formatted(NSDate* date, NSDateFormatterStyle dateStyle, NSDateFormatterStyle timeStyle) {
    NSDateFormatter* formatter = sharedFormatter();
    // Both styles are set each time because the formatter keeps those of the call before.
    formatter->setDateStyle(dateStyle);
    formatter->setTimeStyle(timeStyle);
    Ref<NSString> text = formatter->stringFromDate(date);
    return text ? text : Ref<NSString>(NS(""));
}

Ref<NSString> dateRangeFormat(NSString* english) {
    // The English format is both the lookup key and the fallback. A translation goes straight to
    // stringWithFormat, so it must take the same arguments with the same types.
    return NSBundle::mainBundle()->localizedStringForKey_value_table(english, english, NS("DateRanges"));
}

}  // namespace

namespace {

// Where the clocks go back over midnight, the calendar reads midnight as its second occurrence;
// the day began at the first, up to an hour earlier.
Ref<NSDate> firstOccurrenceOfMidnight(NSDate* midnight, NSCalendar* calendar) {
    constexpr NSCalendarUnit clockUnits = dayUnits | NSCalendarUnitHour | NSCalendarUnitMinute | NSCalendarUnitSecond;
    Ref<NSDateComponents> wanted = calendar->components_fromDate(clockUnits, midnight);
    // Clock shifts of an hour and of half an hour are tried. If clocks go from 01:00 back to
    // 00:00, the moment 3600 seconds before the second midnight also reads 00:00 of that day and
    // is returned; before an ordinary midnight it reads 23:00 of the previous day and is passed
    // over.
    for (NSTimeInterval back : {3600.0, 1800.0}) {
        Ref<NSDate> earlier = midnight->dateByAddingTimeInterval(-back);
        Ref<NSDateComponents> clock = calendar->components_fromDate(clockUnits, earlier);
        if (wanted && clock && clock->day() == wanted->day() && clock->month() == wanted->month() &&
            clock->year() == wanted->year() && clock->hour() == 0 && clock->minute() == 0 && clock->second() == 0)
            return earlier;
    }
    return midnight;
}

Ref<NSDate> beginningOfDayInCalendar(NSDate* date, NSCalendar* calendar) {
    Ref<NSDate> start = dateKeepingUnits(date, dayUnits, calendar);
    // Getting the same object back means the calendar failed, so there is no midnight to look
    // behind.
    if (start && start.get() != date)
        start = firstOccurrenceOfMidnight(start, calendar);
    return start && start->isEqual(date) ? Ref<NSDate>(date) : start;
}

}  // namespace

NSTimeInterval TQMStartOfDayAbsoluteTime(NSTimeInterval time) {
    return TQMStartOfDayAbsoluteTimeInCalendar(time, NSCalendar::currentCalendar());
}

NSTimeInterval TQMStartOfDayAbsoluteTimeInCalendar(NSTimeInterval time, NSCalendar* calendar) {
    // The time counts seconds from the platform's reference date in 2001, not from 1970. A date
    // that is not null gets a start that is not null, so the result is used unchecked.
    Ref<NSDate> date = NSDate::dateWithTimeIntervalSinceReferenceDate(time);
    return beginningOfDayInCalendar(date, calendar)->timeIntervalSinceReferenceDate();
}

Ref<NSDate> beginningOfDay(NSDate* self) {
    return self ? beginningOfDayInCalendar(self, NSCalendar::currentCalendar()) : nullptr;
}

namespace {

// Adding days keeps the clock time, so a day that began after a skipped midnight would pass its
// late start on: the result starts its own day again.
Ref<NSDate> beginningOfDayDaysAway(NSDate* date, NSInteger days) {
    // Where a day starts at 01:00 because midnight was skipped, one day later is 01:00 too, and
    // the outer call takes it back to 00:00.
    return beginningOfDay(addingDays(beginningOfDay(date), days));
}

}  // namespace

Ref<NSDate> beginningOfPreviousDay(NSDate* self) { return beginningOfDayDaysAway(self, -1); }

Ref<NSDate> beginningOfNextDay(NSDate* self) { return beginningOfDayDaysAway(self, 1); }

Ref<NSDate> dateByAdding_toComponentWithKey(NSDate* self, NSInteger amount, NSString* key) {
    if (!self)
        return nullptr;
    // Each name is paired with the setter of its field, so the amount lands in one field and the
    // others stay unset.
    const std::pair<const char*, void (NSDateComponents::*)(NSInteger)> setters[] = {
        {"era", &NSDateComponents::setEra},       {"year", &NSDateComponents::setYear},
        {"month", &NSDateComponents::setMonth},   {"day", &NSDateComponents::setDay},
        {"hour", &NSDateComponents::setHour},     {"minute", &NSDateComponents::setMinute},
        {"second", &NSDateComponents::setSecond},
    };
    Ref<NSDateComponents> components = make<NSDateComponents>();
    bool known = false;
    for (const auto& [name, setter] : setters)
        if (key && key->isEqualToString(NSString::stringWithUTF8String(name))) {
            (components.get()->*setter)(amount);
            known = true;
        }
    // A null key matches no name and raises too, but a null receiver has already answered null
    // whatever the key.
    if (!known)
        NSException::raise(NSInvalidArgumentException,
                           NSString::stringWithFormat(NS("No date component named %@"), key));
    Ref<NSDate> result = NSCalendar::currentCalendar()->dateByAddingComponents_toDate_options(components, self, 0);
    return result ? result : Ref<NSDate>(self);
}

Ref<NSDate> dateWithHours_minutes_seconds(NSDate* self, NSInteger hours, NSInteger minutes, NSInteger seconds) {
    if (!self)
        return nullptr;
    Ref<NSCalendar> calendar = NSCalendar::currentCalendar();
    // Splitting to the day drops the old clock time with its fraction of a second: 14:37:12.5 set
    // to 9, 0, 0 becomes 9:00:00 exactly.
    Ref<NSDateComponents> components = calendar->components_fromDate(dayUnits, self);
    if (!components)
        return self;
    components->setHour(hours);
    components->setMinute(minutes);
    components->setSecond(seconds);
    Ref<NSDate> result = calendar->dateFromComponents(components);
    return result ? result : Ref<NSDate>(self);
}

bool sameDayAsDate(NSDate* self, NSDate* other) {
    if (!self || !other)
        return false;
    // Fields are compared, not the time between: 23:59 and 00:01 can be two minutes apart and
    // still fall on different days. A date that cannot be split matches nothing.
    Ref<NSCalendar> calendar = NSCalendar::currentCalendar();
    Ref<NSDateComponents> mine = calendar->components_fromDate(dayUnits, self);
    Ref<NSDateComponents> theirs = calendar->components_fromDate(dayUnits, other);
    return mine && theirs && mine->day() == theirs->day() && mine->month() == theirs->month() &&
           mine->year() == theirs->year() && mine->era() == theirs->era();
}

NSInteger day(NSDate* self) { return component(self, NSCalendarUnitDay, &NSDateComponents::day); }

NSInteger month(NSDate* self) { return component(self, NSCalendarUnitMonth, &NSDateComponents::month); }

NSInteger year(NSDate* self) { return component(self, NSCalendarUnitYear, &NSDateComponents::year); }

// A failed split gives 0, which lies outside the weekdays 1 to 7.
NSInteger dayOfWeekIndex(NSDate* self) { return component(self, NSCalendarUnitWeekday, &NSDateComponents::weekday); }

bool isFirstDayOfWeek(NSDate* self) {
    return self && dayOfWeekIndex(self) == static_cast<NSInteger>(NSCalendar::currentCalendar()->firstWeekday());
}

Ref<NSDate> beginningOfHour(NSDate* self) { return dateKeepingUnits(self, dayUnits | NSCalendarUnitHour); }

Ref<NSDate> beginningOfMinute(NSDate* self) {
    return dateKeepingUnits(self, dayUnits | NSCalendarUnitHour | NSCalendarUnitMinute);
}

Ref<NSDate> beginningOfMonth(NSDate* self) {
    return dateKeepingUnits(self, NSCalendarUnitEra | NSCalendarUnitYear | NSCalendarUnitMonth);
}

Ref<NSDate> beginningOfWeek(NSDate* self) { return beginningOfWeekStartingOnWeekday(self, -1); }

Ref<NSDate> beginningOfWeekStartingOnWeekday(NSDate* self, NSInteger weekday) {
    Ref<NSDate> start = beginningOfDay(self);
    if (!start)
        return nullptr;
    NSInteger first =
        weekday > 0 ? weekday : static_cast<NSInteger>(NSCalendar::currentCalendar()->firstWeekday());
    NSInteger current = dayOfWeekIndex(start);
    // For a weekday from 1 to 7 the step is 0 to 6 days back, never forward. With weeks starting
    // on Monday (2), a Wednesday (4) gives 2 - 4 = -2, and a Sunday (1) gives 2 - 1 - 7 = -6.
    return beginningOfDayDaysAway(start, current < first ? first - current - 7 : first - current);
}

Ref<NSString> shortStringForRangeToDay(NSDate* self, NSDate* endDate) {
    if (!self || !endDate)
        return nullptr;
    Ref<NSArray> months = sharedFormatter()->monthSymbols();
    // Month numbers start at 1 and the array at 0. The 0 that month gives on failure becomes an
    // empty name instead of an index out of range.
    auto monthName = [&](NSInteger number) -> NSObject* {
        return number >= 1 && static_cast<NSUInteger>(number) <= months->count() ? months->objectAtIndex(number - 1)
                                                                                 : NS("");
    };
    NSInteger firstYear = year(self), lastYear = year(endDate);
    NSInteger firstMonth = month(self), lastMonth = month(endDate);
    NSInteger firstDay = day(self), lastDay = day(endDate);
    // The tests run from the narrowest range to the widest, each relying on those before it having
    // failed. The dates are printed in the order given, the receiver first.
    if (firstYear == lastYear && firstMonth == lastMonth && firstDay == lastDay)
        return NSString::stringWithFormat(dateRangeFormat(NS("%@ %d")), monthName(firstMonth), firstDay);
    if (firstYear == lastYear && firstMonth == lastMonth)
        return NSString::stringWithFormat(dateRangeFormat(NS("%@ %d-%d")), monthName(firstMonth), firstDay, lastDay);
    if (firstYear == lastYear)
        return NSString::stringWithFormat(dateRangeFormat(NS("%@ %d - %@ %d")), monthName(firstMonth), firstDay,
                                          monthName(lastMonth), lastDay);
    return NSString::stringWithFormat(dateRangeFormat(NS("%@ %d %d - %@ %d %d")), monthName(firstMonth), firstDay,
                                      firstYear, monthName(lastMonth), lastDay, lastYear);
}

Ref<NSString> humanReadableStringWithDateStyle_timeStyle(NSDate* self, NSDateFormatterStyle dateStyle,
                                                         NSDateFormatterStyle timeStyle) {
    if (!self)
        return nullptr;
    if (dateStyle != NSDateFormatterNoStyle) {
        // Taken once, so the three named days are counted from the same moment even if midnight
        // passes meanwhile.
        Ref<NSDate> today = NSDate::date();
        struct NamedDay {
            Ref<NSDate> date;
            NSString* word;
            NSString* wordAndTime;
        };
        const NamedDay days[] = {{today, NS("Today"), NS("Today, %@")},
                                 {addingDays(today, -1), NS("Yesterday"), NS("Yesterday, %@")},
                                 {addingDays(today, 1), NS("Tomorrow"), NS("Tomorrow, %@")}};
        for (const NamedDay& named : days) {
            if (!sameDayAsDate(self, named.date))
                continue;
            if (timeStyle == NSDateFormatterNoStyle)
                return TQMLocalizedString(named.word);
            // The word and the time form one localized phrase, so a translation can place the time
            // where its language wants it.
            return NSString::stringWithFormat(TQMLocalizedString(named.wordAndTime),
                                              formatted(self, NSDateFormatterNoStyle, timeStyle));
        }
    }
    Ref<NSString> dateText = formatted(self, dateStyle, NSDateFormatterNoStyle);
    Ref<NSString> timeText = formatted(self, NSDateFormatterNoStyle, timeStyle);
    // A part with no style comes out empty, and the other then stands alone without the comma.
    if (timeText->length() == 0)
        return dateText;
    if (dateText->length() == 0)
        return timeText;
    return NSString::stringWithFormat(TQMLocalizedString(NS("%@, %@")), dateText, timeText);
}

Ref<NSString> humanReadableDateString(NSDate* self) {
    return humanReadableStringWithDateStyle_timeStyle(self, NSDateFormatterShortStyle, NSDateFormatterNoStyle);
}

Ref<NSString> humanReadableDateAndTimeString(NSDate* self) {
    return humanReadableStringWithDateStyle_timeStyle(self, NSDateFormatterShortStyle, NSDateFormatterShortStyle);
}

void _HumanReadableDateAndTimeTransformer::didLoad() {
    Ref<_HumanReadableDateAndTimeTransformer> transformer = make<_HumanReadableDateAndTimeTransformer>();
    NSValueTransformer::setValueTransformer_forName(transformer, NS("HumanReadableDateAndTime"));
}

Class* _HumanReadableDateAndTimeTransformer::transformedValueClass() { return NSString::classObject(); }

id _HumanReadableDateAndTimeTransformer::transformedValue(NSObject* value) {
    auto* date = cast<NSDate>(value);
    return date ? id(humanReadableDateAndTimeString(date)) : id(NS(""));
}
