#pragma once
// A slice with nothing in it that takes the spare height a stacked pane hands to flexible
// slices, and none of its own.
#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"

class YJIEmptyPaddingInspectorSliceView : public UIView {
    VORN_DECLARE_CLASS(YJIEmptyPaddingInspectorSliceView)
public:
    using UIView::UIView;
};

class YJIEmptyPaddingInspectorSlice : public YJIInspectorSlice {
    VORN_DECLARE_CLASS(YJIEmptyPaddingInspectorSlice)
public:
    using YJIInspectorSlice::YJIInspectorSlice;

    bool isAppropriateForInspectedObject(NSObject*) override { return true; }
    CGFloat minimumHeightForWidth(CGFloat) override { return 0; }
    void loadView() override;
};
