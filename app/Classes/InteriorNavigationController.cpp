/*
 * Runs the changes of the sidebar's stack through runTransition: the push, pop and set methods
 * work out which screen will be on top and hand over the base class's transition as a function.
 * Those functions name UINavigationController explicitly, so they do not come back into the
 * overrides here. The base class is kept from informing the screens meanwhile, so that they do not
 * get the same message from both.
 */
#include "app/Classes/InteriorNavigationController.h"

#include "app/Classes/AppController.h"
#include "app/Classes/AppScreenAnswers.h"
#include "app/Classes/VornContentViewController.h"

VORN_DEFINE_CLASS(InteriorNavigationController, UINavigationController)

void InteriorNavigationController::runTransition(UIViewController* appearing, bool animated, Step step,
                                                 const std::function<void()>& platformTransition) {
    // The screens' callbacks can run other code, so this stack and both screens are held until the
    // end. A popped screen has already left the stack when viewDidDisappear is sent.
    Ref<InteriorNavigationController> hold = this;
    Ref<UIViewController> incoming = appearing;
    // If the appearing screen is already on top, as when a new list ends in the same one, nothing
    // is told to disappear.
    Ref<UIViewController> outgoing = topViewController() != appearing ? topViewController() : nullptr;
    if (outgoing)
        outgoing->viewWillDisappear(animated);
    if (incoming) {
        // Placing the screen also loads its view, so viewWillAppear finds one.
        setFrameForAppearingViewController(incoming);
        incoming->viewWillAppear(animated);
    }
    setTellsControllersOfTransitions(false);
    platformTransition();
    setTellsControllersOfTransitions(true);
    if (incoming)
        updateSidebarWithController(incoming);
    if (outgoing)
        outgoing->viewDidDisappear(animated);
    if (incoming)
        incoming->viewDidAppear(animated);
    if (step != Step::Push && outgoing)
        ensureViewHasBeenRemovedFromViewHierarchyForDisappearingViewController(outgoing);
}

void InteriorNavigationController::pushViewController_animated(UIViewController* controller, bool animated) {
    if (!controller || controller->parentViewController() == this || cast<UINavigationController>(controller))
        return;
    runTransition(controller, animated, Step::Push,
                  [&] { UINavigationController::pushViewController_animated(controller, animated); });
}

Ref<UIViewController> InteriorNavigationController::popViewControllerAnimated(bool animated) {
    Ref<NSArray> stack = viewControllers();
    if (stack->count() < 2)
        return nullptr;
    // Taken before the transition, after which the stack no longer holds it. With A, B, C on the
    // stack, index 3 - 2 = 1 gives B as the screen to show, and C is returned.
    Ref<UIViewController> popped = topViewController();
    Ref<UIViewController> below = cast<UIViewController>(stack->objectAtIndex(stack->count() - 2));
    runTransition(below, animated, Step::Other,
                  [&] { UINavigationController::popToViewController_animated(below, animated); });
    return popped;
}

Ref<NSArray> InteriorNavigationController::popToViewController_animated(UIViewController* controller, bool) {
    if (!controller || !viewControllers()->containsObject(controller) || controller == topViewController())
        return NSArray::array();
    Ref<NSArray> popped;
    runTransition(controller, true, Step::Other,
                  [&] { popped = UINavigationController::popToViewController_animated(controller, true); });
    return popped;
}

Ref<NSArray> InteriorNavigationController::popToRootViewControllerAnimated(bool animated) {
    Ref<NSArray> stack = viewControllers();
    if (stack->count() < 2)
        return NSArray::array();
    Ref<UIViewController> root = cast<UIViewController>(stack->objectAtIndex(0));
    Ref<NSArray> popped;
    // The base method is used because this class's popToViewController_animated ignores its flag
    // and would animate even when asked not to.
    runTransition(root, animated, Step::Other,
                  [&] { popped = UINavigationController::popToViewController_animated(root, animated); });
    return popped;
}

void InteriorNavigationController::setViewControllers_animated(NSArray* controllers, bool animated) {
    UIViewController* last = controllers && controllers->count() > 0
                                 ? cast<UIViewController>(controllers->objectAtIndex(controllers->count() - 1))
                                 : nullptr;
    Ref<NSArray> held = controllers;
    runTransition(last, animated, Step::Other,
                  [&] { UINavigationController::setViewControllers_animated(held.get(), animated); });
}

void InteriorNavigationController::updateSidebarWithController(UIViewController* controller) {
    AppScreenUpdateOutline(controller, false);
    AppController* app = AppController_Common::appController();
    if (VornContentViewController* content = app ? app->contentViewController() : nullptr)
        content->updateSidebarPopoverButtonWithTitle(controller->title());
}

void InteriorNavigationController::setFrameForAppearingViewController(UIViewController* controller) {
    CGRect frame = view()->bounds();
    if (!isNavigationBarHidden()) {
        const CGFloat barBottom = CGRectGetMaxY(navigationBar()->frame());
        // The height must be reduced before the origin changes. With bounds from y 0, 748 high,
        // and a bar ending at 44, the screen gets y 44 and height 704.
        frame.size.height -= barBottom - frame.origin.y;
        frame.origin.y = barBottom;
    }
    controller->view()->setFrame(frame);
}

// isViewLoaded is asked before view(), which would load a view just to remove it. A screen that is
// on top again keeps its view.
void InteriorNavigationController::ensureViewHasBeenRemovedFromViewHierarchyForDisappearingViewController(
    UIViewController* controller) {
    if (controller != topViewController() && controller->isViewLoaded() && controller->view()->superview())
        controller->view()->removeFromSuperview();
}
