/*
 * Averages over leaves by adding up decimal totals and leaf counts separately and dividing once at
 * the end. The answer carries its total and count along, so that the next level up can take them
 * apart again with getTotal_count instead of averaging averages.
 */
#include "outline-types/DataTypes/ZWAverageSummary.h"

#include "outline-types/DataTypes/NSNumber+ZWAverageSummary.h"
#include "outline-types/DataTypes/ZWDecimalAverage.h"
#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(ZWAverageSummary, ZWSummary)

namespace {

class AverageKind final : public ZWSummaryKind<ZWAverageSummary> {
public:
    AverageKind() : ZWSummaryKind(NS("average"), NS("Average Leaves"), ZWFourCharCode("Wkx6"), 4) {}
    bool validForValueClass(Class* cls) const override {
        return cls && cls->isSubclassOfClass(NSNumber::classObject());
    }

    id createSummarizedValueWithCallbacks_objectCount(const ZWSummaryCallbacks& callbacks,
                                                      NSUInteger count) const override {
        NSDecimal total{};
        NSUInteger leaves = 0;
        // A child with total 6 over 3 leaves and one with total 10 over 1 leaf give 16 over 4, an
        // average of 4; averaging their averages 2 and 10 would give 6.
        ZWEachChildValue<NSNumber>(callbacks, count, [&](NSNumber* value) {
            NSDecimal childTotal;
            NSUInteger childLeaves;
            getTotal_count(value, &childTotal, &childLeaves);
            NSDecimalAdd(&total, &total, &childTotal, NSRoundPlain);
            leaves += childLeaves;
        });
        // With no leaves counted there is no average, and the division below would be by zero.
        if (leaves == 0)
            return nullptr;
        NSDecimal divisor = NSNumberDecimalValue(NSNumber::numberWithUnsignedInt(leaves));
        NSDecimal average;
        NSDecimalDivide(&average, &total, &divisor, NSRoundPlain);
        return make<ZWDecimalAverage>(average, total, leaves);
    }
};

}  // namespace

const ZWConcreteSummary* ZWAverageSummary::kind() {
    static const AverageKind shared;
    return &shared;
}

Class* ZWAverageSummary::valueClass() { return ZWDecimalAverage::classObject(); }
