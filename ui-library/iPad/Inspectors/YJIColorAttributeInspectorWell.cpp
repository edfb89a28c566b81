/*
 * Draws a colour into the interior of a text well, either in a swatch at the right end or over the
 * whole well. Both setters only store a value and ask for a redraw; swatchRect() then decides the
 * area while drawing. The layers go from the inherited fill through a checker to the colour and
 * the swatch's edge, and their order matters because later ones cover earlier ones.
 */
#include "ui-library/iPad/Inspectors/YJIColorAttributeInspectorWell.h"

#include <cmath>

#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(YJIColorAttributeInspectorWell, YJIInspectorTextWell)

namespace {

void fillRect(CGContextRef context, CGRect rect, CGFloat white, CGFloat alpha) {
    CGContextSetGrayFillColor(context, white, alpha);
    CGContextFillRect(context, rect);
}

void strokeVerticalLine(CGContextRef context, CGFloat x, CGRect rect, CGFloat white, CGFloat alpha) {
    fillRect(context, CGRectMake(x, CGRectGetMinY(rect), 1, rect.size.height), white, alpha);
}

}  // namespace

YJIColorAttributeInspectorWell::YJIColorAttributeInspectorWell(CGRect frame) : YJIInspectorTextWell(frame) {
    setStyle(YJIInspectorTextWellStyleLabelAndValue);
    setNavigationArrowRightView();
}

void YJIColorAttributeInspectorWell::setColor(HVColor* color) {
    // The pointer test also covers null to null; a change between null and a colour goes on to
    // redraw.
    if (color == _color || (color && _color && color->isEqual(_color)))
        return;
    _color = color;
    setNeedsDisplay();
}

void YJIColorAttributeInspectorWell::setSingleSwatch(bool singleSwatch) {
    if (singleSwatch == _singleSwatch)
        return;
    _singleSwatch = singleSwatch;
    setNeedsDisplay();
}

CGRect YJIColorAttributeInspectorWell::swatchRect() const {
    const CGRect b = bounds();
    if (_singleSwatch)
        return b;
    // One point narrower than high: bounds of 100 by 46 give a swatch 45 wide starting at x 55.
    const CGFloat width = b.size.height - 1;
    return CGRectMake(CGRectGetMaxX(b) - width, CGRectGetMinY(b), width, b.size.height);
}

void YJIColorAttributeInspectorWell::drawInteriorFillWithRect(CGRect rect) {
    YJIInspectorTextWell::drawInteriorFillWithRect(rect);
    if (!_color)
        return;
    CGContextRef context = UIGraphicsGetCurrentContext();
    const CGRect swatch = swatchRect();
    if (_color->alphaComponent() < 1) {
        fillRect(context, swatch, 1, 1);
        // Rounding down keeps the checker's inner edges on whole points. For the swatch at 55, 45
        // by 46, the middle 77.5, 23 becomes 77, 23, so the grey squares are 22 by 23 and 23 by
        // 23, at opposite corners.
        const CGPoint mid = CGPointMake(std::floor(CGRectGetMidX(swatch)), std::floor(CGRectGetMidY(swatch)));
        fillRect(context,
                 CGRectMake(CGRectGetMinX(swatch), CGRectGetMinY(swatch), mid.x - CGRectGetMinX(swatch),
                            mid.y - CGRectGetMinY(swatch)),
                 0.85, 1);
        fillRect(context, CGRectMake(mid.x, mid.y, CGRectGetMaxX(swatch) - mid.x, CGRectGetMaxY(swatch) - mid.y),
                 0.85, 1);
    }
    // Filled over the checker, so a translucent colour lets it show through.
    CGContextSetFillColorWithColor(context, _color->platformColor()->CGColor());
    CGContextFillRect(context, swatch);
    if (!_singleSwatch) {
        // A dark line at the swatch's left edge and a light one beside it set it off from the
        // well; a colour filling the whole well needs no such edge.
        strokeVerticalLine(context, CGRectGetMinX(swatch), swatch, 0, 0.15);
        strokeVerticalLine(context, CGRectGetMinX(swatch) + 1, swatch, 1, 0.35);
    }
}
