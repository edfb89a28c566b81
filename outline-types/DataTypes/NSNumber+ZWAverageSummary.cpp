/*
 * Tells averages from plain numbers by a cast and asks an average for its own figures.
 */
#include "outline-types/DataTypes/NSNumber+ZWAverageSummary.h"

#include "outline-types/DataTypes/ZWDecimalAverage.h"

// A null number counts as zero leaves, not one.
void getTotal_count(NSNumber* self, NSDecimal* total, NSUInteger* count) {
    if (auto* average = cast<ZWDecimalAverage>(self)) {
        average->getTotal_count(total, count);
        return;
    }
    *total = NSNumberDecimalValue(self);
    *count = self ? 1 : 0;
}

NSDecimal ZWDecimalValueOfNumber(NSNumber* number) {
    if (auto* average = cast<ZWDecimalAverage>(number))
        return average->decimalValue();
    return NSNumberDecimalValue(number);
}
