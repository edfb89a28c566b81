// Parents and children: a parent holds its children in order and places their views itself.
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSArray.h"
#include "platform/UIKit/UINavigationController.h"

namespace {

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool containmentRegistered =
    registerMethod<&UIViewController::addChildViewController>(UIViewController::classObject(),
                                                              "addChildViewController:") &&
    registerMethod<&UIViewController::removeFromParentViewController>(UIViewController::classObject(),
                                                                      "removeFromParentViewController") &&
    registerMethod<&UIViewController::willMoveToParentViewController>(UIViewController::classObject(),
                                                                      "willMoveToParentViewController:") &&
    registerMethod<&UIViewController::didMoveToParentViewController>(UIViewController::classObject(),
                                                                     "didMoveToParentViewController:");
VORN_LOAD_TIME_REGISTRATION_END

}  // namespace

Ref<NSArray> UIViewController::childViewControllers() const {
    return make<NSArray>(std::vector<id>(_children.begin(), _children.end()));
}

void UIViewController::addChildViewController(UIViewController* child) {
    if (!child || child == this || child->_parentViewController == this)
        return;
    Ref<UIViewController> kept = child;
    if (child->_parentViewController)
        child->removeFromParentViewController();
    sendMessage<void>(child, "willMoveToParentViewController:", static_cast<NSObject*>(this));
    _children.push_back(kept);
    child->_parentViewController = this;
}

void UIViewController::removeFromParentViewController() {
    UIViewController* parent = _parentViewController;
    if (!parent)
        return;
    Ref<UIViewController> kept = this;
    std::erase_if(parent->_children, [this](auto& child) { return child.get() == this; });
    _parentViewController = nullptr;
    sendMessage<void>(this, "didMoveToParentViewController:", static_cast<NSObject*>(nullptr));
}

UINavigationController* UIViewController::navigationController() const {
    for (UIViewController* parent = _parentViewController; parent; parent = parent->_parentViewController)
        if (auto* navigation = cast<UINavigationController>(parent))
            return navigation;
    return nullptr;
}
