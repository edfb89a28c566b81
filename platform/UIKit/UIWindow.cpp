#include "platform/UIKit/UIWindow.h"

#include <vector>

#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIEvent.h"
#include "platform/UIKit/UITouch.h"
#include "platform/UIKit/UIViewController.h"

VORN_DEFINE_CLASS(UIWindow, UIView)

UIWindow::~UIWindow() {
    if (auto* application = UIApplication::existingApplication())
        application->windowWillGoAway(this);
}

void UIWindow::makeKeyAndVisible() {
    UIApplication::sharedApplication()->addWindow(this);
    makeKeyWindow();
    setHidden(false);
}

void UIWindow::makeKeyWindow() {
    UIApplication::sharedApplication()->setKeyWindow(this);
}

bool UIWindow::isKeyWindow() const {
    auto* application = UIApplication::existingApplication();
    return application && application->keyWindow() == this;
}

void UIWindow::setRootViewController(UIViewController* controller) {
    if (_rootViewController == controller)
        return;
    if (_rootViewController && _rootViewController->isViewLoaded() &&
        _rootViewController->view()->superview() == this)
        _rootViewController->view()->removeFromSuperview();
    _rootViewController = controller;
    if (!controller)
        return;
    UIView* view = controller->view();
    view->setFrame(bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    insertSubview_atIndex(view, 0);
}

void UIWindow::sendEvent(UIEvent* event) {
    Ref<NSSet> touches = event->touchesForWindow(this);
    // Per view, per phase, in the order the views were first met.
    struct Delivery {
        Ref<UIView> view;
        Ref<NSMutableSet> byPhase[5];
    };
    std::vector<Delivery> deliveries;
    for (NSObject* object : *touches) {
        auto* touch = static_cast<UITouch*>(object);
        UIView* view = touch->view();
        if (!view || touch->phase() == UITouchPhaseStationary)
            continue;
        auto it = std::find_if(deliveries.begin(), deliveries.end(), [view](const Delivery& d) { return d.view == view; });
        if (it == deliveries.end()) {
            deliveries.push_back({view, {}});
            it = deliveries.end() - 1;
        }
        Ref<NSMutableSet>& set = it->byPhase[touch->phase()];
        if (!set)
            set = NSMutableSet::set();
        set->addObject(touch);
    }
    for (Delivery& delivery : deliveries) {
        UIView* view = delivery.view.get();
        if (auto& began = delivery.byPhase[UITouchPhaseBegan])
            view->touchesBegan_withEvent(began.get(), event);
        if (auto& moved = delivery.byPhase[UITouchPhaseMoved])
            view->touchesMoved_withEvent(moved.get(), event);
        if (auto& ended = delivery.byPhase[UITouchPhaseEnded])
            view->touchesEnded_withEvent(ended.get(), event);
        if (auto& cancelled = delivery.byPhase[UITouchPhaseCancelled])
            view->touchesCancelled_withEvent(cancelled.get(), event);
    }
}

UIResponder* UIWindow::nextResponder() const {
    return UIApplication::existingApplication();
}
