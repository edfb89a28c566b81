/*
 * Works out a sideways popover's anchor in the root view's coordinates, where the room at the
 * edges can be measured, and converts it back for the caller. A separate query looks at the screen
 * a popover is showing.
 */
#include "app/UIKit-Extensions/UIPopoverController+VornExtensions.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UIWindow.h"

CGRect UIPopoverController_VornExtensions::
    adjustedRectForPresentingPopoverFromRect_inView_withContentSize_permittedArrowDirections(
        CGRect rect, UIView* view, CGSize contentSize, NSUInteger permittedArrowDirections) {
    if (permittedArrowDirections & (UIPopoverArrowDirectionUp | UIPopoverArrowDirectionDown))
        KZFinishPorting();
    // A view outside a window, or in one without a root controller, is measured against its own
    // bounds.
    UIViewController* rootController = view->window() ? view->window()->rootViewController() : nullptr;
    UIView* root = rootController ? rootController->view() : view;
    const CGRect bounds = root->bounds();
    CGRect anchor = view->convertRect_toView(rect, root);
    const CGFloat reach = contentSize.width + VornSidePopoverEdgeAllowance;
    if ((permittedArrowDirections & UIPopoverArrowDirectionRight) &&
        CGRectGetMidX(anchor) < reach - CGRectGetMinX(bounds))
        anchor = CGRectMake(CGRectGetMinX(bounds) + reach, anchor.origin.y, 0, anchor.size.height);
    // Sees the anchor as the check above left it when both arrows are allowed. With bounds from 0
    // to 768 and content 320 wide, a centre beyond 768 - 365 = 403 moves to 403.
    if ((permittedArrowDirections & UIPopoverArrowDirectionLeft) &&
        CGRectGetMidX(anchor) > CGRectGetMaxX(bounds) - reach)
        anchor = CGRectMake(CGRectGetMaxX(bounds) - reach, anchor.origin.y, 0, anchor.size.height);
    // Rounds outwards, so a zero-width anchor at a fractional x comes back 1 wide.
    return CGRectIntegral(view->convertRect_fromView(anchor, root));
}

bool isTopViewControllerModalInPopover(UIPopoverController* popover) {
    UIViewController* content = popover ? popover->contentViewController() : nullptr;
    if (auto* navigation = cast<UINavigationController>(content))
        content = navigation->visibleViewController();
    return content && (content->isModalInPopover() || content->modalViewController());
}
