#pragma once
// The small triangle over the middle of the option wheel, filled with the colour of the
// inspector background behind the wheel so that it seems cut out of it.
#include "platform/UIKit/UIColor.h"
#include "ui-library/iPad/Inspectors/YJIInspectorBackgroundView.h"

class YJIInspectorOptionWheelSelectionIndicator : public UIView, public YJIInspectorBackgroundColorsObserver {
    VORN_DECLARE_CLASS(YJIInspectorOptionWheelSelectionIndicator)
public:
    YJIInspectorOptionWheelSelectionIndicator() : YJIInspectorOptionWheelSelectionIndicator(CGRectMake(0, 0, 20, 12)) {}
    explicit YJIInspectorOptionWheelSelectionIndicator(CGRect frame);

    UIColor* color() const { return _color.get(); }
    // Asks the outermost view around that knows the background's colours; white without one.
    void updateColor();
    void containingInspectorBackgroundViewColorsChanged() override { updateColor(); }
    void drawRect(CGRect rect) override;

private:
    Ref<UIColor> _color;
};
