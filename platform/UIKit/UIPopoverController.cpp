/*
 * Drives a popover from anchor to fade-out. Both present methods check and store an anchor, then
 * meet in present, which builds an overlay with the popover view inside it, or moves the pair
 * already showing. _overlay and _popoverView are set together and cleared together, and a non-null
 * _overlay is what counts as visible, so place may run only then. Fades hold strong references, so
 * their ends can run after the members have moved on.
 */
#include "platform/UIKit/UIPopoverController.h"

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSException.h"
#include "platform/UIKit/BarButtonView.h"
#include "platform/UIKit/PopoverViews.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UIWindow.h"

VORN_DEFINE_CLASS(UIPopoverController, NSObject)

namespace {

using vorn_uikit::PopoverMetrics;

void tell(UIViewController* controller, SEL operation, bool animated) {
    sendMessage<void>(controller, operation, animated);
}

CGFloat statusBarHeight() {
    UIApplication* application = UIApplication::existingApplication();
    return application && !application->isStatusBarHidden() ? UIDeviceProfile::shared().statusBarHeight() : 0;
}

// The content's place in the popover view, whose origin lies the arrow's length outside the body.
CGRect contentFrameInPopoverView(CGRect body) {
    // The arrow's length is added on both axes whatever side the arrow is on, so the content's
    // origin stays the same when the direction changes.
    const CGFloat inset = PopoverMetrics::ArrowLength + PopoverMetrics::BorderWidth;
    return CGRectMake(inset, inset, body.size.width - 2 * PopoverMetrics::BorderWidth,
                      body.size.height - 2 * PopoverMetrics::BorderWidth);
}

// A null view gives false, so callers can pass failed casts and missing bars straight in. The null
// source in the conversion means window coordinates, hence the check that the view is in that same
// window.
bool takesPoint(UIView* view, CGPoint windowPoint, UIWindow* window) {
    return view && view->window() == window && !view->isHidden() &&
           view->pointInside_withEvent(view->convertPoint_fromView(windowPoint, nullptr), nullptr);
}

}  // namespace

UIPopoverController::UIPopoverController(UIViewController* contentViewController)
    : _contentViewController(contentViewController) {}

// The overlay was given this object's pointer, so it is detached first. The content controller may
// live on, so its view is taken out too, but only if loaded, since asking for view() would load it
// just to remove it.
UIPopoverController::~UIPopoverController() {
    if (!_overlay)
        return;
    _overlay->detach();
    _overlay->removeFromSuperview();
    if (_contentViewController && _contentViewController->isViewLoaded())
        _contentViewController->view()->removeFromSuperview();
}

CGSize UIPopoverController::popoverContentSize() const {
    if (_contentSizeSet || !_contentViewController)
        return _contentSize;
    // The view being placed is the navigation controller's whole view, so visible bars are added
    // to the top controller's size. With a 320 by 400 top and only the navigation bar showing, the
    // result is 320 by 400 + UINavigationBar::Height.
    auto* navigation = cast<UINavigationController>(_contentViewController.get());
    if (!navigation)
        return _contentViewController->contentSizeForViewInPopover();
    UIViewController* top = navigation->topViewController();
    CGSize size = (top ? top : navigation)->contentSizeForViewInPopover();
    if (!navigation->isNavigationBarHidden())
        size.height += UINavigationBar::Height;
    if (!navigation->isToolbarHidden())
        size.height += UIToolbar::Height;
    return size;
}

void UIPopoverController::setPopoverContentSize_animated(CGSize size, bool animated) {
    _contentSizeSet = true;
    _contentSize = size;
    if (isPopoverVisible())
        place(animated);
}

void UIPopoverController::setContentViewController_animated(UIViewController* controller, bool animated) {
    if (controller == _contentViewController.get())
        return;
    // The member may hold the last reference, and the old controller still has to hear two
    // messages after it is replaced.
    Ref<UIViewController> old = _contentViewController;
    _contentViewController = controller;
    if (!isPopoverVisible())
        return;
    if (old) {
        tell(old.get(), "viewWillDisappear:", false);
        old->view()->removeFromSuperview();
        tell(old.get(), "viewDidDisappear:", false);
    }
    if (controller) {
        tell(controller, "viewWillAppear:", false);
        _popoverView->addSubview(controller->view());
    }
    // Placed again because the new content can ask for another size. Only this move animates; the
    // messages carry false.
    place(animated);
    if (controller)
        tell(controller, "viewDidAppear:", false);
}

UIPopoverArrowDirection UIPopoverController::popoverArrowDirection() const {
    return isPopoverVisible() ? _popoverView->placement().direction : UIPopoverArrowDirectionUnknown;
}

void UIPopoverController::presentPopoverFromRect_inView_permittedArrowDirections_animated(CGRect rect, UIView* view,
                                                                                         NSUInteger permitted,
                                                                                         bool animated) {
    if (!view || !view->window())
        NSException::raise(NSInvalidArgumentException, NS("A popover is shown from a view in a window"));
    // The item has to be cleared, since anchorInWindow looks at it first and would ignore the
    // rectangle.
    _anchorItem = nullptr;
    _anchorView = view;
    _anchorRect = rect;
    present(view->window(), permitted, animated);
}

void UIPopoverController::presentPopoverFromBarButtonItem_permittedArrowDirections_animated(UIBarButtonItem* item,
                                                                                           NSUInteger permitted,
                                                                                           bool animated) {
    UIView* shown = item ? item->barView() : nullptr;
    if (!shown || !shown->window())
        NSException::raise(NSInvalidArgumentException, NS("A popover is shown from an item a bar in a window shows"));
    _anchorView = nullptr;
    _anchorItem = item;
    present(shown->window(), permitted, animated);
}

// Needs an anchor set by one of the present methods. The rectangle is kept in its view's
// coordinates and converted on each call, so a later placement follows a view that has moved. A
// null target means window coordinates.
CGRect UIPopoverController::anchorInWindow() const {
    if (_anchorItem) {
        UIView* shown = _anchorItem->barView();
        return shown ? shown->convertRect_toView(shown->bounds(), nullptr) : CGRectZero;
    }
    return _anchorView->convertRect_toView(_anchorRect, nullptr);
}

void UIPopoverController::present(UIWindow* window, NSUInteger permitted, bool animated) {
    if (!(permitted & UIPopoverArrowDirectionAny))
        NSException::raise(NSInvalidArgumentException, NS("A popover needs at least one permitted arrow direction"));
    _permitted = permitted;
    if (isPopoverVisible()) {
        // Shown already: it moves, and into the anchor's window when that is another.
        if (_overlay->window() != window) {
            _overlay->setFrame(window->bounds());
            window->addSubview(_overlay.get());
        }
        place(animated);
        return;
    }
    const unsigned generation = ++_generation;
    _overlay = make<vorn_uikit::PopoverDismissalView>(this);
    _overlay->setFrame(window->bounds());
    _popoverView = make<vorn_uikit::PopoverView>();
    _overlay->addSubview(_popoverView.get());
    Ref<UIViewController> content = _contentViewController;
    if (content)
        _popoverView->addSubview(content->view());
    // Placed while still outside the window, so the popover has its frame before it can be seen.
    // The overlay's frame and both views must be ready by now, as place uses them.
    place(false);
    window->addSubview(_overlay.get());
    if (content)
        tell(content.get(), "viewWillAppear:", animated);
    Ref<UIPopoverController> self = this;
    // The count is compared when the fade ends. Shown as 1 and dismissed midway, the count is 2,
    // so the late end sends no viewDidAppear: to content already on its way out. Without a fade
    // this runs at once.
    auto appeared = [self, content, generation, animated](bool) {
        if (content && self->_generation == generation)
            tell(content.get(), "viewDidAppear:", animated);
    };
    if (!animated)
        return appeared(true);
    Ref<vorn_uikit::PopoverView> fading = _popoverView;
    fading->setAlpha(0);
    UIView::animateWithDuration_animations_completion(FadeDuration, [&] { fading->setAlpha(1); }, appeared);
}

void UIPopoverController::place(bool animated) {
    _placedInSize = _overlay->bounds().size;
    const CGRect area = vorn_uikit::popoverArea(_overlay->bounds(), statusBarHeight());
    const vorn_uikit::PopoverPlacement placement =
        vorn_uikit::placePopover(anchorInWindow(), popoverContentSize(), _permitted, area);
    auto apply = [&] {
        _popoverView->setPlacement(placement);
        if (_contentViewController)
            _contentViewController->view()->setFrame(contentFrameInPopoverView(placement.body));
    };
    if (animated)
        UIView::animateWithDuration_animations(FadeDuration, apply);
    else
        apply();
}

void UIPopoverController::dismissPopoverAnimated(bool animated) { dismiss(animated, false); }

// Moving both views out makes isPopoverVisible false at once, so a new popover can be presented
// while the old one still fades, and a second dismissal does nothing.
void UIPopoverController::dismiss(bool animated, bool byUser) {
    if (!isPopoverVisible())
        return;
    ++_generation;
    Ref<vorn_uikit::PopoverDismissalView> overlay = std::move(_overlay);
    Ref<vorn_uikit::PopoverView> popover = std::move(_popoverView);
    overlay->detach();
    // While it fades, touches go to what lies below.
    overlay->setUserInteractionEnabled(false);
    Ref<UIViewController> content = _contentViewController;
    if (content)
        tell(content.get(), "viewWillDisappear:", animated);
    Ref<UIPopoverController> self = this;
    auto finish = [self, overlay, popover, content, animated, byUser](bool) {
        overlay->removeFromSuperview();
        if (content) {
            // If the same content was presented again during the fade, its view already sits in
            // the new popover and must stay there.
            if (content->view()->superview() == popover.get())
                content->view()->removeFromSuperview();
            tell(content.get(), "viewDidDisappear:", animated);
        }
        if (byUser)
            if (UIPopoverControllerDelegate* delegate = self->delegate())
                delegate->popoverControllerDidDismissPopover(self.get());
    };
    if (!animated)
        return finish(true);
    UIView::animateWithDuration_animations_completion(FadeDuration, [&] { popover->setAlpha(0); }, finish);
}

// The delegate may let go of this controller while answering, hence the extra reference. If it
// dismisses the popover itself and still answers true, dismiss finds nothing visible and returns.
void UIPopoverController::touchedOutside() {
    Ref<UIPopoverController> self = this;
    if (UIPopoverControllerDelegate* delegate = this->delegate())
        if (!delegate->popoverControllerShouldDismissPopover(this))
            return;
    dismiss(true, true);
}

void UIPopoverController::windowResized() {
    if (CGSizeEqualToSize(_overlay->bounds().size, _placedInSize))
        return;
    // An item without a bar view would anchor the popover at CGRectZero, so only one still in a
    // window is placed anew. Otherwise the size is just noted, and a repeated report of it returns
    // early.
    if (_anchorItem && _anchorItem->barView() && _anchorItem->barView()->window())
        place(false);
    else
        _placedInSize = _overlay->bounds().size;
}

bool UIPopoverController::passesThrough(CGPoint windowPoint) const {
    UIWindow* window = _overlay ? _overlay->window() : nullptr;
    if (!window)
        return false;
    if (_passthroughViews)
        for (NSObject* object : *_passthroughViews)
            if (takesPoint(cast<UIView>(object), windowPoint, window))
                return true;
    // The bar of the item it was shown from stays in use.
    UIView* bar = _anchorItem && _anchorItem->barView() ? _anchorItem->barView()->superview() : nullptr;
    return takesPoint(bar, windowPoint, window);
}
