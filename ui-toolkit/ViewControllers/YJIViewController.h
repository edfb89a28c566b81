#pragma once
// The base of the library's view controllers: it knows how visible its view is (a numbering of
// its own, beside the appearance state of the view-controller extensions), whether the last
// appearance change was animated, the parent it is being moved to and the one it has, and a
// frame to give its view when the view loads. Subclasses that override these operations call
// the base.
#include "platform/UIKit/UIViewController.h"

enum YJIViewControllerVisibility : NSInteger {
    YJIViewControllerVisibilityHidden = 0,
    YJIViewControllerVisibilityAppearing = 1,
    YJIViewControllerVisibilityVisible = 2,
    YJIViewControllerVisibilityDisappearing = 3,
};

class YJIViewController : public UIViewController {
    VORN_DECLARE_CLASS(YJIViewController)
public:
    using UIViewController::UIViewController;

    // Given to the view as it loads, unless empty (no width or height, or null).
    CGRect initialFrame() const { return _initialFrame; }
    void setInitialFrame(CGRect frame) { _initialFrame = frame; }
    YJIViewControllerVisibility visibility() const { return _visibility; }
    bool lastChangeAnimated() const { return _lastChangeAnimated; }
    // The parent announced by the last willMoveToParentViewController, and the one confirmed by
    // the last didMoveToParentViewController; neither is held.
    UIViewController* prospectiveParentViewController() const { return _unretained_prospective_parent; }
    UIViewController* confirmedParentViewController() const { return _unretained_parent; }
    // Whether that very controller is among the children.
    bool isChildViewController(UIViewController* controller) const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void willMoveToParentViewController(UIViewController* parent) override;
    void didMoveToParentViewController(UIViewController* parent) override;

private:
    CGRect _initialFrame = CGRectZero;
    YJIViewControllerVisibility _visibility = YJIViewControllerVisibilityHidden;
    bool _lastChangeAnimated = false;
    UIViewController* _unretained_prospective_parent = nullptr;
    UIViewController* _unretained_parent = nullptr;
};
