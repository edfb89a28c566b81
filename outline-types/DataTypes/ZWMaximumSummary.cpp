/*
 * Sets up the extreme kind so that a value replaces the current one when it compares as
 * descending: 5 replaces 3, another 3 does not.
 */
#include "outline-types/DataTypes/ZWMaximumSummary.h"

#include "outline-types/DataTypes/ZWExtremeSummaryKind.h"

VORN_DEFINE_CLASS(ZWMaximumSummary, ZWSummary)

const ZWConcreteSummary* ZWMaximumSummary::kind() {
    static const ZWExtremeSummaryKind<ZWMaximumSummary> shared(NS("maximum"), NS("Maximum"), ZWFourCharCode("Wkx4"), 3,
                                                              NSOrderedDescending);
    return &shared;
}
