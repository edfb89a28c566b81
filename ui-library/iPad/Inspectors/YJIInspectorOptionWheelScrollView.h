#pragma once
// The option wheel's strip: square items in a row with a point between them, inset so that the
// first and the last item can scroll to the middle.
#include <vector>

#include "platform/UIKit/UIScrollView.h"
#include "ui-library/iPad/Inspectors/YJIInspectorOptionWheelItem.h"

// Where the strip finds the items it lays out.
class YJIInspectorOptionWheelItemSource {
public:
    virtual ~YJIInspectorOptionWheelItemSource() = default;
    virtual const std::vector<Ref<YJIInspectorOptionWheelItem>>& optionWheelItems() const = 0;
};

class YJIInspectorOptionWheelScrollView : public UIScrollView {
    VORN_DECLARE_CLASS(YJIInspectorOptionWheelScrollView)
public:
    using UIScrollView::UIScrollView;

    void setItemSource(YJIInspectorOptionWheelItemSource* source) { _itemSource = source; }
    void layoutSubviews() override;

private:
    YJIInspectorOptionWheelItemSource* _itemSource = nullptr;
};
