#pragma once
// The sidebar container's own navigation stack, under the header. Around each of the platform's
// transitions it tells the screens of appearing and disappearing itself, places the appearing
// screen below the bar, asks the appearing list to update its outline, gives the content's
// sidebar button the list's title, and takes the old top's view out of the view hierarchy
// (except after a push, where it stays below).
#include "platform/UIKit/UINavigationController.h"

class InteriorNavigationController : public UINavigationController {
    VORN_DECLARE_CLASS(InteriorNavigationController)
public:
    using UINavigationController::UINavigationController;

    void pushViewController_animated(UIViewController* controller, bool animated) override;
    // Null, doing nothing, when the stack holds one screen or none.
    Ref<UIViewController> popViewControllerAnimated(bool animated) override;
    // Always animated.
    Ref<NSArray> popToViewController_animated(UIViewController* controller, bool animated) override;
    // Empty, doing nothing, when the root is on top.
    Ref<NSArray> popToRootViewControllerAnimated(bool animated) override;
    void setViewControllers_animated(NSArray* controllers, bool animated) override;

    void updateSidebarWithController(UIViewController* controller);
    void setFrameForAppearingViewController(UIViewController* controller);
    void ensureViewHasBeenRemovedFromViewHierarchyForDisappearingViewController(UIViewController* controller);

private:
    enum class Step { Push, Other };
    void runTransition(UIViewController* appearing, bool animated, Step step,
                       const std::function<void()>& platformTransition);
};
