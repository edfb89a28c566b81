#pragma once
// What the text inspector's slices share: one change made to each of a slice's appropriate
// objects between the inspector's notices of a change, the value text the objects share, and
// the well that shows a slice's label with that value.
#include <functional>

#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIInspectorTextWell.h"

void YJIChangeEachAppropriateObject(YJIInspectorSlice* slice, const std::function<void(NSObject*)>& change);

// The text every appropriate object gives, "Multiple" when they differ, empty without objects.
Ref<NSString> YJISharedValueText(YJIInspectorSlice* slice, const std::function<Ref<NSString>(NSObject*)>& textOf);

// Whether the object answers the protocol P and takes part in the slice's inspection: a slice
// reads and writes its objects through the protocol, so it takes only those that answer it.
template <class P>
bool YJIAnswersInspectionProtocol(NSObject* object, YJIInspectorSlice* slice) {
    return dynamic_cast<P*>(object) && YJIShouldBeInspectedByInspectorSlice<P>(object, slice);
}

// Label at the left, value at the right, as wide as the slice.
Ref<YJIInspectorTextWell> YJIMakeLabelledValueWell(NSString* label);
