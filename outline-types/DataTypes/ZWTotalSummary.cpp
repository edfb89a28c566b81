/*
 * Adds up the numeric child values of a row in decimal arithmetic. The kind is a stateless shared
 * object that visits the children through the callbacks and leaves the row's own value unread.
 */
#include "outline-types/DataTypes/ZWTotalSummary.h"

#include "outline-types/DataTypes/NSNumber+ZWAverageSummary.h"
#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(ZWTotalSummary, ZWSummary)

namespace {

class TotalKind final : public ZWSummaryKind<ZWTotalSummary> {
public:
    TotalKind() : ZWSummaryKind(NS("sum"), NS("Total"), ZWFourCharCode("Wkx3"), 1) {}
    bool validForValueClass(Class* cls) const override {
        return cls && cls->isSubclassOfClass(NSNumber::classObject());
    }

    // Values that are not numbers (nothing, the null object) are left out.
    id createSummarizedValueWithCallbacks_objectCount(const ZWSummaryCallbacks& callbacks,
                                                      NSUInteger count) const override {
        NSDecimal sum{};
        // A separate flag tells a real sum of 0 from no numbers at all: children -2 and 2 give 0,
        // while only null objects give nothing.
        bool summed = false;
        ZWEachChildValue<NSNumber>(callbacks, count, [&](NSNumber* value) {
            NSDecimal addend = ZWDecimalValueOfNumber(value);
            NSDecimalAdd(&sum, &sum, &addend, NSRoundPlain);
            summed = true;
        });
        return summed ? make<NSDecimalNumber>(sum) : nullptr;
    }
};

}  // namespace

const ZWConcreteSummary* ZWTotalSummary::kind() {
    // Built on the first call and shared from then on, so the registry's pointer stays valid and
    // kinds can be compared by address.
    static const TotalKind shared;
    return &shared;
}
