/*
 * Keeps a repetition rule as a handful of fields and converts it from and to RRULE text. A rule
 * comes in through readRRule() or through the initializers that take arrays; input they refuse
 * gives null. Weekdays, months and days of the month are stored as bit masks where bit n stands
 * for the value n, with a second mask for days counted from the end of the month, so the order and
 * duplicates of the input are lost. The array getters and rrule() read the masks back in a fixed
 * order. A rule can end on a date or after a count: the public setters for these clear each other,
 * and where a date is set it wins.
 */
#include "calendar/JKWCalRepetition.h"

#include <algorithm>
#include <map>
#include <string>

#include "calendar/JKWCalObject.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSMutableString.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(JKWCalRepetition, TQObject)

namespace {

constexpr int32_t firstMonth = 1, lastMonth = 12;
constexpr int32_t firstMonthDay = 1, lastMonthDay = 31;
constexpr int32_t monday = 1;

// Serves the writer and, through frequencyForWord(), the reader, so both use the same spelling. A
// number without a word gives null.
NSString* frequencyWord(int32_t frequency) {
    switch (frequency) {
    case JKWRepetitionFrequencySecondly: return NS("SECONDLY");
    case JKWRepetitionFrequencyMinutely: return NS("MINUTELY");
    case JKWRepetitionFrequencyHourly: return NS("HOURLY");
    case JKWRepetitionFrequencyDaily: return NS("DAILY");
    case JKWRepetitionFrequencyWeekly: return NS("WEEKLY");
    case JKWRepetitionFrequencyMonthly: return NS("MONTHLY");
    case JKWRepetitionFrequencyYearly: return NS("YEARLY");
    default: return nullptr;
    }
}

// SECONDLY is written but never read.
int32_t frequencyForWord(std::u16string_view word) {
    // Stepping by one needs the frequency constants from minutely to yearly to be consecutive. The
    // comparison is exact, so "weekly" in small letters ends in -1, which readRRule() refuses.
    for (int32_t frequency = JKWRepetitionFrequencyMinutely; frequency <= JKWRepetitionFrequencyYearly; ++frequency)
        if (frequencyWord(frequency)->characters() == word)
            return frequency;
    return -1;
}

bool inRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// As the platform reads integers from text: leading white space, a sign, digits.
int32_t integerValue(std::u16string_view text) { return make<NSString>(std::u16string(text))->intValue(); }

// Array entries may be numbers or strings. Anything else counts as 0, which is outside the range
// of months.
int32_t integerValue(NSObject* object) {
    if (auto* number = cast<NSNumber>(object))
        return number->intValue();
    if (auto* string = cast<NSString>(object))
        return string->intValue();
    return 0;
}

// Empty pieces are kept: "1,,2" gives three, and an empty text gives one empty piece. The pieces
// are views, so the characters behind the text must outlive them.
std::vector<std::u16string_view> split(std::u16string_view text, char16_t separator) {
    std::vector<std::u16string_view> pieces;
    for (;;) {
        size_t end = text.find(separator);
        // At the last piece end is npos, and substr() then takes all that is left.
        pieces.push_back(text.substr(0, end));
        if (end == std::u16string_view::npos)
            return pieces;
        text.remove_prefix(end + 1);
    }
}

}  // namespace

NSArray* JKWCalRepetition::_dayAbbreviations() {
    // Made on the first call and kept for good, so callers get a plain pointer that they do not
    // own. The position is the weekday number used throughout, from 0 for Sunday to 6 for
    // Saturday, and also the bit in _dayOfWeekMask.
    static NSArray* const abbreviations =
        NSArray::arrayWithObjects({NS("SU"), NS("MO"), NS("TU"), NS("WE"), NS("TH"), NS("FR"), NS("SA")}).leakRef();
    return abbreviations;
}

// Also reads the weekdays of BYDAY. The match is exact: "MO" gives 1, while null, an empty text,
// "mo" and " MO" give -1.
int32_t JKWCalRepetition::_indexForWKST(NSString* text) {
    if (!text || text->length() == 0)
        return -1;
    NSArray* abbreviations = _dayAbbreviations();
    for (NSUInteger day = 0; day < abbreviations->count(); ++day)
        if (text->isEqual(abbreviations->objectAtIndex(day)))
            return static_cast<int32_t>(day);
    return -1;
}

Ref<NSString> JKWCalRepetition::_joinedNumberString(NSArray* numbers) {
    Ref<NSMutableString> joined = NSMutableString::string();
    for (NSUInteger i = 0; i < numbers->count(); ++i)
        joined->appendFormat(i ? NS(",%d") : NS("%d"), integerValue(numbers->objectAtIndex(i)));
    return joined;
}

Ref<JKWCalRepetition> JKWCalRepetition::initWithRRule(NSString* text) {
    Ref<JKWCalRepetition> rule = make<JKWCalRepetition>();
    // A refused text may already have filled some fields, so the half-read rule is dropped.
    return rule->readRRule(text) ? rule : nullptr;
}

// First cuts the whole text into keys and values and checks the keys, then reads the parts in an
// order of its own, whatever order the text has. Bits are only added to the masks and missing
// parts leave their fields alone, so it has to run on a newly made rule.
bool JKWCalRepetition::readRRule(NSString* text) {
    if (!text)
        return false;
    std::u16string_view body = text->characters();
    if (body.starts_with(u"RRULE:"))
        body.remove_prefix(6);
    // Keys and values are taken as they stand: case-sensitive, untrimmed; the last of a repeated
    // key counts.
    std::map<std::u16string_view, std::u16string_view> parts;
    for (std::u16string_view piece : split(body, u';')) {
        size_t equals = piece.find(u'=');
        if (equals == std::u16string_view::npos)
            return false;
        parts[piece.substr(0, equals)] = piece.substr(equals + 1);
    }
    // One unknown key, such as BYSETPOS, refuses the whole text. Leaving it out would give a rule
    // that repeats on other days than the text says.
    for (const auto& [key, value] : parts) {
        static const std::u16string_view known[] = {u"FREQ",  u"INTERVAL",   u"UNTIL", u"COUNT",
                                                    u"BYMONTH", u"BYMONTHDAY", u"BYDAY", u"WKST"};
        if (std::find(std::begin(known), std::end(known), key) == std::end(known))
            return false;
    }
    // Null means that the key is missing, which differs from a key with an empty value. The
    // pointer leads into the map, so the map must not change from here on.
    auto part = [&parts](std::u16string_view key) -> const std::u16string_view* {
        auto found = parts.find(key);
        return found == parts.end() ? nullptr : &found->second;
    };

    const std::u16string_view* frequency = part(u"FREQ");
    _frequency = frequency ? frequencyForWord(*frequency) : -1;
    if (_frequency < 0)
        return false;

    if (const std::u16string_view* interval = part(u"INTERVAL")) {
        // Text that is no number reads as 0, so "INTERVAL=x" is refused along with zero and
        // negative intervals.
        _intervalCount = integerValue(*interval);
        if (_intervalCount < 1)
            return false;
    }

    if (const std::u16string_view* until = part(u"UNTIL")) {
        // Only the day counts; a malformed date leaves the rule without an end.
        std::u16string_view day = until->substr(0, until->find(u'T'));
        // 20150105T235959Z is cut at the T to the eight characters 20150105. Without a T, find()
        // gives npos and the whole value is kept.
        if (day.size() == 8)
            setEndDateFromDay(JKWCalObject::dateOnlyStringAsDate(make<NSString>(std::u16string(day))));
    }

    if (const std::u16string_view* count = part(u"COUNT")) {
        // Zero is accepted and means no limit: rrule() and endDate() both take a count of 0 as
        // none.
        _endCount = integerValue(*count);
        if (_endCount < 0)
            return false;
    }

    if (const std::u16string_view* months = part(u"BYMONTH")) {
        for (std::u16string_view item : split(*months, u',')) {
            int32_t month = integerValue(item);
            if (!inRange(month, firstMonth, lastMonth))
                return false;
            // Months use bits 1 to 12 and bit 0 stays clear: "BYMONTH=3" sets the mask to 8.
            _monthOfYearMask |= 1u << month;
        }
    }

    if (const std::u16string_view* monthDays = part(u"BYMONTHDAY")) {
        for (std::u16string_view item : split(*monthDays, u',')) {
            int32_t day = integerValue(item);
            // Negative days count from the end of the month and are stored by their size: "1,-1"
            // sets bit 1 in both masks. Zero and anything beyond 31 either way is refused. Day 31
            // uses the top bit, which is why the shifted 1 is unsigned.
            if (inRange(day, firstMonthDay, lastMonthDay))
                _absoluteDaysMask |= 1u << day;
            else if (inRange(day, -lastMonthDay, -firstMonthDay))
                _offsetDaysMask |= 1u << -day;
            else
                return false;
        }
    }

    if (const std::u16string_view* weekdays = part(u"BYDAY")) {
        std::vector<std::u16string_view> items = split(*weekdays, u',');
        for (std::u16string_view item : items) {
            // An ordinal is allowed only on a single entry, and then applies to it.
            if (int32_t ordinal = integerValue(item)) {
                // The size check also keeps size() - 2 below from wrapping round: an entry "5" has
                // no room for a weekday.
                if (items.size() != 1 || item.size() < 2)
                    return false;
                // For "-1FR" the ordinal is -1 and the last two characters, FR, go on to the
                // lookup. A plain "MO" reads as 0 and skips this block.
                _weekOfMonthIndex = ordinal;
                item = item.substr(item.size() - 2);
            }
            int32_t day = _indexForWKST(make<NSString>(std::u16string(item)));
            if (day < 0)
                return false;
            _dayOfWeekMask |= 1u << day;
        }
    }

    const std::u16string_view* weekStart = part(u"WKST");
    _firstWeekday = weekStart ? _indexForWKST(make<NSString>(std::u16string(*weekStart))) : -1;
    // Weekly rules with weekdays get Monday when WKST is missing or unknown, since with an
    // interval above 1 the start of the week decides which days belong together. Other rules keep
    // -1.
    if (_firstWeekday == -1 && _frequency == JKWRepetitionFrequencyWeekly && _dayOfWeekMask)
        _firstWeekday = monday;
    return true;
}

Ref<JKWCalRepetition> JKWCalRepetition::
    initWithFrequency_interval_daysOfTheWeek_firstWeekday_daysOfTheMonth_monthsOfTheYear_weeksOfTheYear_daysOfTheYear_setPositions_end(
        int32_t frequency, int32_t interval, NSArray* daysOfTheWeek, int32_t firstWeekday, NSArray* daysOfTheMonth,
        NSArray* monthsOfTheYear, NSArray* weeksOfTheYear, NSArray* daysOfTheYear, NSArray* setPositions,
        NSObject* end) {
    if (daysOfTheMonth || weeksOfTheYear || daysOfTheYear || setPositions || end)
        KZFinishPorting();
    // The range starts at minutely, so a secondly rule is refused here just as it is in text.
    if (!inRange(frequency, JKWRepetitionFrequencyMinutely, JKWRepetitionFrequencyYearly) || interval < 1)
        return nullptr;
    Ref<JKWCalRepetition> rule = make<JKWCalRepetition>();
    rule->_frequency = frequency;
    rule->_intervalCount = interval;
    // Anything outside 0 to 6 becomes Monday, including the -1 that the short initializer passes.
    rule->_firstWeekday = inRange(firstWeekday, 0, 6) ? firstWeekday : monday;
    for (NSUInteger i = 0; daysOfTheWeek && i < daysOfTheWeek->count(); ++i) {
        auto* day = cast<JKWCalRepetitionDayOfWeek>(daysOfTheWeek->objectAtIndex(i));
        if (!day)
            continue;
        if (day->weekNumber() != 0)
            KZFinishPorting();
        if (inRange(day->dayOfTheWeek(), 0, 6))
            rule->_dayOfWeekMask |= 1u << day->dayOfTheWeek();
    }
    for (NSUInteger i = 0; monthsOfTheYear && i < monthsOfTheYear->count(); ++i) {
        int32_t month = integerValue(monthsOfTheYear->objectAtIndex(i));
        // A month out of range refuses the whole rule, whereas a weekday out of range is skipped
        // above.
        if (!inRange(month, firstMonth, lastMonth))
            return nullptr;
        rule->_monthOfYearMask |= 1u << month;
    }
    return rule;
}

Ref<JKWCalRepetition> JKWCalRepetition::initWithFrequency_interval_end(int32_t frequency, int32_t interval,
                                                                       NSObject* end) {
    return initWithFrequency_interval_daysOfTheWeek_firstWeekday_daysOfTheMonth_monthsOfTheYear_weeksOfTheYear_daysOfTheYear_setPositions_end(
        frequency, interval, nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr, end);
}

// Leaves out whatever has its neutral value, such as an interval of 1. A weekly rule for every
// second Monday and Wednesday gives "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;WKST=MO".
Ref<NSString> JKWCalRepetition::rrule() {
    Ref<NSMutableString> text = NSMutableString::string();
    text->appendFormat(NS("FREQ=%@"), frequencyWord(_frequency));
    if (_intervalCount != 1)
        text->appendFormat(NS(";INTERVAL=%d"), _intervalCount);
    // A text may bring both UNTIL and COUNT, and the fields then hold both; only the date is
    // written.
    if (_endDate)
        text->appendFormat(NS(";UNTIL=%@"), JKWCalObject::dateAsZuluString(_endDate));
    else if (_endCount != 0)
        text->appendFormat(NS(";COUNT=%d"), _endCount);
    if (_monthOfYearMask)
        text->appendFormat(NS(";BYMONTH=%@"), _joinedNumberString(monthsOfTheYear()));
    if (_absoluteDaysMask || _offsetDaysMask)
        text->appendFormat(NS(";BYMONTHDAY=%@"), _joinedNumberString(daysOfTheMonth()));
    if (_dayOfWeekMask) {
        text->appendString(NS(";BYDAY="));
        bool first = true;
        for (int32_t day = 0; day < 7; ++day) {
            if (!(_dayOfWeekMask & (1u << day)))
                continue;
            if (!first)
                text->appendString(NS(","));
            first = false;
            if (_weekOfMonthIndex != 0)
                text->appendFormat(NS("%d"), _weekOfMonthIndex);
            text->appendString(cast<NSString>(_dayAbbreviations()->objectAtIndex(static_cast<NSUInteger>(day))));
        }
    }
    if (_frequency == JKWRepetitionFrequencyWeekly && _dayOfWeekMask) {
        // Filling in Monday changes the rule itself, so this method is not a pure read.
        if (_firstWeekday == -1)
            _firstWeekday = monday;
        if (inRange(_firstWeekday, 0, 6))
            text->appendFormat(NS(";WKST=%@"), _dayAbbreviations()->objectAtIndex(static_cast<NSUInteger>(_firstWeekday)));
    }
    return text;
}

void JKWCalRepetition::setIntervalCount(int32_t count) {
    // Zero and negative counts are ignored and the old interval stays, which keeps it at 1 or
    // more.
    if (count > 0)
        _intervalCount = count;
}

// Sets the end date together with the midnight that follows its day, so the two cannot drift
// apart: 5 January 15:00 gives 6 January 00:00. The count is left alone; the public setters see to
// that.
void JKWCalRepetition::setEndDateFromDay(NSDate* date) {
    _endDate = date;
    _beginningOfDayAfterEndDate = nullptr;
    if (!date)
        return;
    Ref<NSCalendar> calendar = NSCalendar::currentCalendar();
    // Taking only year, month and day drops the time, so the date made from them is the start of
    // that day.
    Ref<NSDateComponents> day =
        calendar->components_fromDate(NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay, date);
    Ref<NSDate> midnight = calendar->dateFromComponents(day);
    Ref<NSDateComponents> oneDay = make<NSDateComponents>();
    // Adds a calendar day and not 24 hours, so the result is also right when the clocks change and
    // the day has 23 or 25 hours.
    oneDay->setDay(1);
    _beginningOfDayAfterEndDate = calendar->dateByAddingComponents_toDate_options(oneDay, midnight, 0);
}

void JKWCalRepetition::setEndDate(NSDate* date) {
    setEndDateFromDay(date);
    // Cleared for a null date as well, so setEndDate(nullptr) leaves a rule without any end.
    _endCount = 0;
}

void JKWCalRepetition::setRecurrenceCount(int32_t count) {
    _endCount = count;
    // Without this an earlier end date would stay in force, since rrule() and endDate() look at
    // the date before the count.
    setEndDateFromDay(nullptr);
}

// Answers the stored date if there is one. A rule with a count needs _startDate and is walked from
// its first instance on each call, so the cost grows with the count.
Ref<NSDate> JKWCalRepetition::endDate() {
    if (_endDate)
        return _endDate;
    if (_endCount == 0 || !_startDate)
        return nullptr;
    JKWRepetitionInstance last = firstRepetitionInstance();
    // An instance with day 0 means there is none. With a count of 3 the walk stops at occurrence
    // 2. The 64-bit subtraction cannot overflow, even for the lowest count an int32_t can hold.
    for (JKWRepetitionInstance next = last; next.day != 0 && next.occurrence < int64_t(_endCount) - 1;) {
        next = nextRepetitionInstance(next);
        // Keeps the last real instance, which is the answer if the instances run out before the
        // count is reached.
        if (next.day != 0)
            last = next;
    }
    return last.day != 0 ? dateForInstance(last) : nullptr;
}

Ref<NSArray> JKWCalRepetition::daysOfTheWeek() {
    Ref<NSMutableArray> days = NSMutableArray::array();
    for (int32_t day = 0; day < 7; ++day)
        if (_dayOfWeekMask & (1u << day))
            days->addObject(JKWCalRepetitionDayOfWeek::dayOfWeek_weekNumber(day, _weekOfMonthIndex));
    return days;
}

Ref<NSArray> JKWCalRepetition::monthsOfTheYear() {
    Ref<NSMutableArray> months = NSMutableArray::array();
    for (int32_t month = firstMonth; month <= lastMonth; ++month)
        if (_monthOfYearMask & (1u << month))
            months->addObject(NSNumber::numberWithInt(month));
    return months;
}

Ref<NSArray> JKWCalRepetition::daysOfTheMonth() {
    Ref<NSMutableArray> days = NSMutableArray::array();
    for (int32_t day = firstMonthDay; day <= lastMonthDay; ++day)
        if (_absoluteDaysMask & (1u << day))
            days->addObject(NSNumber::numberWithInt(day));
    // Days counted from the end follow the others and get their minus sign back: "-1,15" comes out
    // as 15, -1.
    for (int32_t day = firstMonthDay; day <= lastMonthDay; ++day)
        if (_offsetDaysMask & (1u << day))
            days->addObject(NSNumber::numberWithInt(-day));
    return days;
}

Ref<NSMutableDictionary> JKWCalRepetition::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    if (_startDate)
        dictionary->setObject_forKey(_startDate, NS("startDate"));
    // A rule without an end gets no entry, and neither does one with a count but no start date.
    if (Ref<NSDate> end = endDate())
        dictionary->setObject_forKey(end, NS("endDate"));
    dictionary->setObject_forKey(rrule(), NS("RRULE"));
    return dictionary;
}
