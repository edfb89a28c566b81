#pragma once
// The vertical gradient behind every inspector pane, light at the top and darker at the bottom. A
// background view inside another continues the outer one's gradient instead of starting it again,
// and any view can ask for the colour at a height to match what lies behind it.
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIView.h"

// The gradient's colour at a fraction of its height (0 top, 1 bottom; not clamped), as red,
// green and blue from 0 to 1.
struct YJIInspectorGradientColor {
    CGFloat red, green, blue;
};
YJIInspectorGradientColor YJIInspectorGradientColorAtFraction(CGFloat fraction);

// Views that paint with the background's colours hear when they change.
class YJIInspectorBackgroundColorsObserver {
public:
    virtual ~YJIInspectorBackgroundColorsObserver() = default;
    virtual void containingInspectorBackgroundViewColorsChanged() = 0;
};
// Tells the view, when it observes the colours, and its whole subtree.
void YJIContainingInspectorBackgroundViewColorsChanged(UIView* view);

class YJIInspectorBackgroundView : public UIView {
    VORN_DECLARE_CLASS(YJIInspectorBackgroundView)
public:
    YJIInspectorBackgroundView() : YJIInspectorBackgroundView(CGRectZero) {}
    explicit YJIInspectorBackgroundView(CGRect frame);

    Class* layerClass() const override;
    // The gradient layer draws itself.
    bool displayLayer(CALayer*) override { return false; }
    void setFrame(CGRect frame) override;
    void layoutSubviews() override;

    // The colour at the height y of the given view (this view when null).
    Ref<UIColor> colorForYPosition_inView(CGFloat y, UIView* view);
    YJIInspectorGradientColor gradientColorForYPosition_inView(CGFloat y, UIView* view);
};
