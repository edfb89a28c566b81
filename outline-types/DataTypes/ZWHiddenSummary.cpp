/*
 * A summary kind that answers nothing without reading a single child value. Its one kind object is
 * made on first use and shared.
 */
#include "outline-types/DataTypes/ZWHiddenSummary.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(ZWHiddenSummary, ZWSummary)

namespace {

class HiddenKind final : public ZWSummaryKind<ZWHiddenSummary> {
public:
    HiddenKind() : ZWSummaryKind(NS("hidden"), NS("Hidden"), ZWFourCharCode("Wkx1"), 5) {}
    // Accepts even a null class, which the average and extreme kinds refuse.
    bool validForValueClass(Class*) const override { return true; }
    id createSummarizedValueWithCallbacks_objectCount(const ZWSummaryCallbacks&, NSUInteger) const override {
        return nullptr;
    }
};

}  // namespace

const ZWConcreteSummary* ZWHiddenSummary::kind() {
    static const HiddenKind shared;
    return &shared;
}
