#pragma once
// A strip of square pictures in a well shaded like a cylinder, with a mark at its middle. When a
// flick comes to rest the item nearest the mark becomes the selection and the strip snaps it
// under the mark; a tap selects an item directly. Each item stands for a value.
#include <atomic>
#include <vector>

#include "platform/CoreGraphics/CGFunction.h"
#include "platform/UIKit/UIControl.h"
#include "ui-library/iPad/Inspectors/YJIInspectorOptionWheelScrollView.h"
#include "ui-library/iPad/Inspectors/YJIInspectorOptionWheelSelectionIndicator.h"

// From white in the middle to grey 0.53 at both ends, slowly at first and steeply near the edges.
CGFunction* YJIOptionWheelShading();

class YJIInspectorOptionWheel : public UIControl,
                                public UIScrollViewDelegate,
                                public YJIInspectorOptionWheelItemSource {
    VORN_DECLARE_CLASS(YJIInspectorOptionWheel)
public:
    YJIInspectorOptionWheel() : YJIInspectorOptionWheel(CGRectZero) {}
    explicit YJIInspectorOptionWheel(CGRect frame);
    ~YJIInspectorOptionWheel() override;

    YJIInspectorOptionWheelItem* addItemWithImage_value(UIImage* image, NSObject* value);
    YJIInspectorOptionWheelItem* addItemWithImageNamed_value(NSString* name, NSObject* value);
    // Taken as they are: no glow, no tap action. Nothing is selected afterwards.
    void setItems(const std::vector<Ref<YJIInspectorOptionWheelItem>>& items);
    const std::vector<Ref<YJIInspectorOptionWheelItem>>& items() const { return _items; }
    const std::vector<Ref<YJIInspectorOptionWheelItem>>& optionWheelItems() const override { return _items; }

    YJIInspectorOptionWheelItem* selectedItem() const { return _selectedItem.get(); }
    Ref<NSObject> selectedValue() const;
    // Programmatic: no value-changed. A value no item has changes nothing.
    void setSelectedValue(NSObject* value) { setSelectedValue_animated(value, true); }
    void setSelectedValue_animated(NSObject* value, bool animated);
    bool showHighlight() const { return _showHighlight; }
    void setShowHighlight(bool show) { _showHighlight = show; }

    YJIInspectorOptionWheelScrollView* scrollView() const { return _scrollView.get(); }
    YJIInspectorOptionWheelSelectionIndicator* selectionIndicator() const { return _selectionIndicator.get(); }

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

    void scrollViewDidEndDragging_willDecelerate(UIScrollView* scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(UIScrollView* scrollView) override;

    YJIInspectorOptionWheelItem* _closestItemToCenter();
    void _snapToSelectionAnimated(bool animated);
    void _selectClosestItemAndSendAction();
    void _selectOptionWheelItem(NSObject* sender);
    static Ref<UIImage> _imageWithHighlight(UIImage* image);

private:
    void select(YJIInspectorOptionWheelItem* item);

    Ref<YJIInspectorOptionWheelSelectionIndicator> _selectionIndicator;
    Ref<YJIInspectorOptionWheelScrollView> _scrollView;
    std::vector<Ref<YJIInspectorOptionWheelItem>> _items;
    Ref<YJIInspectorOptionWheelItem> _selectedItem;
    std::atomic<bool> _showHighlight = false;
};
