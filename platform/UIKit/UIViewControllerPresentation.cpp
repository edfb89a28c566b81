// Full-screen modal presentation and dismissal, each side told through the appearance operations.
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UIViewController.h"
#include "platform/UIKit/UIWindow.h"

namespace {

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool presentationRegistered =
    registerMethod<&UIViewController::presentModalViewController_animated>(UIViewController::classObject(),
                                                                           "presentModalViewController:animated:") &&
    registerMethod<&UIViewController::dismissModalViewControllerAnimated>(UIViewController::classObject(),
                                                                          "dismissModalViewControllerAnimated:") &&
    registerMethod<&UIViewController::presentViewController_animated_completion>(
        UIViewController::classObject(), "presentViewController:animated:completion:") &&
    registerMethod<&UIViewController::dismissViewControllerAnimated_completion>(
        UIViewController::classObject(), "dismissViewControllerAnimated:completion:");
VORN_LOAD_TIME_REGISTRATION_END

void tell(UIViewController* controller, SEL operation, bool animated) {
    sendMessage<void>(controller, operation, animated);
}

// The window with the controller's view in it, if the view is loaded and shown.
UIWindow* windowShowing(UIViewController* controller) {
    return controller->isViewLoaded() ? controller->view()->window() : nullptr;
}

CGRect belowWindow(UIWindow* window) {
    const CGRect bounds = window->bounds();
    return CGRectOffset(bounds, 0, bounds.size.height);
}

void fillWindow(UIView* view, UIWindow* window) {
    view->setFrame(window->bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
}

}  // namespace

void UIViewController::presentModalViewController_animated(UIViewController* controller, bool animated) {
    present(controller, animated, nullptr);
}

void UIViewController::presentViewController_animated_completion(UIViewController* controller, bool animated,
                                                                 const Completion* completion) {
    present(controller, animated, completion ? *completion : nullptr);
}

void UIViewController::dismissModalViewControllerAnimated(bool animated) {
    dismiss(animated, nullptr);
}

void UIViewController::dismissViewControllerAnimated_completion(bool animated, const Completion* completion) {
    dismiss(animated, completion ? *completion : nullptr);
}

void UIViewController::present(UIViewController* controller, bool animated, Completion completion) {
    if (!controller || controller == this || _modalViewController || controller->_presentingViewController ||
        controller->_modalViewController)
        return;
    _modalViewController = controller;
    controller->_presentingViewController = this;
    controller->_interfaceOrientation = _interfaceOrientation;
    UIWindow* window = windowShowing(this);
    if (!window) {
        if (completion)
            completion();
        return;
    }

    UIView* presented = controller->view();
    fillWindow(presented, window);
    if (animated)
        presented->setFrame(belowWindow(window));
    window->addSubview(presented);
    tell(controller, "viewWillAppear:", animated);
    tell(this, "viewWillDisappear:", animated);
    Ref<UIViewController> presenter = this, shown = controller;
    Ref<UIWindow> shownIn = window;
    auto finish = [presenter, shown, shownIn, animated, completion](bool) {
        // Unless it was dismissed meanwhile, the presenter's view, covered, leaves the window.
        UIView* covered = presenter->view();
        if (presenter->_modalViewController == shown && !presenter->_dismissing && covered->superview() == shownIn)
            covered->removeFromSuperview();
        tell(shown.get(), "viewDidAppear:", animated);
        tell(presenter.get(), "viewDidDisappear:", animated);
        if (completion)
            completion();
    };
    if (!animated)
        return finish(true);
    UIView::animateWithDuration_animations_completion(
        ModalTransitionDuration, [&] { presented->setFrame(shownIn->bounds()); }, finish);
}

void UIViewController::dismiss(bool animated, Completion completion) {
    if (!_modalViewController) {
        if (!_presentingViewController)
            return;
        if (completion)
            sendMessage<void>(_presentingViewController, "dismissViewControllerAnimated:completion:", animated,
                              &completion);
        else
            sendMessage<void>(_presentingViewController, "dismissModalViewControllerAnimated:", animated);
        return;
    }
    if (_dismissing)
        return;
    // What shows is the last of the controllers presented from here on.
    UIViewController* top = _modalViewController.get();
    while (top->_modalViewController)
        top = top->_modalViewController.get();
    UIWindow* window = windowShowing(top);
    if (!window) {
        finishDismissal(false);
        if (completion)
            completion();
        return;
    }

    _dismissing = true;
    UIView* covering = top->view();
    // The presenter's view comes back under the presented one, unless it stayed where it was.
    if (UIView* own = view(); !own->window()) {
        fillWindow(own, window);
        window->insertSubview_belowSubview(own, covering);
    }
    tell(top, "viewWillDisappear:", animated);
    tell(this, "viewWillAppear:", animated);
    Ref<UIViewController> presenter = this;
    auto finish = [presenter, animated, completion](bool) {
        presenter->finishDismissal(animated);
        if (completion)
            completion();
    };
    if (!animated)
        return finish(true);
    Ref<UIView> falling = covering;
    Ref<UIWindow> shownIn = window;
    UIView::animateWithDuration_animations_completion(
        ModalTransitionDuration, [&] { falling->setFrame(belowWindow(shownIn.get())); }, finish);
}

// Unlinks the presented controllers; when their views were shown, they leave the window and the
// presenter, shown again, hears it appeared.
void UIViewController::finishDismissal(bool animated) {
    const bool shown = _dismissing;
    _dismissing = false;
    Ref<UIViewController> top;
    for (Ref<UIViewController> link = _modalViewController; link; link = link->_modalViewController) {
        if (link->isViewLoaded() && link->view()->window())
            link->view()->removeFromSuperview();
        link->_presentingViewController->_modalViewController = nullptr;
        link->_presentingViewController = nullptr;
        top = link;
    }
    if (!shown)
        return;
    tell(top.get(), "viewDidDisappear:", animated);
    tell(this, "viewDidAppear:", animated);
}
