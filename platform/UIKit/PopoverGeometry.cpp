/*
 * Works out where a popover's body and arrow tip go beside an anchor, within an allowed area.
 * placePopover measures the room on each permitted side, keeps the side that shows the most of the
 * body, places the body there and then derives the tip from the finished body. A direction says
 * where the arrow points, so Up means the body lies below the anchor and Left that it lies to the
 * right. All rectangles have to share one coordinate space, with y growing downwards.
 */
#include "platform/UIKit/PopoverGeometry.h"

#include <algorithm>
#include <cmath>

namespace vorn_uikit {

namespace {

using M = PopoverMetrics;

// The order settles ties, since a later side has to show strictly more: a body that fits whole on
// every side goes below the anchor if Up is permitted.
constexpr UIPopoverArrowDirection tryOrder[] = {UIPopoverArrowDirectionUp, UIPopoverArrowDirectionDown,
                                                UIPopoverArrowDirectionLeft, UIPopoverArrowDirectionRight};

// Low wins over high when the range is empty, so a body as large as the area sits at its start.
CGFloat clamp(CGFloat value, CGFloat low, CGFloat high) { return std::max(low, std::min(value, high)); }

bool vertical(UIPopoverArrowDirection direction) {
    return direction == UIPopoverArrowDirectionUp || direction == UIPopoverArrowDirectionDown;
}

// The room on the direction's side of the anchor, none when negative.
CGSize room(UIPopoverArrowDirection direction, CGRect anchor, CGRect area) {
    // Only the extent along the arrow is cut down; across it the body can slide, so the whole area
    // counts.
    CGSize size = area.size;
    switch (direction) {
    case UIPopoverArrowDirectionUp:
        size.height = CGRectGetMaxY(area) - (CGRectGetMaxY(anchor) + M::ArrowLength);
        break;
    case UIPopoverArrowDirectionDown:
        size.height = CGRectGetMinY(anchor) - M::ArrowLength - CGRectGetMinY(area);
        break;
    case UIPopoverArrowDirectionLeft:
        size.width = CGRectGetMaxX(area) - (CGRectGetMaxX(anchor) + M::ArrowLength);
        break;
    default:
        size.width = CGRectGetMinX(anchor) - M::ArrowLength - CGRectGetMinX(area);
        break;
    }
    return CGSizeMake(std::max<CGFloat>(size.width, 0), std::max<CGFloat>(size.height, 0));
}

CGSize shrunkTo(CGSize body, CGSize room) {
    return CGSizeMake(std::min(body.width, room.width), std::min(body.height, room.height));
}

}  // namespace

// Takes off the border that placePopover added round the content, so an unshrunk body gives back
// the rounded content size.
CGRect PopoverPlacement::contentFrame() const { return CGRectInset(body, M::BorderWidth, M::BorderWidth); }

CGRect popoverArea(CGRect windowBounds, CGFloat statusBarHeight) {
    CGRect area = CGRectInset(windowBounds, M::ScreenMargin, M::ScreenMargin);
    // Moving the top down and shortening by the same amount leaves the bottom edge where it was.
    area.origin.y += statusBarHeight;
    area.size.height -= statusBarHeight;
    return area;
}

PopoverPlacement placePopover(CGRect anchor, CGSize contentSize, NSUInteger permitted, CGRect area) {
    // The border counts on both sides; content 319.6 wide is rounded to 320 first.
    const CGSize body = CGSizeMake(std::round(contentSize.width) + 2 * M::BorderWidth,
                                   std::round(contentSize.height) + 2 * M::BorderWidth);
    PopoverPlacement placement;
    CGFloat bestShown = 0;
    CGSize size = CGSizeZero;
    for (UIPopoverArrowDirection direction : tryOrder) {
        if (!(permitted & direction))
            continue;
        const CGSize shown = shrunkTo(body, room(direction, anchor, area));
        // The first permitted side is taken even if it shows nothing, so that there is a direction
        // to work with; after that only a larger visible area replaces it.
        if (placement.direction == UIPopoverArrowDirectionUnknown || shown.width * shown.height > bestShown) {
            placement.direction = direction;
            bestShown = shown.width * shown.height;
            size = shown;
        }
    }
    // No permitted side can show anything of the body, so it is sized against the whole area
    // instead and may cover the anchor.
    const bool roomless = bestShown <= 0;
    if (roomless)
        size = shrunkTo(body, area.size);

    const UIPopoverArrowDirection d = placement.direction;
    CGPoint origin;
    if (vertical(d)) {
        // Centred on the anchor, then slid back into the area. With the anchor's middle at 30, a
        // body 200 wide and an area starting at 10, centring gives -70 and the clamp 10.
        origin.x = clamp(CGRectGetMidX(anchor) - size.width / 2, CGRectGetMinX(area), CGRectGetMaxX(area) - size.width);
        origin.y = d == UIPopoverArrowDirectionUp ? CGRectGetMaxY(anchor) + M::ArrowLength
                                                  : CGRectGetMinY(anchor) - M::ArrowLength - size.height;
    } else {
        origin.y = clamp(CGRectGetMidY(anchor) - size.height / 2, CGRectGetMinY(area), CGRectGetMaxY(area) - size.height);
        origin.x = d == UIPopoverArrowDirectionLeft ? CGRectGetMaxX(anchor) + M::ArrowLength
                                                    : CGRectGetMinX(anchor) - M::ArrowLength - size.width;
    }
    // Needed only here: otherwise the size was already limited to the room beyond the anchor, so
    // the body ends within the area.
    if (roomless) {
        origin.x = clamp(origin.x, CGRectGetMinX(area), CGRectGetMaxX(area) - size.width);
        origin.y = clamp(origin.y, CGRectGetMinY(area), CGRectGetMaxY(area) - size.height);
    }
    // Rounding down moves the body up or left by less than a point and leaves its size alone.
    placement.body = CGRectMake(std::floor(origin.x), std::floor(origin.y), size.width, size.height);

    const CGRect& b = placement.body;
    // Keeps the whole arrow base on the straight part of the edge, clear of the rounded corners.
    // On a body too short for that, the clamp settles on the low end.
    const CGFloat inset = M::CornerRadius + M::ArrowBase / 2;
    if (vertical(d)) {
        placement.arrowTip.x = clamp(CGRectGetMidX(anchor), CGRectGetMinX(b) + inset, CGRectGetMaxX(b) - inset);
        // Measured from the body and not the anchor, so the arrow keeps its length even when the
        // body was moved or rounded.
        placement.arrowTip.y = d == UIPopoverArrowDirectionUp ? CGRectGetMinY(b) - M::ArrowLength
                                                              : CGRectGetMaxY(b) + M::ArrowLength;
    } else {
        placement.arrowTip.y = clamp(CGRectGetMidY(anchor), CGRectGetMinY(b) + inset, CGRectGetMaxY(b) - inset);
        placement.arrowTip.x = d == UIPopoverArrowDirectionLeft ? CGRectGetMinX(b) - M::ArrowLength
                                                                : CGRectGetMaxX(b) + M::ArrowLength;
    }
    return placement;
}

}  // namespace vorn_uikit
