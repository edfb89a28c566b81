#pragma once
// The knob of a colour component slider: the colour it stands for, over the transparency
// checkerboard when it is translucent, under the knob picture.
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/UIImage.h"

class HVColor;

class YJIColorComponentSliderKnobLayer : public CALayer {
    VORN_DECLARE_CLASS(YJIColorComponentSliderKnobLayer)
public:
    YJIColorComponentSliderKnobLayer();
    ~YJIColorComponentSliderKnobLayer() override;

    // The knob picture and its size, which every knob shares.
    static Ref<UIImage> knobImage();
    static CGSize knobSize();

    HVColor* color() const { return _color; }
    // Redraws.
    void setColor(HVColor* color);

    void drawInContext(CGContextRef context) override;

private:
    Ref<HVColor> _color;
};
