#pragma once
// Where a popover stands: pure geometry, shared by the popover controller and its tests.
//
// The body is the content framed by a border on every side; the arrow reaches out of one side of
// the body to the anchor's edge. Each permitted direction is tried in a fixed order (arrow up,
// down, left, right: the body below, above, right of and left of the anchor), and each offers the
// room between the anchor, the arrow and the edge of the area on that side. The direction whose
// room shows the most of the body (width times height, the body shrunk to the room) wins; a tie
// goes to the earlier. The body is centred on the anchor across the arrow's side and moved back
// inside the area, and the arrow's tip stays on the anchor's centre line, kept clear of the body's
// rounded corners. When no permitted direction has any room, the first of them is taken with the
// body moved and shrunk into the area.
#include "platform/CoreGraphics/CGGeometry.h"
#include "platform/UIKit/UIPopoverArrowDirection.h"

namespace vorn_uikit {

struct PopoverMetrics {
    // The frame around the content.
    static constexpr CGFloat BorderWidth = 8;
    static constexpr CGFloat CornerRadius = 8;
    // How far the arrow reaches out of the body, and how wide it is where it meets it.
    static constexpr CGFloat ArrowLength = 13;
    static constexpr CGFloat ArrowBase = 34;
    // What is kept free at the edges of the screen.
    static constexpr CGFloat ScreenMargin = 10;
};

struct PopoverPlacement {
    UIPopoverArrowDirection direction = UIPopoverArrowDirectionUnknown;
    // The body, border included, in the area's coordinates; whole points.
    CGRect body = CGRectZero;
    CGPoint arrowTip = CGPointZero;
    // Where the content goes inside the body.
    CGRect contentFrame() const;
};

// The area a popover may use in a window of the given bounds: the bounds less the screen margin,
// and less the status bar's height at the top when it shows.
CGRect popoverArea(CGRect windowBounds, CGFloat statusBarHeight);

// `permitted` holds at least one direction bit.
PopoverPlacement placePopover(CGRect anchor, CGSize contentSize, NSUInteger permitted, CGRect area);

}  // namespace vorn_uikit
