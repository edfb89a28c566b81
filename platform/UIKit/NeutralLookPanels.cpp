// The frames of popovers, alerts and sheets in the neutral look.
#include "platform/CoreGraphics/CGPath.h"
#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/UIPopoverArrowDirection.h"

namespace vorn_uikit {

namespace {

// The arrow's triangle: its base on the body's edge, centred across from the tip.
Ref<CGMutablePath> arrowPath(CGRect body, NSUInteger direction, CGPoint tip, CGFloat base) {
    Ref<CGMutablePath> path = CGPathCreateMutable();
    const CGFloat half = base / 2;
    CGPoint a, b;
    // The direction says where the arrow points, so Up puts the base on the body's top edge. Each
    // base lies one point inside the body, so that arrow and body overlap and no seam shows
    // between them.
    switch (direction) {
    case UIPopoverArrowDirectionUp:
        // With the body's top at 100, a tip at x 50 and a base of 20, the base runs from (40, 101)
        // to (60, 101).
        a = CGPointMake(tip.x - half, CGRectGetMinY(body) + 1);
        b = CGPointMake(tip.x + half, CGRectGetMinY(body) + 1);
        break;
    case UIPopoverArrowDirectionDown:
        a = CGPointMake(tip.x - half, CGRectGetMaxY(body) - 1);
        b = CGPointMake(tip.x + half, CGRectGetMaxY(body) - 1);
        break;
    case UIPopoverArrowDirectionLeft:
        a = CGPointMake(CGRectGetMinX(body) + 1, tip.y - half);
        b = CGPointMake(CGRectGetMinX(body) + 1, tip.y + half);
        break;
    // Takes the right edge, for the right direction and for a value that is not exactly one of the
    // cases above.
    default:
        a = CGPointMake(CGRectGetMaxX(body) - 1, tip.y - half);
        b = CGPointMake(CGRectGetMaxX(body) - 1, tip.y + half);
        break;
    }
    // The tip is the middle corner; closing the path draws the base.
    CGPathMoveToPoint(path.get(), nullptr, a.x, a.y);
    CGPathAddLineToPoint(path.get(), nullptr, tip.x, tip.y);
    CGPathAddLineToPoint(path.get(), nullptr, b.x, b.y);
    CGPathCloseSubpath(path.get());
    return path;
}

}  // namespace

void drawPopoverFrame(CGContextRef c, CGRect body, CGFloat radius, NSUInteger direction, CGPoint tip, CGFloat arrowBase) {
    Ref<CGPath> rounded = CGPathCreateWithRoundedRect(body, radius, nullptr);
    Ref<CGMutablePath> arrow = arrowPath(body, direction, tip, arrowBase);
    setFill(c, NeutralPalette::PanelFrame);
    // Two separate fills, so the overlap cannot cancel out through the paths' winding; the frame
    // colour is opaque, so painting it twice does not show.
    CGContextAddPath(c, rounded.get());
    CGContextFillPath(c);
    CGContextAddPath(c, arrow.get());
    CGContextFillPath(c);
}

void drawPanel(CGContextRef c, CGRect rect, CGFloat radius) {
    Ref<CGPath> outer = CGPathCreateWithRoundedRect(rect, radius, nullptr);
    setFill(c, NeutralPalette::PanelFrame);
    CGContextAddPath(c, outer.get());
    CGContextFillPath(c);
    // The frame is what remains visible of the outer fill, a band 2 points wide. The radius
    // shrinks with the inset to keep the band even round the corners: 10 outside gives 8 inside.
    Ref<CGPath> inner = CGPathCreateWithRoundedRect(CGRectInset(rect, 2, 2), radius - 2, nullptr);
    setFill(c, NeutralPalette::PanelFace);
    CGContextAddPath(c, inner.get());
    CGContextFillPath(c);
}

}  // namespace vorn_uikit
