/*
 * Keeps the inspected objects and the slices, and updates the slices when new objects arrive or a
 * change ends. A change is bracketed by the two notices, with the slices refreshed after the
 * second.
 */
#include "ui-library/Inspectors/YJIInspector.h"

#include "platform/Foundation/NSNotificationCenter.h"
#include "ui-library/Inspectors/YJIInspectorSlice.h"

VORN_DEFINE_CLASS(YJIInspector, NSObject)

YJIInspector::~YJIInspector() {
    // A slice may outlive the inspector if something else holds it, so its pointer back is
    // cleared.
    for (const Ref<YJIInspectorSlice>& slice : _slices)
        slice->setInspector(nullptr);
}

void YJIInspector::inspectObjects(NSArray* objects) {
    // Null becomes an empty array.
    _inspectedObjects = objects ? Ref<NSArray>(objects) : NSArray::array();
    updateInterfaceFromInspectedObjects(0);
}

void YJIInspector::addSlice(YJIInspectorSlice* slice) {
    // Adding does not update the slice; it waits for the next update.
    _slices.emplace_back(slice);
    slice->setInspector(this);
}

void YJIInspector::willBeginChangingInspectedObjects() {
    NSNotificationCenter::defaultCenter()->postNotificationName_object(
        YJIInspectorWillBeginChangingInspectedObjectsNotification, this);
}

void YJIInspector::didEndChangingInspectedObjects() {
    // An observer may drop the last other reference, and the update below still needs the
    // inspector.
    Ref<YJIInspector> hold = this;
    NSNotificationCenter::defaultCenter()->postNotificationName_object(
        YJIInspectorDidEndChangingInspectedObjectsNotification, this);
    updateInterfaceFromInspectedObjects(YJIInspectorUpdateReasonObjectsEdited);
}

void YJIInspector::updateInterfaceFromInspectedObjects(NSUInteger reason) {
    // A slice's update may add or drop slices of the pane: walk a copy.
    std::vector<Ref<YJIInspectorSlice>> slices = _slices;
    for (const Ref<YJIInspectorSlice>& slice : slices)
        slice->updateInterfaceFromInspectedObjects(reason);
}
