/*
 * Formats seven consecutive days, starting from a known Sunday, with the current locale's
 * one-letter weekday pattern.
 */
#include "app/Classes/Editors/WeekdaySymbols.h"

#include "platform/Foundation/NSDateFormatter.h"
#include "platform/Foundation/NSLocale.h"
#include "platform/Foundation/NSTimeZone.h"

namespace {

// Noon (GMT) of Sunday, 7 January 2001, in seconds since the reference date.
constexpr NSTimeInterval ReferenceSundayNoon = 6 * 86400 + 12 * 3600;

}  // namespace

Ref<NSArray> EditorVeryShortWeekdaySymbols() {
    Ref<NSDateFormatter> formatter = make<NSDateFormatter>();
    formatter->setLocale(NSLocale::currentLocale().get());
    // Must agree with the reference time, which is noon GMT; a zone far enough from GMT could
    // shift the weekday.
    formatter->setTimeZone(NSTimeZone::timeZoneForSecondsFromGMT(0).get());
    formatter->setDateFormat(NS("EEEEE"));
    Ref<NSMutableArray> symbols = NSMutableArray::array();
    for (int day = 0; day < 7; ++day) {
        Ref<NSString> symbol = formatter->stringFromDate(
            NSDate::dateWithTimeIntervalSinceReferenceDate(ReferenceSundayNoon + day * 86400.0).get());
        // An empty string stands in for a missing symbol, so that index 0 remains Sunday and the
        // array has seven entries.
        symbols->addObject(symbol ? symbol.get() : NS(""));
    }
    return symbols;
}
