#pragma once
// Extra operations on every view controller, once installed: each controller's appearance state
// is tracked, and a modal presentation that arrives while its presenter is dismissing a modal
// controller with animation waits in the presenter's queue until the dismissal has finished
// (checked every 0.05 s on the current run loop in the default mode), then plays on the next
// pass while the presenter is shown. Presentations and dismissals must be sent by name
// ("presentModalViewController:animated:", "dismissModalViewControllerAnimated:") for the
// queue to see them, as the platform's own callers do.
#include "platform/UIKit/UIViewController.h"
#include "ui-toolkit/ViewControllers/YJIViewControllerExtra.h"

struct UIViewController_YJIExtensions {
    // Replaces the four appearance operations and the two modal ones of UIViewController, once
    // per process; later calls do nothing.
    static void installYJIViewControllerExtensions();
    // The same installation, under the group's class-level hook.
    static void performPosing() { installYJIViewControllerExtensions(); }
    static constexpr NSTimeInterval QueueCheckInterval = 0.05;
};

// Presents at once when the controller has appeared; otherwise the presentation waits in its
// queue for the next animated dismissal it finishes.
void enqueuePresentModalViewController_animated(UIViewController* presenter, UIViewController* controller,
                                                bool animated);
// True for every orientation on the pad, else for all but portrait upside down.
bool YJI_defaultShouldAutorotateToInterfaceOrientation(UIViewController* controller,
                                                       UIInterfaceOrientation orientation);
// The controller that presents this one modally, or null.
UIViewController* modalParentViewController(UIViewController* controller);
NSInteger YJI_viewControllerState(UIViewController* controller);
bool YJI_isDismissingModalViewControllerAnimated(UIViewController* controller);

// The controller's record, made and attached on first need.
YJIViewControllerExtra* viewControllerExtra(UIViewController* controller);
