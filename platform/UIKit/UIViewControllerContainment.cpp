// Parents and children: a parent holds its children in order and places their views itself.
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSException.h"
#include "platform/UIKit/UINavigationController.h"

namespace {

// The && chain runs the registrations in order and would stop at the first one that returned
// false. The bool is there only so that its initialisation runs them.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool containmentRegistered =
    registerMethod<&UIViewController::addChildViewController>(UIViewController::classObject(),
                                                              "addChildViewController:") &&
    registerMethod<&UIViewController::removeFromParentViewController>(UIViewController::classObject(),
                                                                      "removeFromParentViewController") &&
    registerMethod<&UIViewController::willMoveToParentViewController>(UIViewController::classObject(),
                                                                      "willMoveToParentViewController:") &&
    registerMethod<&UIViewController::didMoveToParentViewController>(UIViewController::classObject(),
                                                                     "didMoveToParentViewController:") &&
    registerMethod<&UIViewController::transitionFromViewController_toViewController_duration_options_animations_completion>(
        UIViewController::classObject(), "transitionFromViewController:toViewController:duration:options:animations:completion:");
VORN_LOAD_TIME_REGISTRATION_END

void tell(UIViewController* controller, SEL operation, bool animated) {
    // Sent by selector, not called directly, so what runs is whatever the receiver's class answers
    // with for that name.
    sendMessage<void>(controller, operation, animated);
}

// The children whose views lie inside the parent's, which hear what the parent hears.
std::vector<Ref<UIViewController>> childrenInside(UIViewController* parent, const std::vector<Ref<UIViewController>>& children) {
    std::vector<Ref<UIViewController>> inside;
    // A parent without a loaded view has nothing for a child to lie in, and asking for view()
    // would load one just to find that out.
    if (!parent->isViewLoaded())
        return inside;
    for (auto& child : children)
        if (child->isViewLoaded() && child->view()->isDescendantOfView(parent->view()))
            inside.push_back(child);
    // Callers loop over this copy, not over _children, so a controller that adds or removes
    // children while it is being told does not upset the loop, and the Refs keep each listed child
    // alive until the loop ends.
    return inside;
}

}  // namespace

// Passes the message on to the children, so an override that does not call this leaves them
// untold. The list is worked out afresh for each message: a child whose view is put in between
// viewWillAppear and viewDidAppear hears only the second.
void UIViewController::viewWillAppear(bool animated) {
    for (auto& child : childrenInside(this, _children))
        tell(child.get(), "viewWillAppear:", animated);
}

void UIViewController::viewDidAppear(bool animated) {
    for (auto& child : childrenInside(this, _children))
        tell(child.get(), "viewDidAppear:", animated);
}

void UIViewController::viewWillDisappear(bool animated) {
    for (auto& child : childrenInside(this, _children))
        tell(child.get(), "viewWillDisappear:", animated);
}

void UIViewController::viewDidDisappear(bool animated) {
    for (auto& child : childrenInside(this, _children))
        tell(child.get(), "viewDidDisappear:", animated);
}

// Swaps the view of one child for that of another in whatever superview the first has. Only views
// and appearance messages are involved: both controllers stay children, and adding or removing
// them is left to the caller.
void UIViewController::transitionFromViewController_toViewController_duration_options_animations_completion(
    UIViewController* from, UIViewController* to, NSTimeInterval duration, NSUInteger options,
    const Animations* animations, const TransitionCompletion* completion) {
    if (!from || !to || from->_parentViewController != this || to->_parentViewController != this)
        NSException::raise_format(NSInvalidArgumentException, NS("%@ and %@ are not both children of %@"), from, to,
                                  this);
    UIView* place = from->isViewLoaded() ? from->_view->superview() : nullptr;
    if (!place)
        NSException::raise_format(NSInvalidArgumentException, NS("%@ shows nowhere to take its place"), from);
    const bool animated = duration > 0;
    // Decided once, so the "did" messages at the end match the "will" messages sent here even if
    // the place enters or leaves a window meanwhile.
    const bool told = place->window() != nullptr;
    // The end may come long after this call returns, so the completion holds both controllers and
    // the leaving view by Ref.
    Ref<UIViewController> leaving = from, coming = to;
    Ref<UIView> leavingView = from->_view;
    if (told) {
        tell(from, "viewWillDisappear:", animated);
        tell(to, "viewWillAppear:", animated);
    }
    // At the end the old view goes first, then the "did" messages are sent, and the caller's
    // completion comes last, so it finds the swap finished. The completion is copied because only
    // a pointer to it was passed in.
    TransitionCompletion finished = [leaving, coming, leavingView, told, animated,
                                     completion = completion ? *completion : nullptr](bool ended) {
        leavingView->removeFromSuperview();
        if (told) {
            tell(leaving.get(), "viewDidDisappear:", animated);
            tell(coming.get(), "viewDidAppear:", animated);
        }
        if (completion)
            completion(ended);
    };
    // The mask picks out bits 20 to 23, where the options name a transition. Cross dissolve, 5 <<
    // 20, leaves a value other than none and takes the first path; options with only lower bits
    // set take the plain animation.
    const bool fades = (options & (0xFu << 20)) != UIViewAnimationOptionTransitionNone;
    UIView* incoming = to->view();
    if (fades) {
        UIView::transitionWithView_duration_options_animations_completion(
            place, duration, options,
            [&] {
                // The swap happens inside the block so that the transition has a before and an
                // after of the place to run between. Inserting above the leaving view first gives
                // the incoming one its position among the siblings.
                place->insertSubview_aboveSubview(incoming, leavingView.get());
                leavingView->removeFromSuperview();
                if (animations && *animations)
                    (*animations)();
            },
            std::move(finished));
        return;
    }
    // Here both views stay in place while the caller's animations run, the incoming one on top;
    // the leaving one goes in the completion.
    place->insertSubview_aboveSubview(incoming, leavingView.get());
    UIView::animateWithDuration_delay_options_animations_completion(
        duration, 0, options, [&] {
            if (animations && *animations)
                (*animations)();
        },
        std::move(finished));
}

// A new array for each call, so one already handed out does not change when children come or go.
Ref<NSArray> UIViewController::childViewControllers() const {
    return make<NSArray>(std::vector<id>(_children.begin(), _children.end()));
}

// Does not touch views. The caller places the child's view and then sends
// didMoveToParentViewController: itself.
void UIViewController::addChildViewController(UIViewController* child) {
    if (!child || child == this || child->_parentViewController == this)
        return;
    // Leaving the old parent may drop the last other reference to the child.
    Ref<UIViewController> kept = child;
    if (child->_parentViewController)
        child->removeFromParentViewController();
    // Sent before the link is made, so the child still has no parent while it handles this.
    sendMessage<void>(child, "willMoveToParentViewController:", static_cast<NSObject*>(this));
    _children.push_back(kept);
    child->_parentViewController = this;
}

void UIViewController::removeFromParentViewController() {
    UIViewController* parent = _parentViewController;
    if (!parent)
        return;
    // The parent's list may hold the last reference, and this object is still used after the
    // erase.
    Ref<UIViewController> kept = this;
    std::erase_if(parent->_children, [this](auto& child) { return child.get() == this; });
    _parentViewController = nullptr;
    sendMessage<void>(this, "didMoveToParentViewController:", static_cast<NSObject*>(nullptr));
}

UINavigationController* UIViewController::navigationController() const {
    // Starts at the parent, so a navigation controller gets the one around it, not itself; the
    // nearest one wins.
    for (UIViewController* parent = _parentViewController; parent; parent = parent->_parentViewController)
        if (auto* navigation = cast<UINavigationController>(parent))
            return navigation;
    return nullptr;
}
