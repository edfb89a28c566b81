/*
 * Reads the colour of each appropriate object into the slice's value and writes a picked colour
 * back through the same pair of per-object methods. Both raise here, so a concrete slice must
 * override them.
 */
#include "ui-library/Inspectors/YJIAbstractColorInspectorSlice.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "ui-library/Inspectors/YJIInspectorSliceSupport.h"

VORN_DEFINE_CLASS(YJIAbstractColorInspectorSlice, YJIInspectorSlice)

Ref<HVColor> YJIAbstractColorInspectorSlice::colorForObject(NSObject*) { KZRaiseAbstract(this, "colorForObject:"); }

void YJIAbstractColorInspectorSlice::setColor_forObject(HVColor*, NSObject*) {
    KZRaiseAbstract(this, "setColor:forObject:");
}

void YJIAbstractColorInspectorSlice::updateInterfaceFromInspectedObjects(NSUInteger reason) {
    YJIInspectorSlice::updateInterfaceFromInspectedObjects(reason);
    std::vector<Ref<HVColor>> colors;
    // Collected in a local list first, so selectionValue() keeps the previous colours until every
    // object has been read.
    eachAppropriateObjectForInspection([&](NSObject* object) { colors.push_back(colorForObject(object)); });
    _selectionValue = std::move(colors);
}

void YJIAbstractColorInspectorSlice::colorPicked(HVColor* color) {
    YJIChangeEachAppropriateObject(this, [&](NSObject* object) { setColor_forObject(color, object); });
}
