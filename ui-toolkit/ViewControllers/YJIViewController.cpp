/*
 * Keeps a small record of its own appearance and parent changes as the platform reports them, and
 * sizes the view when it loads. The overrides pass their calls on to UIViewController.
 */
#include "ui-toolkit/ViewControllers/YJIViewController.h"

#include "platform/CoreGraphics/CGGeometry.h"
#include "platform/UIKit/UIView.h"

VORN_DEFINE_CLASS(YJIViewController, UIViewController)

void YJIViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // The default frame is all zeros, so a controller given none keeps the size its view loaded
    // with.
    const bool empty =
        CGRectIsNull(_initialFrame) || _initialFrame.size.width <= 0 || _initialFrame.size.height <= 0;
    if (!empty)
        view()->setFrame(_initialFrame);
}

void YJIViewController::viewWillAppear(bool animated) {
    // Set before the base call, so code run from there already sees the new visibility.
    _visibility = YJIViewControllerVisibilityAppearing;
    _lastChangeAnimated = animated;
    UIViewController::viewWillAppear(animated);
}

void YJIViewController::viewDidAppear(bool animated) {
    _visibility = YJIViewControllerVisibilityVisible;
    UIViewController::viewDidAppear(animated);
}

void YJIViewController::viewWillDisappear(bool animated) {
    _visibility = YJIViewControllerVisibilityDisappearing;
    _lastChangeAnimated = animated;
    UIViewController::viewWillDisappear(animated);
}

void YJIViewController::viewDidDisappear(bool animated) {
    _visibility = YJIViewControllerVisibilityHidden;
    UIViewController::viewDidDisappear(animated);
}

void YJIViewController::willMoveToParentViewController(UIViewController* parent) {
    _unretained_prospective_parent = parent;
    UIViewController::willMoveToParentViewController(parent);
}

void YJIViewController::didMoveToParentViewController(UIViewController* parent) {
    UIViewController::didMoveToParentViewController(parent);
    // Recorded after the base call, unlike the announced parent; a null parent clears it.
    _unretained_parent = parent;
}

bool YJIViewController::isChildViewController(UIViewController* controller) const {
    Ref<NSArray> children = childViewControllers();
    for (NSObject* child : *children) {
        // Compares identity, not equality: an equal but different object doesn't count.
        if (child == controller)
            return true;
    }
    return false;
}
