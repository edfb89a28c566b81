#pragma once
// A two-colour linear gradient on a gradient layer, used for drop shadows along edges. It takes
// no touches: they fall through to the views behind it.
#include "platform/UIKit/UIView.h"

class YJIGradientView : public UIView {
    VORN_DECLARE_CLASS(YJIGradientView)
public:
    static constexpr CGFloat DropShadowThickness = 6;
    static CGFloat dropShadowThickness() { return DropShadowThickness; }

    YJIGradientView() : YJIGradientView(CGRectZero) {}
    explicit YJIGradientView(CGRect frame);

    // Fading from top to bottom: black at alpha 0.4 to clear when the flag is set, else the
    // other way round.
    static Ref<YJIGradientView> horizontalShadow(bool darkAtTop);
    // The same from left to right.
    static Ref<YJIGradientView> verticalShadow(bool darkAtLeft);

    void fadeHorizontallyFromColor_toColor(UIColor* from, UIColor* to);
    void fadeVerticallyFromColor_toColor(UIColor* from, UIColor* to);

    Class* layerClass() const override;
    // The gradient layer draws itself: the view leaves its display to it.
    bool displayLayer(CALayer*) override { return false; }
    UIView* hitTest_withEvent(CGPoint point, UIEvent* event) override;

private:
    void fade(UIColor* from, UIColor* to, CGPoint start, CGPoint end);
};
