// The relative date parser's reading of formatted dates: numbers, or a month name and numbers,
// separated by ".", "/", "-" or white space, in the order of the locale's short or medium date
// format, with rules that settle which number is which when the values do not fit that order.
#include <algorithm>
#include <utility>

#include "foundation/Formatters/TQRelativeDateParser.h"
#include "foundation/Formatters/TQRelativeDatePatterns.h"
#include "platform/Foundation/NSDateFormatter.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"

using TQRelativeDatePatterns::group;
using TQRelativeDatePatterns::matches;

namespace {

// Where people report a locale whose date format the parser cannot order.
NSString* const supportAddress = NS("support@vornix.invalid");

// The time of day and the era are taken along with the date, so a parsed date keeps those of the
// starting date and only day, month and year are replaced.
constexpr NSCalendarUnit moment = NSCalendarUnitEra | NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay |
                                  NSCalendarUnitHour | NSCalendarUnitMinute | NSCalendarUnitSecond;

Ref<NSString> formatOfStyle(NSDateFormatterStyle style) {
    Ref<NSDateFormatter> formatter = make<NSDateFormatter>();
    formatter->setDateStyle(style);
    return formatter->dateFormat();
}

// Positions count from 1 and must lie within the pieces. Text that does not begin with a number
// gives 0, which the caller uses to recognise a month name.
NSInteger pieceValue(NSArray* pieces, NSInteger position) {
    return cast<NSString>(pieces->objectAtIndex(static_cast<NSUInteger>(position - 1)))->intValue();
}

}  // namespace

// Splits the text, picks the order in which to read the pieces, lets
// _dateSetFromArray_withPositions settle day, month and year, and writes these over the starting
// date's components. Null means the text is not a date in this form.
Ref<NSDate> TQRelativeDateParser::
    _parseFormattedDate_withDate_withShortDateFormat_withMediumDateFormat_withLongDateFormat_withseparator_calendar(
        NSString* datePart, NSDate* startingDate, NSString* shortFormat, NSString* mediumFormat, NSString*,
        NSString* separator, NSCalendar* calendar) {
    Ref<NSDateComponents> components = startingDate ? calendar->components_fromDate(moment, startingDate) : nullptr;
    if (!components || !datePart || !separator || separator->length() == 0)
        return nullptr;
    Ref<NSMutableArray> pieces = NSMutableArray::arrayWithArray(datePart->componentsSeparatedByString(separator));
    // A closing separator, as in "3.4.", leaves an empty last piece that would otherwise be
    // counted as a third value.
    if (cast<NSString>(pieces->lastObject())->length() == 0)
        pieces->removeLastObject();

    // Three letters in a row suggest a written month, which the medium format is used for; purely
    // numeric dates follow the short format.
    NSString* format = matches(TQ_RELATIVE_DATE_PATTERN("[a-z][a-z][a-z]"), datePart) ? mediumFormat : shortFormat;
    Ref<NSString> formatSeparator = group(TQ_RELATIVE_DATE_PATTERN("^\\w+([\\./-])"), format, 1);
    DateElementOrder positions;
    // Hyphens are read as year-month-day, so "2024-03-05" is 5 March 2024, unless the locale's own
    // format uses hyphens and therefore sets the order itself.
    if (separator->isEqualToString(NS("-")) && !(formatSeparator && formatSeparator->isEqualToString(NS("-"))))
        positions = {3, 2, 1, formatSeparator};
    else
        positions = _dateElementOrderFromFormat(format);
    // With two pieces the year is normally the one left out, so its position moves to 3, past the
    // end, while day and month keep their relative order. Year-month-day turns into month-day, and
    // "03-05" is read as 5 March.
    if (pieces->count() == 2) {
        if (positions.month > 1 && positions.day == 1)
            positions = {1, 2, 3, positions.separator};
        else if (positions.day == 3 && positions.month < 3)
            positions = {2, 1, 3, positions.separator};
    }

    DateSet set = _dateSetFromArray_withPositions(pieces, positions);
    if (set.day == -1 && set.month == -1 && set.year == -1)
        return nullptr;
    // A date without a year whose month has already passed means next year: with a start in
    // November 2024, month 3 gives March 2025.
    if (set.year == -1 && set.month < components->month())
        set.year = components->year() + 1;
    // A missing day is -1 and becomes the first of the month, so "March 2024" yields 1 March 2024.
    components->setDay(std::max<NSInteger>(set.day, 1));
    if (set.month > 0)
        components->setMonth(set.month);
    if (set.year > 0)
        components->setYear(set.year);
    return calendar->dateFromComponents(components);
}

TQRelativeDateParser::DateElementOrder TQRelativeDateParser::_dateElementOrderFromFormat(NSString* format) {
    struct Order {
        TQRegularExpression* pattern;
        NSInteger day, month, year;
    };
    // The numbers are the 1-based places of day, month and year among the pieces. Between two
    // fields a pattern allows at most one character with optional white space around it, so a
    // format with a whole word there matches none of them.
    const Order orders[] = {
        {TQ_RELATIVE_DATE_PATTERN("[mM]+(\\s?)(\\S?)(\\s?)d+(\\s?)(\\S?)(\\s?)y+"), 2, 1, 3},
        {TQ_RELATIVE_DATE_PATTERN("d+(\\s?)(\\S?)(\\s?)[mM]+(\\s?)(\\S?)(\\s?)y+"), 1, 2, 3},
        {TQ_RELATIVE_DATE_PATTERN("y+(\\s?)(\\S?)(\\s?)[mM]+(\\s?)(\\S?)(\\s?)d+"), 3, 2, 1},
        {TQ_RELATIVE_DATE_PATTERN("y+(\\s?)(\\S?)(\\s?)d+(\\s?)(\\S?)(\\s?)[mM]+"), 2, 3, 1},
    };
    for (const Order& order : orders)
        if (matches(order.pattern, format))
            return {order.day, order.month, order.year, group(order.pattern, format, 1)};
    NSLog(NS("**PLEASE REPORT THIS LINE TO: %@ | Unparseable Custom Date Format. Date Format trying to parse is: %@; "
             "Short Format: %@; Medium Format: %@; Long Format: %@"),
          supportAddress, format, formatOfStyle(NSDateFormatterShortStyle), formatOfStyle(NSDateFormatterMediumStyle),
          formatOfStyle(NSDateFormatterLongStyle));
    // An unrecognised format is logged but does not stop parsing; day, month, year is assumed.
    return {1, 2, 3, NS(" ")};
}

TQRelativeDateParser::DateSet TQRelativeDateParser::_dateSetFromArray_withPositions(NSArray* pieces,
                                                                                    const DateElementOrder& positions) {
    // In a DateSet, -1 marks a value that was not given, and all three at -1 mean that the pieces
    // could not be read.
    const DateSet none = {-1, -1, -1};
    const NSInteger count = static_cast<NSInteger>(pieces->count());
    // One piece (or none) gives no order to read it by.
    if (count < 2)
        return none;
    NSInteger monthPosition = positions.month;
    bool monthMoved = false;

    NSInteger day = -1;
    if (positions.day <= count) {
        day = pieceValue(pieces, positions.day);
        // Zero here usually means a month name stands where the day was expected, so the two
        // places are swapped. For "March 5 2024" read as day-month-year, the day becomes 5 and the
        // month is sought in piece 1.
        if (day == 0) {
            day = positions.month > count ? -1 : pieceValue(pieces, positions.month);
            monthPosition = positions.day;
            monthMoved = true;
        }
    }

    NSInteger year = -1;
    bool holdsYear = positions.year <= count;
    if (holdsYear) {
        year = pieceValue(pieces, positions.year);
        // The "0" prefix tells a real year such as "00" from text, since both convert to 0.
        if (year == 0 && !cast<NSString>(pieces->objectAtIndex(static_cast<NSUInteger>(positions.year - 1)))
                              ->hasPrefix(NS("0"))) {
            year = -1;
            // The month can stand in the year's place as well: "5 2024 March" read as
            // day-month-year takes 2024 from piece 2 and the month from piece 3. If the month was
            // already found in the day's place, the year is simply missing.
            if (!monthMoved) {
                year = positions.month > count ? -1 : pieceValue(pieces, positions.month);
                monthPosition = positions.year;
            }
        }
    }

    NSInteger month = -1;
    if (monthPosition <= count) {
        Ref<NSString> piece = cast<NSString>(pieces->objectAtIndex(static_cast<NSUInteger>(monthPosition - 1)))
                                  ->lowercaseString();
        bool named = false;
        // Full names are tried first, then the two short lists. The whole piece must equal a name,
        // ignoring case; otherwise it is read as a number.
        for (NSArray* names : {_months.get(), _shortmonths.get(), _alternateShortmonths.get()}) {
            for (NSUInteger i = 0; i < names->count() && !named; ++i) {
                Ref<NSString> name = cast<NSString>(names->objectAtIndex(i))->lowercaseString();
                if (name->isEqualToString(piece)) {
                    month = _monthIndexForString(name) + 1;
                    named = true;
                }
            }
            if (named)
                break;
        }
        if (!named)
            month = piece->intValue();
    }

    DateSet set = none;
    // The values now decide: above 31 can only be a year, and above 12 cannot be a month. Read as
    // day-month-year, "2024/3/15" gives day 2024, which is moved to the year, making 15 March
    // 2024. Read as month-day-year, "15/3/2024" gives month 15, which trades places with the day
    // for the same date.
    if (count == 3) {
        if (day > 31) {
            if (year > 31)
                return none;
            set = month > 12 && year <= 12 ? DateSet{month, year, day} : DateSet{year, month, day};
        } else if (month >= 13 && year < 13) {
            set = {day, year, month};
        } else if (day >= 13) {
            set = {day, month, year};
        } else if (month > 31) {
            set = {year, day, month};
        } else if (month > 12) {
            set = {month, day, year};
        } else {
            set = {day, month, year};
        }
    } else if (count == 2) {
        if (day > 31) {
            if (year > 31 || month > 12)
                return none;
            set = day > 0 && year > 0 && month < 0 ? DateSet{month, year, day} : DateSet{year, month, day};
        } else if (month > 12) {
            // A second value too large for a month is taken as the year. "3/2024" read as
            // day-month becomes month 3 of 2024 with no day.
            if (year > 12)
                return none;
            set = day > 0 && year < 0 ? DateSet{year, day, month} : DateSet{day, year, month};
        } else {
            // When year and day were read but no month, a is -1 and b is the day's number. Year 3
            // and day 24 then fall under b > 12, making 3 the month and 24 the year.
            auto [a, b] = year > 0 && day > 0 && month < 0 ? std::pair{month, day} : std::pair{day, month};
            if (a > 31)
                set = {year, b, a};
            else if (b > 12)
                set = {a, year, b};
            else if (year > 0 && a > 0 && b < 0)
                set = {b, a, year};
            else
                set = {a, b, year};
        }
    } else {
        // Reached with four or more pieces, which are taken in the format's order without
        // rearranging.
        set = {day, month, year};
    }

    // Some rearrangements can still leave an impossible month or day. Rejecting them here keeps
    // the calendar from rolling the excess over into another month or year.
    if (set.month > 12 || set.day > 31)
        return none;
    // Two-digit years split at 90: 24 becomes 2024 and 95 becomes 1995. A missing year stays at
    // -1.
    if (holdsYear && set.year >= 0 && set.year <= 89)
        set.year += 2000;
    else if (holdsYear && set.year >= 90 && set.year <= 99)
        set.year += 1900;
    return set;
}
