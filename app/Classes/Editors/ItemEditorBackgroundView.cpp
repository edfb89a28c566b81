/*
 * Paints the editor panel's background in drawRect, reading the bounds and the tab container's
 * position anew on each call. The constructor makes the view see-through and gives its layer a
 * shadow, which follows the shape that is painted. Setting a container only stores it and asks for
 * a redraw.
 */
#include "app/Classes/Editors/ItemEditorBackgroundView.h"

#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(ItemEditorBackgroundView, UIView)

ItemEditorBackgroundView::ItemEditorBackgroundView(CGRect frame) : UIView(frame) {
    setOpaque(false);
    setBackgroundColor(UIColor::clearColor().get());
    CALayer* shadow = layer();
    shadow->setShadowColor(UIColor::blackColor()->CGColor());
    shadow->setShadowOpacity(0.5);
    shadow->setShadowOffset(CGSizeMake(0, 3));
    shadow->setShadowRadius(23);
}

void ItemEditorBackgroundView::setTabButtonContainerView(UIView* view) {
    _tabButtonContainerView = view;
    setNeedsDisplay();
}

void ItemEditorBackgroundView::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGRect fill = bounds();
    // Moves the top down and shortens by the same 44 points, so the bottom edge stays put: a
    // 500-point-high panel is filled from y 44 to 500.
    fill.origin.y += NavigationBarHeight;
    fill.size.height -= NavigationBarHeight;
    CGContextSetFillColorWithColor(context, UIColor_VornExtensions::itemEditorBackgroundColor()->CGColor());
    if (!_tabButtonContainerView) {
        CGContextFillRect(context, fill);
        return;
    }
    const CGRect container = _tabButtonContainerView->convertRect_toView(_tabButtonContainerView->bounds(), this);
    CGContextAddRect(context, fill);
    CGContextAddRect(context, container);
    // Even-odd filling paints where exactly one rectangle lies and leaves their overlap clear, so
    // the container is cut out only as far as it lies within the fill.
    CGContextEOFillPath(context);
    CGContextSetFillColorWithColor(context, UIColor::whiteColor()->CGColor());
    CGContextFillRect(context, CGRectMake(container.origin.x, container.origin.y, container.size.width, TabStripHeight));
}
