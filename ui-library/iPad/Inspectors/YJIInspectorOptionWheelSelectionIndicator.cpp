/*
 * Draws the wheel's mark, a triangle pointing down, filled to blend with the inspector's
 * background. The wheel calls updateColor after placing the mark; it looks up the view tree for a
 * background, stores the colour and asks for a redraw only if it changed. Drawing then uses the
 * stored colour.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorOptionWheelSelectionIndicator.h"

#include "platform/UIKit/UIGraphics.h"
#include "ui-library/iPad/Inspectors/YJIStackedSlicesInspectorPane.h"

VORN_DEFINE_CLASS(YJIInspectorOptionWheelSelectionIndicator, UIView)

namespace {

// The background colour at a height of the given view, as the view knows it; null when it does
// not know the background.
Ref<UIColor> backgroundColourFrom(UIView* candidate, CGFloat y, UIView* view) {
    if (auto* background = cast<YJIInspectorBackgroundView>(candidate))
        return background->colorForYPosition_inView(y, view);
    if (auto* pane = cast<YJIStackedSlicesInspectorPaneContentView>(candidate))
        return pane->colorForYPosition_inView(y, view);
    return nullptr;
}

bool knowsBackground(UIView* view) {
    // Must name the same classes as backgroundColourFrom, or updateColor could settle on a view
    // that yields no colour.
    return cast<YJIInspectorBackgroundView>(view) || cast<YJIStackedSlicesInspectorPaneContentView>(view);
}

// Leaves the top side open: the fill closes it, while the outline strokes just the two slanted
// sides. The tip stops two points above the bottom, leaving room for the shadow.
void addTrianglePath(CGContextRef context, CGRect bounds) {
    CGContextMoveToPoint(context, CGRectGetMinX(bounds), CGRectGetMinY(bounds));
    CGContextAddLineToPoint(context, CGRectGetMidX(bounds), CGRectGetMaxY(bounds) - 2);
    CGContextAddLineToPoint(context, CGRectGetMaxX(bounds), CGRectGetMinY(bounds));
}

}  // namespace

YJIInspectorOptionWheelSelectionIndicator::YJIInspectorOptionWheelSelectionIndicator(CGRect frame) : UIView(frame) {
    setOpaque(false);
    setBackgroundColor(nullptr);
}

void YJIInspectorOptionWheelSelectionIndicator::updateColor() {
    UIView* outermost = nullptr;
    // Climbs to the root without stopping, so the last match, the outermost background, wins over
    // nested ones.
    for (UIView* view = superview(); view; view = view->superview())
        if (knowsBackground(view))
            outermost = view;
    Ref<UIColor> colour = outermost ? backgroundColourFrom(outermost, CGRectGetMinY(bounds()), this) : nullptr;
    if (!colour)
        colour = UIColor::whiteColor();
    if (_color && colour->isEqual(_color))
        return;
    _color = colour;
    setNeedsDisplay();
}

void YJIInspectorOptionWheelSelectionIndicator::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    const CGRect bounds = this->bounds();
    CGContextSaveGState(context);
    CGContextSetShadowWithColor(context, CGSizeMake(0, 0.5), 2, UIColor::colorWithWhite_alpha(0, 0.35)->CGColor());
    addTrianglePath(context, bounds);
    CGContextClosePath(context);
    (_color ? _color : UIColor::whiteColor())->setFill();
    CGContextFillPath(context);
    // Drops the shadow, so the outline casts none.
    CGContextRestoreGState(context);

    CGContextSaveGState(context);
    // Filling used up the path, so it is built again for the stroke.
    addTrianglePath(context, bounds);
    UIColor::colorWithHue_saturation_brightness_alpha(213.0 / 360, 0.06, 0.62, 1)->setStroke();
    CGContextStrokePath(context);
    CGContextRestoreGState(context);
}
