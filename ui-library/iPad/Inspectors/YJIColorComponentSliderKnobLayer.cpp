/*
 * Draws the knob from back to front: a checkerboard if the colour is translucent, the colour
 * itself, then the picture whose rim frames it. The picture also sets the knob's size, on which
 * the slider's layout and touch sums rest.
 */
#include "ui-library/iPad/Inspectors/YJIColorComponentSliderKnobLayer.h"

#include "platform/UIKit/UIGraphics.h"
#include "styled-text/Color/HVColor.h"
#include "ui-library/iPad/Inspectors/YJIInspectorLook.h"

VORN_DEFINE_CLASS(YJIColorComponentSliderKnobLayer, CALayer)

namespace {

// The interior the colour fills, clear of the knob picture's rim.
constexpr CGFloat KnobColorInset = 6;

}  // namespace

Ref<UIImage> YJIColorComponentSliderKnobLayer::knobImage() {
    // The named images keep it once read, for the screen's scale.
    return UIImage::imageNamed(NS("YJIColorComponentSliderKnob.png"));
}

CGSize YJIColorComponentSliderKnobLayer::knobSize() {
    Ref<UIImage> image = knobImage();
    // Without a picture the size is zero, and the knob's travel becomes the full width of the
    // track.
    return image ? image->size() : CGSizeZero;
}

YJIColorComponentSliderKnobLayer::YJIColorComponentSliderKnobLayer() {
    // Makes the layer's position its top left corner, as the slider's layout expects.
    setAnchorPoint(CGPointMake(0, 0));
    needsDisplayOnBoundsChange = true;
    if (Ref<UIImage> image = knobImage())
        setContentsScale(image->scale());
}

YJIColorComponentSliderKnobLayer::~YJIColorComponentSliderKnobLayer() = default;

void YJIColorComponentSliderKnobLayer::setColor(HVColor* color) {
    _color = color;
    setNeedsDisplay();
}

void YJIColorComponentSliderKnobLayer::drawInContext(CGContextRef context) {
    const CGRect interior = CGRectInset(bounds(), KnobColorInset, KnobColorInset);
    if (_color) {
        if (_color->alphaComponent() < 1) {
            // Lined up with the track's checkerboard, which starts at (1, 1) of the slider.
            CGPoint phase = CGPointMake(1, 1);
            // With the knob at (100, 2), the slider's (1, 1) is (-99, -1) in here. A fixed phase
            // would carry the pattern along with the knob.
            if (CALayer* parent = superlayer())
                phase = convertPoint_fromLayer(phase, parent);
            YJIDrawTransparencyCheckerboard(context, interior, CGSizeMake(phase.x, phase.y));
        }
        CGContextSetFillColorWithColor(context, _color->platformColor()->CGColor());
        CGContextFillRect(context, interior);
    }
    if (Ref<UIImage> image = knobImage()) {
        // UIImage draws into UIKit's current context, so the layer's has to be pushed first.
        UIGraphicsPushContext(context);
        image->drawInRect(bounds());
        UIGraphicsPopContext();
    }
}
