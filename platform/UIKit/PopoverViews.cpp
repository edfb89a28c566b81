#include "platform/UIKit/PopoverViews.h"

#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIPopoverController.h"
#include "platform/UIKit/UITouch.h"

namespace vorn_uikit {

VORN_DEFINE_CLASS(PopoverView, UIView)
VORN_DEFINE_CLASS(PopoverDismissalView, UIView)

namespace {

using M = PopoverMetrics;

// The placement moved into the coordinates of the popover view, whose origin lies the arrow's
// length above and left of the body.
CGRect bodyInView(const PopoverPlacement& placement) {
    return CGRectMake(M::ArrowLength, M::ArrowLength, placement.body.size.width, placement.body.size.height);
}

CGPoint tipInView(const PopoverPlacement& placement) {
    return CGPointMake(placement.arrowTip.x - placement.body.origin.x + M::ArrowLength,
                       placement.arrowTip.y - placement.body.origin.y + M::ArrowLength);
}

}  // namespace

PopoverView::PopoverView() {
    setOpaque(false);
    setBackgroundColor(UIColor::clearColor().get());
}

CGRect PopoverView::frameForBody(CGRect body) { return CGRectInset(body, -M::ArrowLength, -M::ArrowLength); }

void PopoverView::setPlacement(const PopoverPlacement& placement) {
    _placement = placement;
    setFrame(frameForBody(placement.body));
    setNeedsDisplay();
}

bool PopoverView::pointInside_withEvent(CGPoint point, UIEvent*) {
    const CGRect body = bodyInView(_placement);
    if (CGRectContainsPoint(body, point))
        return true;
    // The arrow's reach, as wide as its base.
    const CGPoint tip = tipInView(_placement);
    const CGFloat half = M::ArrowBase / 2;
    CGRect arrow;
    switch (_placement.direction) {
    case UIPopoverArrowDirectionUp:
        arrow = CGRectMake(tip.x - half, tip.y, M::ArrowBase, M::ArrowLength);
        break;
    case UIPopoverArrowDirectionDown:
        arrow = CGRectMake(tip.x - half, tip.y - M::ArrowLength, M::ArrowBase, M::ArrowLength);
        break;
    case UIPopoverArrowDirectionLeft:
        arrow = CGRectMake(tip.x, tip.y - half, M::ArrowLength, M::ArrowBase);
        break;
    default:
        arrow = CGRectMake(tip.x - M::ArrowLength, tip.y - half, M::ArrowLength, M::ArrowBase);
        break;
    }
    return CGRectContainsPoint(arrow, point);
}

void PopoverView::drawRect(CGRect) {
    drawPopoverFrame(UIGraphicsGetCurrentContext(), bodyInView(_placement), M::CornerRadius, _placement.direction,
                     tipInView(_placement), M::ArrowBase);
}

PopoverDismissalView::PopoverDismissalView(UIPopoverController* controller) : _controller(controller) {
    setBackgroundColor(UIColor::clearColor().get());
    setOpaque(false);
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
}

UIView* PopoverDismissalView::hitTest_withEvent(CGPoint point, UIEvent* event) {
    UIView* hit = UIView::hitTest_withEvent(point, event);
    if (hit != this || !_controller)
        return hit;
    // Returning none lets the window look further down, where the passthrough view is.
    return _controller->passesThrough(convertPoint_toView(point, nullptr)) ? nullptr : this;
}

void PopoverDismissalView::touchesBegan_withEvent(NSSet* touches, UIEvent*) {
    // Touches in the content that nobody took travel up the chain to here: only those that
    // began outside the popover dismiss it.
    for (NSObject* object : *touches)
        if (static_cast<UITouch*>(object)->view() == this && _controller) {
            _controller->touchedOutside();
            return;
        }
}

void PopoverDismissalView::layoutSubviews() {
    if (_controller)
        _controller->windowResized();
}

}  // namespace vorn_uikit
