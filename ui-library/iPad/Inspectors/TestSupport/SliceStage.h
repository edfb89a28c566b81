#pragma once
// A stacked slices pane in an inspector that offers the given slices and inspects the given
// objects, noting the inspector's change notices.
#include <initializer_list>
#include <vector>

#include "ui-library/iPad/Inspectors/TestSupport/InspectorFixture.h"
#include "ui-library/iPad/Inspectors/TestSupport/InspectorNotices.h"

namespace inspector_test {

class SliceStage : public InspectorStage {
protected:
    explicit SliceStage(CGFloat scale = 1) : InspectorStage(scale) {}

    void offer(std::initializer_list<YJIInspectorSlice*> slices) {
        std::vector<id> items(slices.begin(), slices.end());
        pane->setAvailableSlices(make<NSArray>(std::move(items)));
    }
    void inspect(std::initializer_list<NSObject*> objects) {
        pane->setInspectedObjects(arrayOf(objects));
        inspector->updateInterfaceFromInspectedObjects(YJIInspectorUpdateReasonDefault);
    }

    Ref<YJIStackedSlicesInspectorPane> pane = make<YJIStackedSlicesInspectorPane>();
    Ref<YJIInspector> inspector = make<YJIInspector>(pane.get(), YJIInspector::DefaultHeight);
    InspectorNotices notices{inspector};
};

}  // namespace inspector_test
