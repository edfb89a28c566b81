/*
 * Turns touches along a shaded track into a value from 0 to 1 and places the knob and the number
 * label by that value. Setters such as setValue store a change and ask for a later layout or
 * redraw, while a drag lays out and draws at once so that the knob keeps up with the finger.
 * Placing the knob and reading a touch are inverse sums, both leaving half a knob free at each
 * end, so they have to change together. Targets hear of changes made by touch, not of those made
 * through setValue. Each touch opens at most one undo group, which its end or cancellation closes.
 */
#include "ui-library/iPad/Inspectors/YJIColorComponentSlider.h"

#include <algorithm>
#include <cmath>

#include "platform/Foundation/NSUndoManager.h"
#include "platform/QuartzCore/CATransaction.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UITouch.h"
#include "styled-text/Color/HVColor.h"
#include "ui-library/iPad/Inspectors/YJIColorComponentSliderKnobLayer.h"
#include "ui-library/iPad/Inspectors/YJIInspectorLook.h"
#include "ui-library/iPad/Inspectors/YJIInspectorValueEquality.h"
#include "ui-library/iPad/Inspectors/YJIInspectorWellDrawing.h"

VORN_DEFINE_CLASS(YJIColorComponentSlider, UIControl)

namespace {

// An opacity slider's left end shows the checkerboard, which reads as light.
constexpr float LightLuma = 255;

float clampUnit(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

}  // namespace

YJIColorComponentSlider::YJIColorComponentSlider(CGRect frame) : UIControl(frame) {
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin);
    setClearsContextBeforeDrawing(true);
    // The track has rounded ends, so what lies behind the slider must show through at the corners.
    setOpaque(false);
    setBackgroundColor(nullptr);
    // The drawing depends on the size: without this a resized track would be a stretched copy of
    // the old one.
    layer()->needsDisplayOnBoundsChange = true;
    _knobLayer = make<YJIColorComponentSliderKnobLayer>();
}

// Defined here, where the knob layer's type is complete; the header only declares its name.
YJIColorComponentSlider::~YJIColorComponentSlider() = default;

// The value is stored as given, and layoutSubviews clamps it for the knob. No action is sent, so a
// target can set the value in answer to one without starting a loop.
void YJIColorComponentSlider::setValue(float value) {
    if (value == _value)
        return;
    _value = value;
    setNeedsLayout();
}

void YJIColorComponentSlider::setRange(float range) {
    if (range == _range)
        return;
    _range = range;
    setNeedsLayout();
}

void YJIColorComponentSlider::setFormatString(NSString* format) {
    if (YJIInspectorValuesMatch(format, _formatString))
        return;
    _formatString = format ? NSString::stringWithString(format) : nullptr;
    // Sizes are kept by text, and the texts of the old format are unlikely to come back.
    _labelSizes.clear();
    setNeedsLayout();
}

// The knob's opacity is settled in setColor by the flag as it stands then, so this has to be set
// before the colour.
void YJIColorComponentSlider::setRepresentsAlpha(bool representsAlpha) {
    if (representsAlpha == _representsAlpha)
        return;
    _representsAlpha = representsAlpha;
    setNeedsDisplay();
}

// The lumas only choose the label's colours, so a layout is enough and the track is not redrawn.
void YJIColorComponentSlider::setLeftLuma(float luma) {
    if (luma == _leftLuma)
        return;
    _leftLuma = luma;
    setNeedsLayout();
}

void YJIColorComponentSlider::setRightLuma(float luma) {
    if (luma == _rightLuma)
        return;
    _rightLuma = luma;
    setNeedsLayout();
}

void YJIColorComponentSlider::setColor(HVColor* color) {
    _color = color;
    if (!color)
        _knobLayer->setColor(nullptr);
    else
        _knobLayer->setColor(_representsAlpha ? color : color->colorWithAlphaComponent(1).get());
}

void YJIColorComponentSlider::setEnabled(bool enabled) {
    UIControl::setEnabled(enabled);
    setNeedsLayout();
}

// Objects are compared by identity, so a changed shading has to come as a new object to be drawn.
void YJIColorComponentSlider::updateBackgroundShadingUsingFunction(CGFunction* function) {
    if (function == _shadingFunction)
        return;
    _shadingFunction = function;
    setNeedsDisplay();
}

void YJIColorComponentSlider::updateBackgroundShadingUsingGradient(CGGradient* gradient) {
    if (gradient == _gradient)
        return;
    _gradient = gradient;
    setNeedsDisplay();
}

void YJIColorComponentSlider::layoutSubviews() {
    UIControl::layoutSubviews();
    const CGRect b = bounds();
    const CGSize knob = YJIColorComponentSliderKnobLayer::knobSize();
    _knobLayer->setBounds(CGRectMake(0, 0, knob.width, knob.height));
    const float v = clampUnit(_value);
    const CGRect interior = YJIWellInteriorRect(b);
    // The knob's anchor point is its top left corner, so half its width is taken off the centre
    // again. With a knob 34 wide on a track 320 wide, 0.25 gives 17 + 71.5 - 17 = 71.5, which
    // floor brings to a whole 71.
    const CGFloat x = std::floor(std::ceil(knob.width / 2) + v * (b.size.width - knob.width) - knob.width / 2);
    const CGFloat y = std::floor(CGRectGetMidY(interior) - knob.height / 2);
    _knobLayer->setPosition(CGPointMake(x, y));
    if (_knobLayer->superlayer() != layer())
        layer()->addSublayer(_knobLayer);
    layOutLabel(b);
}

void YJIColorComponentSlider::layOutLabel(CGRect b) {
    if (!_formatString) {
        // The label is only taken out of the view, and a later format string puts the same one
        // back.
        if (_label)
            _label->removeFromSuperview();
        return;
    }
    if (!_label) {
        _label = make<UILabel>();
        _label->setFont(UIFont::boldSystemFontOfSize(UIFont::systemFontSize()));
        _label->setBackgroundColor(nullptr);
        _label->setOpaque(false);
        _label->setClearsContextBeforeDrawing(true);
    }
    // A value of 0.456 with a range of 100 shows as 46. The format string has to take an int.
    const int shown = static_cast<int>(std::rint(_value * _range));
    Ref<NSString> text = NSString::stringWithFormat(_formatString, shown);
    CGRect frame = _label->frame();
    // Most steps of a drag keep the number: the size is looked at again only when it changes.
    if (!YJIInspectorValuesMatch(text, _label->text())) {
        _label->setText(text);
        frame.size = labelSizeForText();
    }

    // The label sits on the side away from the knob, and the gap between the limits stops it from
    // flickering across. A first layout at 0.5 puts it left; it moves right below 0.45 and goes
    // back only above 0.55. In between neither branch runs, and x stays as in the label's current
    // frame.
    if (_value > LabelLeftAbove || (_value >= LabelRightBelow && _labelSide == LabelSideNotLaidOut)) {
        frame.origin.x = CGRectGetMinX(b) + LabelInset;
        _labelSide = LabelSideLeft;
    } else if (_value < LabelRightBelow) {
        frame.origin.x = CGRectGetMaxX(b) - frame.size.width - LabelInset;
        _labelSide = LabelSideRight;
    }
    frame.origin.y = std::rint(CGRectGetMinY(b) + (b.size.height - frame.size.height) * 0.5);

    // What counts is the track under the label, so the luma is that of the side just chosen.
    const float luma = _labelSide == LabelSideRight ? _rightLuma : (_representsAlpha ? LightLuma : _leftLuma);
    if (isEnabled()) {
        const bool dark = luma < 0.5f;
        _label->setTextColor(UIColor::colorWithWhite_alpha(dark ? 1 : 0, 1));
        _label->setShadowColor(UIColor::colorWithWhite_alpha(dark ? 0 : 1, 0.5));
    } else {
        // A disabled track is drawn without its shading, so the lumas say nothing about what lies
        // behind the text.
        _label->setTextColor(UIColor::blackColor());
        _label->setShadowColor(nullptr);
    }
    _label->setFrame(frame);
    if (_label->superview() != this)
        addSubview(_label);
}

// Measures the text the label holds now, so the new text has to be set before the call.
CGSize YJIColorComponentSlider::labelSizeForText() {
    // A drag runs through the same few hundred numbers again and again: laying out a text to
    // measure it costs far more than the rest of a step, so each text is measured once.
    if (_label->font() != _labelSizesFont.get()) {
        _labelSizes.clear();
        _labelSizesFont = _label->font();
    }
    // One lookup serves both cases: a known text returns its entry, and a new one gets an empty
    // entry that is filled at once.
    auto [entry, added] = _labelSizes.try_emplace(std::u16string(_label->text()->characters()));
    if (added)
        entry->second = _label->sizeThatFits(_label->bounds().size);
    return entry->second;
}

void YJIColorComponentSlider::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    const CGRect b = bounds();
    YJIDrawInspectorWell(context, b, YJIInspectorWellCornerTypeLargeRadius, false, true, [&](CGRect) {
        // Drawn before the shading, so that the translucent end of an opacity track lets it show
        // through.
        if (_representsAlpha)
            YJIDrawTransparencyCheckerboard(context, CGRectInset(b, 1, 1), CGSizeMake(1, 1));
        if (!isEnabled())
            return;
        // The colours run between points half the height in from each end, and the rounded ends
        // beyond are filled with the end colours. A track of 320 by 37 is shaded from 18.5 to
        // 301.5.
        const CGFloat h = b.size.height / 2;
        const CGPoint start = CGPointMake(CGRectGetMinX(b) + h, CGRectGetMinY(b));
        const CGPoint end = CGPointMake(CGRectGetMaxX(b) - h, CGRectGetMinY(b));
        // A gradient takes precedence if a function has been set as well.
        if (_gradient) {
            CGContextDrawLinearGradient(context, _gradient, start, end,
                                        kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation);
        } else if (_shadingFunction) {
            Ref<CGShading> shading =
                CGShadingCreateAxial(CGColorSpaceCreateDeviceRGB(), start, end, _shadingFunction, true, true);
            CGContextDrawShading(context, shading);
        }
    });
}

float YJIColorComponentSlider::valueForTouchX(CGFloat x) const {
    const CGSize knob = YJIColorComponentSliderKnobLayer::knobSize();
    const CGFloat travel = bounds().size.width - knob.width;
    // A track no wider than its knob has nowhere to move the knob to.
    if (!(travel > 0))
        return 0;
    // With a knob 34 wide on a track 234 wide, a touch at 117 gives 0.5, and one at 5 is clamped
    // to 0.
    return clampUnit(static_cast<float>((x - std::ceil(knob.width / 2)) / travel));
}

void YJIColorComponentSlider::setValueFromTouch(UITouch* touch) {
    const float v = valueForTouchX(touch->locationInView(this).x);
    // A finger that rests, or is dragged on past the end of the track, sends no further actions.
    if (v == _value)
        return;
    CATransaction::begin();
    // Layers animate a change of position by default, which would make the knob trail behind the
    // finger.
    CATransaction::setDisableActions(true);
    setValue(v);
    // Sent after the value is stored, so targets read the new one, and before the layout, so that
    // the colours and lumas they set in answer show in the same step.
    sendActionsForControlEvents(UIControlEventValueChanged);
    setNeedsLayout();
    layoutIfNeeded();
    _knobLayer->setNeedsDisplay();
    _knobLayer->displayIfNeeded();
    CATransaction::commit();
}

bool YJIColorComponentSlider::beginTrackingWithTouch_withEvent(UITouch* touch, UIEvent*) {
    if (NSUndoManager* undo = undoManager()) {
        // Opened before the first value is set, so that the jump to the touched point is undone
        // along with the rest of the drag.
        undo->beginUndoGrouping();
        _undoGroupOpen = true;
    }
    // Set before the first action goes out, so targets can tell that a drag is under way.
    _inMiddleOfTouch = true;
    setValueFromTouch(touch);
    return true;
}

bool YJIColorComponentSlider::continueTrackingWithTouch_withEvent(UITouch* touch, UIEvent*) {
    setValueFromTouch(touch);
    return true;
}

// The flag makes sure that only a group opened by this slider is closed, and only once.
void YJIColorComponentSlider::finishTracking() {
    if (_undoGroupOpen) {
        _undoGroupOpen = false;
        if (NSUndoManager* undo = undoManager())
            undo->endUndoGrouping();
    }
}

// The value stays where the last move left it, as the end of the touch is not read. The undo group
// closes last, so changes made during the superclass's handling still belong to it.
void YJIColorComponentSlider::endTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) {
    _inMiddleOfTouch = false;
    UIControl::endTrackingWithTouch_withEvent(touch, event);
    finishTracking();
}

// A cancelled drag keeps the value it had reached and closes its undo group like a finished one.
void YJIColorComponentSlider::cancelTrackingWithEvent(UIEvent* event) {
    _inMiddleOfTouch = false;
    UIControl::cancelTrackingWithEvent(event);
    finishTracking();
}
