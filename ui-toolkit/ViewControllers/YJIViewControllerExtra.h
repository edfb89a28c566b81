#pragma once
// The record the view-controller extensions keep for each view controller: its appearance
// state, whether it is dismissing a modal view controller with animation, and the presentations
// held back meanwhile. Attached to its controller, which holds it and lets it go with itself.
#include "platform/Foundation/NSMutableArray.h"
#include "platform/UIKit/UIViewController.h"

// The platform's numbers.
enum YJIViewControllerState : NSInteger {
    YJIViewControllerStateDisappeared = 0,
    YJIViewControllerStateDisappearing = 1,
    YJIViewControllerStateAppearing = 2,
    YJIViewControllerStateAppeared = 3,
};

class YJIViewControllerExtra : public NSObject {
    VORN_DECLARE_CLASS(YJIViewControllerExtra)
public:
    // Refused: a record belongs to a controller.
    YJIViewControllerExtra();
    // Appeared when the owner's view is loaded and in a window, else disappeared.
    explicit YJIViewControllerExtra(UIViewController* owner);

    // The controller's record, or null when it has none yet.
    static YJIViewControllerExtra* viewControllerExtraForInstance(UIViewController* controller);
    static void setViewControllerExtra_forInstance(YJIViewControllerExtra* extra, UIViewController* controller);

    UIViewController* owner() const { return _owner; }
    NSInteger viewControllerState() const { return _viewControllerState; }
    void setViewControllerState(NSInteger state) { _viewControllerState = state; }
    bool isDismissingModalViewControllerAnimated() const { return _dismissingModalViewControllerAnimated; }
    void setDismissingModalViewControllerAnimated(bool dismissing) { _dismissingModalViewControllerAnimated = dismissing; }

    void enqueuePresentModalViewController_animated(UIViewController* controller, bool animated);
    // The first held-back controller, taken out of the queue, with its animated flag; null when
    // nothing waits.
    Ref<UIViewController> dequeueModalViewControllerShouldPresentAnimated(bool* animated);
    NSUInteger queuedPresentationCount() const;

private:
    UIViewController* _owner;
    NSInteger _viewControllerState = YJIViewControllerStateDisappeared;
    bool _dismissingModalViewControllerAnimated = false;
    Ref<NSMutableArray> _modalViewControllerQueue;
};
