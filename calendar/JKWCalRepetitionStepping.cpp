// The stepping of JKWCalRepetition from one occurrence to the next. Daily and weekly steps are
// integer arithmetic on the record's fields (a date is built only to learn February's length);
// monthly and yearly steps add months or years to a date in the current calendar and search the
// month they land in.
#include <algorithm>

#include "calendar/JKWCalRepetition.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSMutableString.h"

namespace {

// A rule whose days never occur in the months it visits (February 30, or the 31st every twelve
// months from April) would search forever; after this many months it has no more occurrences.
constexpr int monthSearchLimit = 1200;

// 400 Gregorian years hold this many days, whichever month they start from.
constexpr int64_t daysInGregorianCycle = 146097;
// The calendar counts by the Gregorian rules only from October 1582.
constexpr int32_t firstGregorianCycleYear = 1583;

constexpr uint8_t monthLengths[13] = {0, 31, 0, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr NSCalendarUnit instanceUnits = NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay |
                                         NSCalendarUnitHour | NSCalendarUnitMinute | NSCalendarUnitSecond |
                                         NSCalendarUnitWeekday;

Ref<NSDate> composeDate(NSCalendar* calendar, int32_t year, int32_t month, int32_t day, int32_t hour = 0,
                        int32_t minute = 0) {
    Ref<NSDateComponents> parts = make<NSDateComponents>();
    parts->setYear(year);
    parts->setMonth(month);
    parts->setDay(day);
    parts->setHour(hour);
    parts->setMinute(minute);
    return calendar->dateFromComponents(parts);
}

uint8_t daysInMonthOfDate(NSCalendar* calendar, NSDate* date) {
    NSRange days = calendar->rangeOfUnit_inUnit_forDate(NSCalendarUnitDay, NSCalendarUnitMonth, date);
    return days.location == NSNotFound ? 0 : static_cast<uint8_t>(days.length);
}

// Asked of the calendar; years it cannot represent follow the Gregorian rule.
uint8_t daysInFebruary(NSCalendar* calendar, int32_t year) {
    if (uint8_t days = daysInMonthOfDate(calendar, composeDate(calendar, year, 2, 1)))
        return days;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
}

int32_t modulo7(int64_t value) { return static_cast<int32_t>(((value % 7) + 7) % 7); }

// Days 1 to n of a month as mask bits.
uint32_t daysUpTo(int32_t n) {
    if (n <= 0)
        return 0;
    return n >= 31 ? 0xFFFFFFFEu : (1u << (n + 1)) - 2;
}

Ref<NSDate> dateOfInstance(NSCalendar* calendar, const JKWRepetitionInstance& r) {
    return composeDate(calendar, r.year, r.month, r.day, r.hour, r.minute);
}

// Months and years are added to the record's day at noon, which no change of clock skips.
Ref<NSDate> noonOfInstance(NSCalendar* calendar, const JKWRepetitionInstance& r) {
    return composeDate(calendar, r.year, r.month, r.day, 12);
}

// Moves the record to day t counted from the first of its month, carrying into the following
// months. False when the year would leave the 32-bit range. Only February's length is asked of
// the calendar, which is made when first needed: most steps stay within integer arithmetic.
bool carryIntoMonths(JKWRepetitionInstance* r, int64_t t) {
    Ref<NSCalendar> calendar;
    int64_t year = r->year;
    while (t > r->daysInMonth) {
        if (t > daysInGregorianCycle + 31 && year >= firstGregorianCycleYear) {
            int64_t cycles = (t - 31) / daysInGregorianCycle;
            t -= cycles * daysInGregorianCycle;
            year += 400 * cycles;
        } else {
            t -= r->daysInMonth;
            if (++r->month > 12) {
                r->month = 1;
                ++year;
            }
        }
        if (year > INT32_MAX)
            return false;
        r->year = static_cast<int32_t>(year);
        if (r->month == 2) {
            r->day = 1;
            if (!calendar)
                calendar = NSCalendar::currentCalendar();
            r->daysInMonth = daysInFebruary(calendar, r->year);
        } else {
            r->daysInMonth = monthLengths[r->month];
        }
    }
    r->day = static_cast<uint8_t>(t);
    return true;
}

}  // namespace

JKWRepetitionInstance JKWCalRepetition::_instanceForDate_occurence(NSCalendar* calendar, NSDate* date,
                                                                   int32_t occurrence) {
    JKWRepetitionInstance instance;
    instance.occurrence = occurrence;
    Ref<NSDateComponents> parts = calendar->components_fromDate(instanceUnits, date);
    uint8_t daysInMonth = daysInMonthOfDate(calendar, date);
    if (!parts || !daysInMonth)
        return instance;
    instance.year = parts->year();
    instance.month = static_cast<uint8_t>(parts->month());
    instance.day = static_cast<uint8_t>(parts->day());
    instance.hour = static_cast<uint8_t>(parts->hour());
    instance.minute = static_cast<uint8_t>(parts->minute());
    instance.second = static_cast<uint8_t>(parts->second());
    instance.weekday = static_cast<uint8_t>(parts->weekday() - 1);
    instance.daysInMonth = daysInMonth;
    return instance;
}

Ref<NSDate> JKWCalRepetition::dateForInstance(const JKWRepetitionInstance& instance) {
    return dateOfInstance(NSCalendar::currentCalendar(), instance);
}

// The record keeps its own clock time: an occurrence that falls in a skipped hour happens an hour
// later, and the occurrences after it return to the time the rule started at.
bool JKWCalRepetition::moveToDayOfDate(NSCalendar* calendar, NSDate* date, JKWRepetitionInstance* r) {
    JKWRepetitionInstance moved = _instanceForDate_occurence(calendar, date, r->occurrence);
    if (moved.day == 0)
        return false;
    moved.hour = r->hour;
    moved.minute = r->minute;
    *r = moved;
    return true;
}

JKWRepetitionInstance JKWCalRepetition::firstRepetitionInstance() {
    return _instanceForDate_occurence(NSCalendar::currentCalendar(), _startDate, 0);
}

JKWRepetitionInstance JKWCalRepetition::nextRepetitionInstance(JKWRepetitionInstance r) {
    if (r.occurrence < INT32_MAX)
        ++r.occurrence;
    // A count of n yields the occurrences numbered 0 to n - 1.
    if (_endCount != 0 && r.occurrence >= _endCount) {
        r.day = 0;
        return r;
    }
    // An ended rule stays ended.
    if (r.day == 0)
        return r;
    bool stepped = false;
    switch (_frequency) {
    case JKWRepetitionFrequencyMinutely:
    case JKWRepetitionFrequencyHourly: stepped = stepByComponents(&r, NSCalendar::currentCalendar()); break;
    case JKWRepetitionFrequencyDaily:
    case JKWRepetitionFrequencyWeekly: stepped = stepDays(&r); break;
    case JKWRepetitionFrequencyMonthly: stepped = stepMonthly(&r, NSCalendar::currentCalendar()); break;
    case JKWRepetitionFrequencyYearly: stepped = stepYearly(&r, NSCalendar::currentCalendar()); break;
    default: KZRaiseUnused(this, "nextRepetitionInstance:");
    }
    if (!stepped)
        r.day = 0;
    // An occurrence at midnight right after the end day still counts.
    if (r.day != 0 && _beginningOfDayAfterEndDate) {
        Ref<NSDate> date = dateForInstance(r);
        if (!date || date->compare(_beginningOfDayAfterEndDate) == NSOrderedDescending)
            r.day = 0;
    }
    return r;
}

bool JKWCalRepetition::stepByComponents(JKWRepetitionInstance* r, NSCalendar* calendar) const {
    // The largest interval is also the mark of an undefined component: it goes in as one unit
    // less and the unit's length in the next smaller one.
    bool largest = _intervalCount == NSDateComponentUndefined;
    NSInteger units = largest ? _intervalCount - 1 : _intervalCount;
    Ref<NSDateComponents> step = make<NSDateComponents>();
    if (_frequency == JKWRepetitionFrequencyMinutely) {
        step->setMinute(units);
        if (largest)
            step->setSecond(60);
    } else {
        step->setHour(units);
        if (largest)
            step->setMinute(60);
    }
    Ref<NSDate> date = calendar->dateByAddingComponents_toDate_options(step, dateOfInstance(calendar, *r), 0);
    if (!date)
        return false;
    *r = _instanceForDate_occurence(calendar, date, r->occurrence);
    return r->day != 0;
}

int64_t JKWCalRepetition::weeklyAdvance(int32_t weekday) const {
    int32_t weekStart = _firstWeekday >= 0 && _firstWeekday <= 6 ? _firstWeekday : 1;
    auto place = [weekStart](int32_t day) { return modulo7(day - weekStart); };
    // The rest of this week: the days after this one up to the one before the week's start.
    for (int32_t day = weekday + 1; place(day % 7) != 0; ++day)
        if (_dayOfWeekMask & (1u << (day % 7)))
            return day - weekday;
    // Otherwise the first listed day of the week that lies the interval on.
    int32_t first = weekStart;
    for (int tried = 0; tried < 7 && !(_dayOfWeekMask & (1u << first)); ++tried)
        first = (first + 1) % 7;
    return 7 * int64_t(_intervalCount) + place(first) - place(weekday);
}

bool JKWCalRepetition::stepDays(JKWRepetitionInstance* r) const {
    // 64 bits: the interval may be as large as the text allows.
    int64_t advance = _intervalCount;
    if (_frequency == JKWRepetitionFrequencyWeekly)
        advance = _dayOfWeekMask ? weeklyAdvance(r->weekday) : 7 * int64_t(_intervalCount);
    int32_t weekday = modulo7(r->weekday + advance);
    if (!carryIntoMonths(r, r->day + advance))
        return false;
    r->weekday = static_cast<uint8_t>(weekday);
    return true;
}

bool JKWCalRepetition::stepMonthly(JKWRepetitionInstance* r, NSCalendar* calendar) const {
    if (_findMonthMatchAfterDay_instance(r->day, r))
        return true;
    if (_intervalCount == NSDateComponentUndefined)
        return false;  // that many months lie beyond the calendar's range
    // The date keeps a day clamped to a shorter month's end in the months after it.
    Ref<NSDate> date = noonOfInstance(calendar, *r);
    Ref<NSDateComponents> step = make<NSDateComponents>();
    step->setMonth(_intervalCount);
    for (int visited = 0; visited < monthSearchLimit; ++visited) {
        date = calendar->dateByAddingComponents_toDate_options(step, date, 0);
        if (!date || !moveToDayOfDate(calendar, date, r))
            return false;
        if (_findMonthMatchAfterDay_instance(0, r))
            return true;
    }
    return false;
}

bool JKWCalRepetition::stepYearly(JKWRepetitionInstance* r, NSCalendar* calendar) const {
    if (_intervalCount == NSDateComponentUndefined)
        return false;  // that many years lie beyond the calendar's range
    Ref<NSDate> date = noonOfInstance(calendar, *r);
    Ref<NSDateComponents> step = make<NSDateComponents>();
    if (!_monthOfYearMask) {
        // 29 February becomes 28 February and stays there.
        step->setYear(_intervalCount);
        date = calendar->dateByAddingComponents_toDate_options(step, date, 0);
        return date && moveToDayOfDate(calendar, date, r);
    }
    int32_t searchDay = r->day;
    for (int visited = 0; visited < monthSearchLimit; ++visited) {
        if ((_monthOfYearMask & (1u << r->month)) && _findMonthMatchAfterDay_instance(searchDay, r))
            return true;
        int32_t laterMonth = r->month + 1;
        while (laterMonth <= 12 && !(_monthOfYearMask & (1u << laterMonth)))
            ++laterMonth;
        step = make<NSDateComponents>();
        if (laterMonth <= 12) {
            step->setMonth(laterMonth - r->month);
        } else {
            step->setMonth(1 - r->month);
            step->setYear(_intervalCount);
        }
        date = calendar->dateByAddingComponents_toDate_options(step, date, 0);
        if (!date || !moveToDayOfDate(calendar, date, r))
            return false;
        searchDay = 0;
    }
    return false;
}

bool JKWCalRepetition::_findMonthMatchAfterDay_instance(int32_t afterDay, JKWRepetitionInstance* r) const {
    int32_t daysInMonth = std::min<int32_t>(r->daysInMonth, 31);
    if (_absoluteDaysMask || _offsetDaysMask) {
        uint32_t allowed = daysUpTo(daysInMonth) & ~daysUpTo(afterDay);
        bool absoluteFound = (_absoluteDaysMask & allowed) != 0;
        if (absoluteFound)
            _nextRepetition_fromDay_forMask_overwrite(r, afterDay + 1, _absoluteDaysMask, true);
        uint32_t offsetDays = 0;
        for (int32_t offset = 1; offset <= 31; ++offset) {
            int32_t day = daysInMonth + 1 - offset;
            if ((_offsetDaysMask & (1u << offset)) && day >= 1)
                offsetDays |= 1u << day;
        }
        bool offsetFound = (offsetDays & allowed) != 0;
        if (offsetFound)
            _nextRepetition_fromDay_forMask_overwrite(r, afterDay + 1, offsetDays, !absoluteFound);
        return absoluteFound || offsetFound;
    }
    // Every month matches, on the record's own day, once the search starts from its beginning.
    if (_weekOfMonthIndex == 0)
        return afterDay == 0;
    if (!(_dayOfWeekMask & 0x7F))
        return false;
    int32_t weekday = 0;
    while (!(_dayOfWeekMask & (1u << weekday)))
        ++weekday;
    int32_t weekdayBeforeFirst = modulo7(int32_t(r->weekday) - int32_t(r->day) + 35);
    int32_t firstOnWeekday = 1 + modulo7(weekday - weekdayBeforeFirst - 1);
    int64_t day;
    if (_weekOfMonthIndex > 0) {
        day = firstOnWeekday + 7 * (int64_t(_weekOfMonthIndex) - 1);
        if (day > daysInMonth)
            return false;
    } else {
        // Any negative ordinal means the last such weekday of the month.
        day = firstOnWeekday + 7 * ((daysInMonth - firstOnWeekday) / 7);
        r->day = static_cast<uint8_t>(day);
        r->weekday = static_cast<uint8_t>(weekday);
    }
    if (day <= afterDay)
        return false;
    r->day = static_cast<uint8_t>(day);
    r->weekday = static_cast<uint8_t>(weekday);
    return true;
}

void JKWCalRepetition::_nextRepetition_fromDay_forMask_overwrite(JKWRepetitionInstance* r, int32_t fromDay,
                                                                   uint32_t mask, bool overwrite) {
    int32_t last = std::min<int32_t>(r->daysInMonth, 31);
    int32_t day = std::max(fromDay, 1);
    while (day <= last && !(mask & (1u << day)))
        ++day;
    if (day > last)
        return;
    if (overwrite || day < r->day) {
        r->weekday = static_cast<uint8_t>(modulo7(int32_t(r->weekday) + day - int32_t(r->day)));
        r->day = static_cast<uint8_t>(day);
    }
}

JKWRepetitionInstance JKWCalRepetition::repetitionInstanceAtOrAfterDate(NSDate* date) {
    if (_frequency < JKWRepetitionFrequencyDaily)
        KZFinishPorting();
    Ref<NSCalendar> calendar = NSCalendar::currentCalendar();
    Ref<NSDateComponents> target =
        calendar->components_fromDate(NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay, date);
    JKWRepetitionInstance instance = firstRepetitionInstance();
    if (!target)
        return instance;
    auto before = [&target](const JKWRepetitionInstance& r) {
        if (r.year != target->year())
            return r.year < target->year();
        if (r.month != target->month())
            return r.month < target->month();
        return r.day < target->day();
    };
    while (instance.day != 0 && before(instance))
        instance = nextRepetitionInstance(instance);
    return instance;
}

Ref<NSString> JKWCalRepetition::testString() {
    Ref<NSMutableString> text = NSMutableString::string();
    JKWRepetitionInstance instance = firstRepetitionInstance();
    for (int shown = 0; shown < 10; ++shown) {
        instance = nextRepetitionInstance(instance);
        if (instance.day == 0)
            break;
        text->appendFormat(NS("%d/%d/%d "), instance.month, instance.day, instance.year);
    }
    return text;
}
