#pragma once
// The average over all leaves below a parent (not the average of its children's averages): each
// child counts with the total and the number of leaves its value was made of.
#include "outline-types/DataTypes/ZWSummary.h"

class ZWAverageSummary final : public ZWSummary {
    VORN_DECLARE_CLASS(ZWAverageSummary)
public:
    explicit ZWAverageSummary(NSString* modelKeyPath) : ZWSummary(modelKeyPath, classObject()) {}
    static const ZWConcreteSummary* kind();
    const ZWConcreteSummary* summaryKind() const override { return kind(); }
    // The class of the values it answers: ZWDecimalAverage.
    static Class* valueClass();
};
