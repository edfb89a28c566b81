/*
 * Draws the top border of a tabbed editor in two strokes, the panel's line first and then the tab
 * column's outline. The selection flag affects only the outline's colour, and changing it requests
 * a redraw, which picks the colour afresh.
 */
#include "app/Classes/Editors/TabbedItemEditorBorderView.h"

#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(TabbedItemEditorBorderView, UIView)

TabbedItemEditorBorderView::TabbedItemEditorBorderView(CGRect frame) : UIView(frame) {
    setOpaque(false);
    setBackgroundColor(UIColor::clearColor().get());
}

void TabbedItemEditorBorderView::setTopTabSelected(bool selected) {
    if (selected == _topTabSelected)
        return;
    _topTabSelected = selected;
    setNeedsDisplay();
}

void TabbedItemEditorBorderView::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    const CGRect b = bounds();
    Ref<UIColor> border = UIColor_VornExtensions::itemEditorBorderColor();
    CGContextSetLineWidth(context, 1);
    CGContextSetStrokeColorWithColor(context, border->CGColor());
    // The half-point offset centres the one-point stroke on a pixel row at scale 1 instead of
    // straddling two.
    const CGPoint line[] = {CGPointMake(CGRectGetMinX(b), CGRectGetMinY(b) + 0.5),
                            CGPointMake(CGRectGetMaxX(b) - TabColumnWidth, CGRectGetMinY(b) + 0.5)};
    CGContextStrokeLineSegments(context, line, 2);

    Ref<UIColor> column = _topTabSelected ? border : UIColor::colorWithRed_green_blue_alpha(0.269, 0.294, 0.318, 1);
    CGContextSetStrokeColorWithColor(context, column->CGColor());
    // Only the top-right corner is rounded, with both radii the bounds' height.
    const CGFloat x = CGRectGetMaxX(b) - TabColumnWidth, y = CGRectGetMinY(b) + 0.5;
    // The outline runs past the right and bottom bounds so those edges stay out of sight. With
    // bounds 600 by 10, it spans x 496 to 601.5 and the arc ends at y 10.5, just below the view.
    const CGFloat width = TabColumnWidth + 1.5, height = 2 * b.size.height, radius = b.size.height;
    CGContextMoveToPoint(context, x, y + height);
    CGContextAddLineToPoint(context, x, y);
    CGContextAddArcToPoint(context, x + width, y, x + width, y + height, radius);
    CGContextAddLineToPoint(context, x + width, y + height);
    CGContextClosePath(context);
    CGContextStrokePath(context);
}
