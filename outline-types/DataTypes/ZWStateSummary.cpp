#include "outline-types/DataTypes/ZWStateSummary.h"

#include "outline-types/DataTypes/ZWPopulation.h"
#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(ZWStateSummary, ZWSummary)

namespace {

class StateKind final : public ZWSummaryKind<ZWStateSummary> {
public:
    StateKind() : ZWSummaryKind(NS("state"), NS("State"), ZWFourCharCode("Wkx2"), 0) {}
    bool validForValueClass(Class* cls) const override {
        return cls && cls->isSubclassOfClass(ZWPopulation::classObject());
    }

    // The children's populations added up, leaving out the empty ones. Without any, the own
    // value stands, except that an own value of "some" cannot stand for a row whose children
    // say nothing: it becomes none.
    id createSummarizedValueWithCallbacks_objectCount(const ZWSummaryCallbacks& callbacks,
                                                      NSUInteger count) const override {
        Ref<ZWPopulation> own = cast<ZWPopulation>(callbacks.ownValue());
        if (own && own->totalPopulation() == 0)
            return own;
        uint64_t population = 0, total = 0;
        bool counted = false;
        ZWEachChildValue<ZWPopulation>(callbacks, count, [&](ZWPopulation* child) {
            if (child->totalPopulation() == 0)
                return;
            population += child->population();
            total += child->totalPopulation();
            counted = true;
        });
        if (counted)
            return ZWPopulation::newPopulation_ofTotal(population, total);
        if (own && own->populationState() == ZWPopulationStateSome)
            return ZWPopulation::newPopulation_ofTotal(0, 1);
        return own;
    }
};

}  // namespace

const ZWConcreteSummary* ZWStateSummary::kind() {
    static const StateKind shared;
    return &shared;
}
