/*
 * Paints a rounded card and decides which view gets a tap that lands on it. Drawing and hit
 * testing both take their geometry from backgroundRect, so the shape that is filled and the shape
 * that answers taps are the same. drawRect fills the card, lays two soft lines a point lower, then
 * strokes the border over them.
 */
#include "app/Classes/Editors/Action/NoteBackgroundView.h"

#include <algorithm>
#include <cmath>

#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "platform/CoreGraphics/CGContext.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UITextView.h"

VORN_DEFINE_CLASS(NoteBackgroundView, UIView)

NoteBackgroundView::NoteBackgroundView(CGRect frame) : UIView(frame) {
    setOpaque(false);
    setBackgroundColor(UIColor::clearColor().get());
}

CGRect NoteBackgroundView::backgroundRect() const {
    // The half-point inset puts a one-point stroke exactly on whole points. For bounds of 100 by
    // 50 the height becomes 48 and the bottom edge lies at 48.5, so the line drawn a point lower
    // covers 49 to 50 and still fits.
    CGRect rect = CGRectInset(bounds(), 0.5, 0.5);
    rect.size.height -= 1;
    return rect;
}

Ref<CGPath> NoteBackgroundView::backgroundPath() const {
    return CGPathCreateWithRoundedRect(backgroundRect(), CornerRadius, nullptr);
}

bool NoteBackgroundView::backgroundPathContainsPoint(CGPoint point) const {
    const CGRect rect = backgroundRect();
    if (!CGRectContainsPoint(rect, point))
        return false;
    // Outside the rounded corners: nearer a corner than the radius and outside its circle.
    const CGFloat radius = std::min({CornerRadius, rect.size.width / 2, rect.size.height / 2});
    // Clamping gives the nearest corner centre, or the point's own coordinate between the corners.
    // With the left and top edges at 0.5 and a radius of 10, point (2, 2) is about 12 from (10.5,
    // 10.5) and is outside, while (2, 25) is 8.5 from (10.5, 25) and is inside. Limiting the
    // radius to half of each side keeps the clamp's lower bound from passing its upper one.
    const CGFloat cx = std::clamp(point.x, CGRectGetMinX(rect) + radius, CGRectGetMaxX(rect) - radius);
    const CGFloat cy = std::clamp(point.y, CGRectGetMinY(rect) + radius, CGRectGetMaxY(rect) - radius);
    return std::hypot(point.x - cx, point.y - cy) <= radius;
}

void NoteBackgroundView::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    Ref<CGPath> path = backgroundPath();
    const CGRect bounds = this->bounds();
    UIColor::whiteColor()->setFill();
    CGContextAddPath(c, path.get());
    // Filling or stroking empties the context's current path, so the path is added again before
    // each stroke below.
    CGContextFillPath(c);

    // The inner edge: dark along the top half, almost white along the bottom, a point lower.
    CGContextSetLineWidth(c, 1);
    const CGRect topHalf = CGRectMake(bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height / 2);
    const CGRect bottomHalf = CGRectMake(bounds.origin.x, CGRectGetMidY(bounds), bounds.size.width, bounds.size.height / 2);
    const std::pair<CGRect, Ref<UIColor>> shades[] = {{topHalf, UIColor::colorWithWhite_alpha(0, 0.1)},
                                                      {bottomHalf, UIColor::colorWithWhite_alpha(0.99, 1)}};
    for (const auto& [clip, colour] : shades) {
        // Saving and restoring keeps the clip and the shift to one pass; otherwise the second clip
        // would be cut down by the first and the border would be drawn too low.
        CGContextSaveGState(c);
        CGContextClipToRect(c, clip);
        CGContextTranslateCTM(c, 0, 1);
        colour->setStroke();
        CGContextAddPath(c, path.get());
        CGContextStrokePath(c);
        CGContextRestoreGState(c);
    }
    UIColor_VornExtensions::itemEditorBorderColor()->setStroke();
    CGContextAddPath(c, path.get());
    CGContextStrokePath(c);
}

UIView* NoteBackgroundView::hitTest_withEvent(CGPoint point, UIEvent* event) {
    UIView* hit = UIView::hitTest_withEvent(point, event);
    // A hit on a subview, no hit, or a point outside the rounded corners goes back unchanged.
    if (hit != this || !backgroundPathContainsPoint(point))
        return hit;
    // The first text view among the direct subviews takes the tap; without one the card keeps it.
    Ref<NSArray> views = subviews();
    for (NSUInteger index = 0, count = views ? views->count() : 0; index < count; ++index)
        if (auto* textView = cast<UITextView>(views->objectAtIndex(index)))
            return textView;
    return hit;
}
