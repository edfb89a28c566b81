#pragma once
// A slider for one component of a colour: a track shaded from the colour with the component at 0
// to the colour with it at 1 (a two-stop gradient, or a shading function where the track is not
// linear in RGB, as for hue), a knob showing the colour, and a label with the component's value
// on whichever side of the knob stays readable. A drag is one undo group and moves the knob
// without animation.
#include <string>
#include <unordered_map>

#include "platform/CoreGraphics/CGFunction.h"
#include "platform/CoreGraphics/CGGradient.h"
#include "platform/UIKit/UIControl.h"
#include "platform/UIKit/UILabel.h"

class HVColor;
class YJIColorComponentSliderKnobLayer;

class YJIColorComponentSlider : public UIControl {
    VORN_DECLARE_CLASS(YJIColorComponentSlider)
public:
    static constexpr CGFloat Height = 37;
    static constexpr CGFloat LabelInset = 8;
    // The label keeps its side while the value lies between these after the first layout.
    static constexpr float LabelLeftAbove = 0.55f;
    static constexpr float LabelRightBelow = 0.45f;

    enum LabelSide : int { LabelSideLeft = 0, LabelSideNotLaidOut = 1, LabelSideRight = 2 };

    YJIColorComponentSlider() : YJIColorComponentSlider(CGRectZero) {}
    explicit YJIColorComponentSlider(CGRect frame);
    ~YJIColorComponentSlider() override;
    static Ref<YJIColorComponentSlider> slider() { return make<YJIColorComponentSlider>(); }

    float value() const { return _value; }
    void setValue(float value);
    // The factor that turns the value into the number shown.
    float range() const { return _range; }
    void setRange(float range);
    // Given the value times the range, rounded; none means no label.
    NSString* formatString() const { return _formatString; }
    void setFormatString(NSString* format);
    bool representsAlpha() const { return _representsAlpha; }
    void setRepresentsAlpha(bool representsAlpha);
    bool needsShading() const { return _needsShading; }
    void setNeedsShading(bool needsShading) { _needsShading = needsShading; }
    HVColor* color() const { return _color; }
    // The knob shows the colour opaque, except on the opacity slider.
    void setColor(HVColor* color);
    // The luma of the track's colour at each end, which picks the label's colours.
    float leftLuma() const { return _leftLuma; }
    void setLeftLuma(float luma);
    float rightLuma() const { return _rightLuma; }
    void setRightLuma(float luma);
    bool inMiddleOfTouch() const { return _inMiddleOfTouch; }

    // Each takes the new object and drops the old one; at most one of them is used.
    void updateBackgroundShadingUsingFunction(CGFunction* function);
    void updateBackgroundShadingUsingGradient(CGGradient* gradient);
    CGFunction* shadingFunction() const { return _shadingFunction; }
    CGGradient* gradient() const { return _gradient; }

    YJIColorComponentSliderKnobLayer* knobLayer() const { return _knobLayer; }
    // Null until a layout with a format string.
    UILabel* label() const { return _label; }
    LabelSide labelSide() const { return _labelSide; }

    CGSize sizeThatFits(CGSize size) override { return CGSizeMake(size.width, Height); }
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    void setEnabled(bool enabled) override;

    bool beginTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) override;
    bool continueTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) override;
    void endTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) override;
    void cancelTrackingWithEvent(UIEvent* event) override;

    // The value a touch at x in the slider gives: 0 on a track no wider than the knob.
    float valueForTouchX(CGFloat x) const;

private:
    void setValueFromTouch(UITouch* touch);
    void finishTracking();
    void layOutLabel(CGRect bounds);
    CGSize labelSizeForText();

    float _value = 0;
    float _range = 100;
    Ref<NSString> _formatString = NS("%d %%");
    bool _representsAlpha = false;
    bool _needsShading = false;
    Ref<HVColor> _color;
    float _leftLuma = 0;
    float _rightLuma = 0;
    bool _inMiddleOfTouch = false;
    bool _undoGroupOpen = false;
    Ref<UILabel> _label;
    LabelSide _labelSide = LabelSideNotLaidOut;
    // The label's size for each text it has shown, in the font it was measured in.
    std::unordered_map<std::u16string, CGSize> _labelSizes;
    Ref<UIFont> _labelSizesFont;
    Ref<YJIColorComponentSliderKnobLayer> _knobLayer;
    Ref<CGFunction> _shadingFunction;
    Ref<CGGradient> _gradient;
};
