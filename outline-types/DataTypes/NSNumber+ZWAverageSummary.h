#pragma once
// NSNumber(ZWAverageSummary): what a number contributes to an average over leaves. An average
// brings its decimal total and its number of leaves; any other number is one leaf of its own
// decimal value.
#include "platform/Foundation/NSDecimalNumber.h"

void getTotal_count(NSNumber* self, NSDecimal* total, NSUInteger* count);

// The decimal value of any number, an average's included.
NSDecimal ZWDecimalValueOfNumber(NSNumber* number);
