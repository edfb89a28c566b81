// Turning the interface: the windows ask their controllers and tell them, in order, around the
// animation that turns them.
#include <vector>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSArray.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIViewController.h"
#include "platform/UIKit/UIWindow.h"

namespace {

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool rotationRegistered =
    registerMethod<&UIViewController::shouldAutorotateToInterfaceOrientation>(
        UIViewController::classObject(), "shouldAutorotateToInterfaceOrientation:") &&
    registerMethod<&UIViewController::willRotateToInterfaceOrientation_duration>(
        UIViewController::classObject(), "willRotateToInterfaceOrientation:duration:") &&
    registerMethod<&UIViewController::willAnimateRotationToInterfaceOrientation_duration>(
        UIViewController::classObject(), "willAnimateRotationToInterfaceOrientation:duration:") &&
    registerMethod<&UIViewController::didRotateFromInterfaceOrientation>(UIViewController::classObject(),
                                                                         "didRotateFromInterfaceOrientation:");
VORN_LOAD_TIME_REGISTRATION_END

// A controller, then the children it shows, depth first.
void addWithChildrenShown(UIViewController* controller, std::vector<Ref<UIViewController>>& shown) {
    shown.push_back(controller);
    Ref<NSArray> children = controller->childViewControllers();
    for (NSObject* object : *children) {
        auto* child = static_cast<UIViewController*>(object);
        if (child->isViewLoaded() && child->view()->window())
            addWithChildrenShown(child, shown);
    }
}

// The root controller and those presented from it, in order, each followed by the children it shows.
std::vector<Ref<UIViewController>> controllersShown(UIViewController* root) {
    std::vector<Ref<UIViewController>> shown;
    for (UIViewController* controller = root; controller; controller = controller->modalViewController())
        addWithChildrenShown(controller, shown);
    return shown;
}

// The topmost presented controller, which decides whether the window turns.
UIViewController* topPresented(UIViewController* root) {
    UIViewController* top = root;
    while (top && top->modalViewController())
        top = top->modalViewController();
    return top;
}

bool halfTurn(UIInterfaceOrientation from, UIInterfaceOrientation to) {
    return from != to && UIInterfaceOrientationIsLandscape(from) == UIInterfaceOrientationIsLandscape(to);
}

}  // namespace

UIInterfaceOrientation UIViewController::interfaceOrientation() const {
    if (_parentViewController)
        return _parentViewController->interfaceOrientation();
    if (_interfaceOrientationGiven)
        return _interfaceOrientation;
    // A screen made while the device lies on its side lays out for the side from its first
    // layout on, before any container takes it in.
    UIApplication* application = UIApplication::existingApplication();
    return application ? application->statusBarOrientation() : _interfaceOrientation;
}

bool UIViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientationPortrait;
}

bool UIWindow::allowsInterfaceOrientation(UIInterfaceOrientation orientation) const {
    UIViewController* top = topPresented(_rootViewController.get());
    return !top || sendMessage<bool>(top, "shouldAutorotateToInterfaceOrientation:", orientation);
}

void UIWindow::rotateToInterfaceOrientation_size(UIInterfaceOrientation orientation, CGSize size) {
    auto turn = [this, size] {
        setFrame(CGRectMake(0, 0, size.width, size.height));
        layoutIfNeeded();
    };
    std::vector<Ref<UIViewController>> shown = controllersShown(_rootViewController.get());
    if (shown.empty())
        return turn();
    const UIInterfaceOrientation from = shown.front()->interfaceOrientation();
    if (from == orientation)
        return;
    // Half a turn takes twice as long as a quarter.
    const NSTimeInterval duration = UIViewController::RotationDuration * (halfTurn(from, orientation) ? 2 : 1);
    for (auto& controller : shown)
        sendMessage<void>(controller.get(), "willRotateToInterfaceOrientation:duration:", orientation, duration);
    UIView::animateWithDuration_animations_completion(
        duration,
        [&] {
            turn();
            for (auto& controller : shown) {
                controller->setInterfaceOrientation(orientation);
                sendMessage<void>(controller.get(), "willAnimateRotationToInterfaceOrientation:duration:", orientation,
                                  duration);
            }
        },
        [shown, from](bool) {
            for (auto& controller : shown)
                sendMessage<void>(controller.get(), "didRotateFromInterfaceOrientation:", from);
        });
}
