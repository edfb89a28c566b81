#pragma once
// The value of an average summary: a number (the average, as a double) that still knows the
// decimal total and the number of leaves it was made of, so that a parent's average counts
// every leaf below it once.
#include "platform/Foundation/NSDecimalNumber.h"

class ZWDecimalAverage final : public NSNumber {
    VORN_DECLARE_CLASS(ZWDecimalAverage)
public:
    ZWDecimalAverage(NSDecimal average, NSDecimal total, NSUInteger count);

    NSDecimal decimalValue() const { return _average; }
    void getTotal_count(NSDecimal* total, NSUInteger* count) const;

    // The decimal text of the average.
    Ref<NSString> description() override;
    Ref<NSString> descriptionWithLocale_indent(NSObject* locale, NSUInteger level) override;

private:
    NSDecimal _average;
    NSDecimal _total;
    NSUInteger _totalCount;
};
