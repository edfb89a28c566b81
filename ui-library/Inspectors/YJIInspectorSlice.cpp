/*
 * Walks the objects that the slice's inspector inspects and hands on, in order, those the subclass
 * accepts. The collecting method is built on the walking one, so both apply the same filter.
 * Without an inspector the walk does nothing and the collected array is empty.
 */
#include "ui-library/Inspectors/YJIInspectorSlice.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "ui-library/Inspectors/YJIInspector.h"

VORN_DEFINE_CLASS(YJIInspectorSlice, UIViewController)

Ref<NSArray> YJIInspectorSlice::appropriateObjectsForInspection() {
    std::vector<id> objects;
    eachAppropriateObjectForInspection([&](NSObject* object) { objects.emplace_back(object); });
    return make<NSArray>(std::move(objects));
}

void YJIInspectorSlice::eachAppropriateObjectForInspection(const std::function<void(NSObject*)>& action) {
    if (!_inspector)
        return;
    // The action may change what the inspector inspects: hold the list being walked.
    Ref<NSArray> inspected = _inspector->inspectedObjects();
    for (const id& object : *inspected) {
        // Asked just before each action, so an earlier action can sway the answer for later
        // objects.
        if (isAppropriateForInspectedObject(object))
            action(object);
    }
}

bool YJIInspectorSlice::isAppropriateForInspectedObject(NSObject*) {
    KZRaiseAbstract(this, "isAppropriateForInspectedObject:");
}
