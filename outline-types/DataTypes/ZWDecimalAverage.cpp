/*
 * Keeps the decimal average beside the double that the base number is built from, together with
 * the total and leaf count behind it. The text is made from the decimal, not from the double.
 */
#include "outline-types/DataTypes/ZWDecimalAverage.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(ZWDecimalAverage, NSNumber)

ZWDecimalAverage::ZWDecimalAverage(NSDecimal average, NSDecimal total, NSUInteger count)
    : NSNumber(make<NSDecimalNumber>(average)->doubleValue()), _average(average), _total(total), _totalCount(count) {}

void ZWDecimalAverage::getTotal_count(NSDecimal* total, NSUInteger* count) const {
    *total = _total;
    *count = _totalCount;
}

Ref<NSString> ZWDecimalAverage::description() { return make<NSDecimalNumber>(_average)->description(); }

// Locale and indent are ignored.
Ref<NSString> ZWDecimalAverage::descriptionWithLocale_indent(NSObject*, NSUInteger) { return description(); }
