#pragma once
// The alignment of the inspected paragraphs as a row of segments, left, centre, right and
// justified, each tagged with its alignment. Every alignment that occurs shows selected; pressing
// the one selected segment again sets natural alignment.
#include "ui-library/iPad/Inspectors/YJIInspectorSegmentedControl.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"

class YJIParagraphStyleInspectorSlice : public YJIInspectorSlice {
    VORN_DECLARE_CLASS(YJIParagraphStyleInspectorSlice)
public:
    YJIParagraphStyleInspectorSlice() = default;
    ~YJIParagraphStyleInspectorSlice() override;

    YJIInspectorSegmentedControl* alignmentControl() const { return _alignmentControl; }

    void loadView() override;
    void viewDidUnload() override;
    bool isAppropriateForInspectedObject(NSObject* object) override;
    void updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) override;
    void updateParagraphAlignmentSegmentedControl(YJIInspectorSegmentedControl* control);
    void changeParagraphAlignment(NSObject* sender);

private:
    Ref<YJIInspectorSegmentedControl> _alignmentControl;
};
