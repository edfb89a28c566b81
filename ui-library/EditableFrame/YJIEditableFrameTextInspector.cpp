/*
 * Keeps the one maker function last set and calls it for each inspector asked for.
 */
#include "ui-library/EditableFrame/YJIEditableFrameTextInspector.h"

VORN_DEFINE_CLASS(YJIEditableFrameTextInspector, NSObject)

namespace {

YJIEditableFrameTextInspector::Maker& registeredMaker() {
    // A static inside the function is ready even when a maker is registered during program
    // start-up.
    static YJIEditableFrameTextInspector::Maker maker = nullptr;
    return maker;
}

}  // namespace

void YJIEditableFrameTextInspector::setMaker(Maker maker) { registeredMaker() = maker; }

Ref<YJIEditableFrameTextInspector> YJIEditableFrameTextInspector::inspectorForFrame(YJIEditableFrame* frame) {
    Maker maker = registeredMaker();
    return maker ? maker(frame) : nullptr;
}
