#pragma once
// Keeping popovers that open sideways on screen, and whether a popover's screen is modal in it.
#include "platform/UIKit/UIPopoverController.h"

// The popover content stands this far from the window's edge beyond its own width.
inline constexpr CGFloat VornSidePopoverEdgeAllowance = 45;

struct UIPopoverController_VornExtensions {
    // The anchor, in the view's coordinates, moved so that a popover of the content size opening
    // to the left (right arrow) or to the right (left arrow) of it stays inside the window's
    // root view: an anchor closer to the edge than the content width + 45 becomes a zero-width
    // rectangle at that distance. Up or down arrows are a programmer error that stops the program.
    static CGRect adjustedRectForPresentingPopoverFromRect_inView_withContentSize_permittedArrowDirections(
        CGRect rect, UIView* view, CGSize contentSize, NSUInteger permittedArrowDirections);
};

// Whether the screen the popover shows (the top one of a navigation controller) is modal in the
// popover or presents another screen.
bool isTopViewControllerModalInPopover(UIPopoverController* popover);
