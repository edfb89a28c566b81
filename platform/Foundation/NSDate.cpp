/*
 * Orders, prints and hashes dates by their single stored interval. Comparison and equality use the
 * exact value, while the text and the hash drop the fraction of a second.
 */
#include "platform/Foundation/NSDate.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(NSDate, NSObject)

Ref<NSDate> NSDate::distantPast() { return make<NSDate>(-63114076800.0); }

Ref<NSDate> NSDate::distantFuture() { return make<NSDate>(63113904000.0); }

NSComparisonResult NSDate::compare(NSDate* other) const {
    if (_sinceReferenceDate < other->_sinceReferenceDate)
        return NSOrderedAscending;
    if (_sinceReferenceDate > other->_sinceReferenceDate)
        return NSOrderedDescending;
    return NSOrderedSame;
}

// A null other or a tie gives this date back; laterDate does the same.
NSDate* NSDate::earlierDate(NSDate* other) { return other && other->_sinceReferenceDate < _sinceReferenceDate ? other : this; }

NSDate* NSDate::laterDate(NSDate* other) { return other && other->_sinceReferenceDate > _sinceReferenceDate ? other : this; }

Ref<NSString> NSDate::description() {
    // Clamped to years 1 through 9999 so that a NaN or huge interval cannot overflow time_t.
    double since1970 = std::isnan(timeIntervalSince1970()) ? 0 : timeIntervalSince1970();
    // Rounded down rather than toward zero, so half a second before 1970 prints as 23:59:59 of the
    // day before.
    auto seconds = static_cast<time_t>(std::floor(std::clamp(since1970, -62135596800.0, 253402300799.0)));
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &parts);
    return NSString::stringWithUTF8String(buffer);
}

bool NSDate::isEqual(NSObject* other) {
    auto* date = cast<NSDate>(other);
    return date && isEqualToDate(date);
}

NSUInteger NSDate::hash() {
    // Dropping the fraction still agrees with isEqual: intervals 5.2 and 5.9 both hash to 5, and
    // equal intervals hash alike.
    auto whole = static_cast<long long>(_sinceReferenceDate);
    return static_cast<NSUInteger>(whole ^ (whole >> 32));
}
