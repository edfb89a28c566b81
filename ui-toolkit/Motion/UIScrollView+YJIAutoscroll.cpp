/*
 * Decides for one timer tick whether a scroll view should scroll and by how much. The allowed
 * directions are narrowed first, then a band is taken off the bounds at each edge still allowed; a
 * finger outside the remaining rectangle asks for scrolling. Performing a step turns the distance
 * past that rectangle into an offset change on each axis and cuts it at the content's limits.
 * Nothing is kept between calls, so each tick works from the current offset and finger location.
 */
#include "ui-toolkit/Motion/UIScrollView+YJIAutoscroll.h"

#include <algorithm>
#include <cmath>

#include "platform/CoreGraphics/CGGeometry.h"
#include "ui-toolkit/Gestures/YJIDragGestureRecognizer.h"

NSTimeInterval autoscrollTimerInterval(UIScrollView*) {
    // At the edge of the view a step is 14 points, which makes 840 points a second.
    return 1.0 / 60;
}

NSUInteger YJIAutoscrollAllowedDirections(UIScrollView* scrollView, UIGestureRecognizer* recognizer,
                                          NSUInteger directions) {
    // Other recognizers keep the directions they were given; the rules below apply to drags alone.
    auto* drag = cast<YJIDragGestureRecognizer>(recognizer);
    if (!drag)
        return directions;
    // With no direction allowed, no band is taken off. A finger beyond the bounds still makes
    // shouldAutoscroll answer true, while performing moves nothing.
    if (!drag->overcameHysteresis())
        return 0;
    const CGSize content = scrollView->contentSize();
    const CGRect bounds = scrollView->bounds();
    if (content.width <= bounds.size.width)
        directions &= ~NSUInteger(YJIAutoscrollDirectionLeft | YJIAutoscrollDirectionRight);
    if (content.height <= bounds.size.height)
        directions &= ~NSUInteger(YJIAutoscrollDirectionUp | YJIAutoscrollDirectionDown);
    // An axis with no net movement keeps both of its directions.
    const CGPoint heading = drag->cumulativeOffsetInView(scrollView);
    if (heading.x > 0)
        directions &= ~NSUInteger(YJIAutoscrollDirectionLeft);
    else if (heading.x < 0)
        directions &= ~NSUInteger(YJIAutoscrollDirectionRight);
    if (heading.y > 0)
        directions &= ~NSUInteger(YJIAutoscrollDirectionUp);
    else if (heading.y < 0)
        directions &= ~NSUInteger(YJIAutoscrollDirectionDown);
    return directions;
}

namespace {

// The bounds less the band of each allowed edge.
CGRect innerRect(UIScrollView* scrollView, NSUInteger allowed) {
    // The bounds' origin is the content offset, so this rectangle and the finger's location share
    // coordinates. Scrolled to 300 in a view 400 wide, with both sides allowed, it spans 348.4 to
    // 651.6.
    CGRect rect = scrollView->bounds();
    if (allowed & YJIAutoscrollDirectionLeft) {
        rect.origin.x += YJIAutoscrollEdgeBand;
        rect.size.width -= YJIAutoscrollEdgeBand;
    }
    if (allowed & YJIAutoscrollDirectionRight)
        rect.size.width -= YJIAutoscrollEdgeBand;
    if (allowed & YJIAutoscrollDirectionUp) {
        rect.origin.y += YJIAutoscrollEdgeBand;
        rect.size.height -= YJIAutoscrollEdgeBand;
    }
    if (allowed & YJIAutoscrollDirectionDown)
        rect.size.height -= YJIAutoscrollEdgeBand;
    return rect;
}

// The step along one axis: toward the low edge (negative) or the high edge (positive).
CGFloat axisStep(CGFloat location, CGFloat low, CGFloat high, bool lowAllowed, bool highAllowed) {
    if (lowAllowed && location < low)
        return -YJIAutoscrollStep(low - location);
    if (highAllowed && location > high)
        return YJIAutoscrollStep(location - high);
    return 0;
}

// The limits may come in either order: content 300 wide in a view of 400 without insets gives 0
// and -100, so they are sorted first.
CGFloat clampToLimits(CGFloat value, CGFloat a, CGFloat b) {
    const CGFloat lower = std::min(a, b), upper = std::max(a, b);
    if (value <= lower)
        return lower;
    if (value >= upper)
        return upper;
    return value;
}

}  // namespace

CGFloat YJIAutoscrollStep(CGFloat distance) {
    // The distance must not be negative, since the fourth root of a negative ratio is not a
    // number; axisStep calls only with positive ones. A full band gives 14, a sixteenth of it
    // 7.08, floored to 7, and a tiny distance floors to 0.
    const float ratio = static_cast<float>(distance / YJIAutoscrollEdgeBand);
    return std::floor(YJIAutoscrollStepScale * std::pow(ratio, 0.25f));
}

bool shouldAutoscrollWithRecognizer_allowedDirections(UIScrollView* scrollView, UIGestureRecognizer* recognizer,
                                                      NSUInteger directions) {
    const NSUInteger allowed = YJIAutoscrollAllowedDirections(scrollView, recognizer, directions);
    return !CGRectContainsPoint(innerRect(scrollView, allowed), recognizer->locationInView(scrollView));
}

bool shouldAutoscrollWithRecognizer(UIScrollView* scrollView, UIGestureRecognizer* recognizer) {
    return shouldAutoscrollWithRecognizer_allowedDirections(scrollView, recognizer, YJIAutoscrollDirectionAll);
}

CGPoint performAutoscrollWithRecognizer_allowedDirections(UIScrollView* scrollView, UIGestureRecognizer* recognizer,
                                                          NSUInteger directions) {
    const NSUInteger allowed = YJIAutoscrollAllowedDirections(scrollView, recognizer, directions);
    const CGRect inner = innerRect(scrollView, allowed);
    const CGPoint offset = scrollView->contentOffset();
    const UIEdgeInsets inset = scrollView->contentInset();
    const CGSize content = scrollView->contentSize();
    const CGSize size = scrollView->bounds().size;
    const CGPoint location = recognizer->locationInView(scrollView);

    const CGFloat dx = axisStep(location.x, CGRectGetMinX(inner), CGRectGetMaxX(inner),
                                allowed & YJIAutoscrollDirectionLeft, allowed & YJIAutoscrollDirectionRight);
    const CGFloat dy = axisStep(location.y, CGRectGetMinY(inner), CGRectGetMaxY(inner),
                                allowed & YJIAutoscrollDirectionUp, allowed & YJIAutoscrollDirectionDown);
    // The clamp applies even when the step is zero, so an offset already outside the limits is
    // brought back to them.
    const CGPoint moved = CGPointMake(
        clampToLimits(offset.x + dx, -inset.left, content.width - size.width + inset.right),
        clampToLimits(offset.y + dy, -inset.top, content.height - size.height + inset.bottom));
    if (moved.x == offset.x && moved.y == offset.y)
        return CGPointZero;
    scrollView->setContentOffset(moved);
    // The distance really moved, which is shorter than the step when a limit cut it.
    return CGPointMake(moved.x - offset.x, moved.y - offset.y);
}
