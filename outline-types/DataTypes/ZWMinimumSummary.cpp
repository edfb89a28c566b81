/*
 * Sets up the extreme kind so that a value replaces the current one when it compares as ascending:
 * 2 replaces 3, another 3 does not.
 */
#include "outline-types/DataTypes/ZWMinimumSummary.h"

#include "outline-types/DataTypes/ZWExtremeSummaryKind.h"

VORN_DEFINE_CLASS(ZWMinimumSummary, ZWSummary)

const ZWConcreteSummary* ZWMinimumSummary::kind() {
    static const ZWExtremeSummaryKind<ZWMinimumSummary> shared(NS("minimum"), NS("Minimum"), ZWFourCharCode("Wkx5"), 2,
                                                              NSOrderedAscending);
    return &shared;
}
