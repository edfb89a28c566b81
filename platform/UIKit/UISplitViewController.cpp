/*
 * Keeps a master and a detail controller arranged for the current orientation, driven by one state
 * that starts Unknown and becomes Shown or Hidden. The first layout after the controllers are set
 * settles that state from the view's shape; after that, rotation changes it. hideMaster and
 * showMaster change the state and tell the delegate, while the views themselves move only in
 * viewWillLayoutSubviews. The bar button item and the popover are made together when the master
 * hides and dropped together when it shows again or the controllers are replaced.
 */
#include "platform/UIKit/UISplitViewController.h"

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSArray.h"
#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/UIColor.h"

VORN_DEFINE_CLASS(UISplitViewController, UIViewController)

namespace {

// The bar button item finds its action by name, so the method must be registered under the same
// string that hideMaster passes.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool splitRegistered = registerMethod<&UISplitViewController::showMasterInPopover_>(
    UISplitViewController::classObject(), "_showMasterInPopover:");
VORN_LOAD_TIME_REGISTRATION_END

void tell(UIViewController* controller, SEL operation, bool animated) {
    if (controller)
        sendMessage<void>(controller, operation, animated);
}

}  // namespace

// A popover still on screen would otherwise outlast the split view controller that put it there.
UISplitViewController::~UISplitViewController() {
    if (_popover)
        _popover->dismissPopoverAnimated(false);
}

// With only one of the two set the result is an empty array, not an array of one.
Ref<NSArray> UISplitViewController::viewControllers() const {
    if (!_master || !_detail)
        return NSArray::array();
    return NSArray::arrayWithObjects({_master, _detail});
}

void UISplitViewController::setViewControllers(NSArray* controllers) {
    if (_popover)
        _popover->dismissPopoverAnimated(false);
    // The list holds its own references, so each old controller stays alive until it has been
    // fully detached.
    for (Ref<UIViewController> old : {_master, _detail})
        if (old) {
            // Containment order matters: the child hears that it is leaving, its view goes, and
            // only then is the parent link cut. The isViewLoaded check avoids loading a view just
            // to remove it.
            old->willMoveToParentViewController(nullptr);
            if (old->isViewLoaded())
                old->view()->removeFromSuperview();
            old->removeFromParentViewController();
        }
    // A null or short array leaves the missing places empty, and entries after the second are
    // ignored.
    _master = controllers && controllers->count() > 0 ? cast<UIViewController>(controllers->objectAtIndex(0)) : nullptr;
    _detail = controllers && controllers->count() > 1 ? cast<UIViewController>(controllers->objectAtIndex(1)) : nullptr;
    for (UIViewController* child : {_master.get(), _detail.get()})
        if (child) {
            addChildViewController(child);
            child->didMoveToParentViewController(this);
        }
    // Back to Unknown, so the next layout decides afresh. The item and popover must go too:
    // hideMaster reuses any it finds, and these belong to the old master.
    _masterState = MasterState::Unknown;
    _barButtonItem = nullptr;
    _popover = nullptr;
    if (isViewLoaded())
        view()->setNeedsLayout();
}

void UISplitViewController::loadView() {
    auto view = make<UIView>(CGRectMake(0, 0, 768, 1024));
    view->setBackgroundColor(vorn_uikit::uiColor(vorn_uikit::NeutralPalette::PanelFrame).get());
    _divider = make<UIView>();
    _divider->setBackgroundColor(vorn_uikit::uiColor(vorn_uikit::NeutralPalette::PanelFrame).get());
    view->addSubview(_divider.get());
    setView(view.get());
}

// Asks isViewLoaded first so that the question never loads the view. A master whose view sits in
// the popover answers false, since its superview is another view.
bool UISplitViewController::masterShownInView() {
    return _master && _master->isViewLoaded() && _master->view()->superview() == view();
}

void UISplitViewController::viewWillLayoutSubviews() {
    const CGRect bounds = view()->bounds();
    // A square view counts as portrait.
    const bool landscape = bounds.size.width > bounds.size.height;
    if (_masterState == MasterState::Unknown) {
        if (landscape)
            _masterState = MasterState::Shown;
        else if (_master)
            hideMaster();
    }
    const bool besideDetail = _masterState == MasterState::Shown;
    // Beside the master the detail starts at 320 + 1 = 321, so a view 1024 wide leaves it 703;
    // otherwise it starts at 0 and takes the full width.
    const CGFloat detailX = besideDetail ? MasterWidth + DividerWidth : 0;
    _divider->setHidden(!besideDetail);
    _divider->setFrame(CGRectMake(MasterWidth, 0, DividerWidth, bounds.size.height));
    if (_master) {
        if (besideDetail) {
            UIView* masterView = _master->view();
            if (masterView->superview() != view())
                view()->addSubview(masterView);
            masterView->setFrame(CGRectMake(0, 0, MasterWidth, bounds.size.height));
        } else if (masterShownInView()) {
            _master->view()->removeFromSuperview();
        }
    }
    if (_detail) {
        UIView* detailView = _detail->view();
        if (detailView->superview() != view())
            view()->addSubview(detailView);
        detailView->setFrame(CGRectMake(detailX, 0, bounds.size.width - detailX, bounds.size.height));
    }
}

// Needs a master, which both callers check. The state is set before the delegate is called, so a
// delegate that asks for the item or popover finds them ready.
void UISplitViewController::hideMaster() {
    _masterState = MasterState::Hidden;
    if (!_barButtonItem) {
        NSString* title = _master->title() ? _master->title() : NS("Master");
        _barButtonItem =
            UIBarButtonItem::itemWithTitle_style_target_action(title, UIBarButtonItemStyleBordered, this, "_showMasterInPopover:");
    }
    if (!_popover)
        _popover = make<UIPopoverController>(_master.get());
    if (UISplitViewControllerDelegate* delegate = this->delegate())
        delegate->splitViewController_willHideViewController_withBarButtonItem_forPopoverController(
            this, _master.get(), _barButtonItem.get(), _popover.get());
}

void UISplitViewController::showMaster() {
    _masterState = MasterState::Shown;
    if (_popover)
        _popover->dismissPopoverAnimated(false);
    // Moved to a local so that masterBarButtonItem() is already null when the delegate hears,
    // while the item itself lives through the call. It is null if the master never hid.
    Ref<UIBarButtonItem> invalidated = std::move(_barButtonItem);
    _popover = nullptr;
    if (UISplitViewControllerDelegate* delegate = this->delegate())
        delegate->splitViewController_willShowViewController_invalidatingBarButtonItem(this, _master.get(),
                                                                                      invalidated.get());
}

void UISplitViewController::showMasterInPopover_(NSObject*) {
    if (!_popover || !_barButtonItem || _masterState != MasterState::Hidden)
        return;
    // A second tap on the item closes the popover.
    if (_popover->isPopoverVisible())
        return _popover->dismissPopoverAnimated(true);
    // Holds the popover through the delegate call, which could lead to _popover being cleared.
    Ref<UIPopoverController> popover = _popover;
    if (UISplitViewControllerDelegate* delegate = this->delegate())
        delegate->splitViewController_popoverController_willPresentViewController(this, popover.get(), _master.get());
    popover->presentPopoverFromBarButtonItem_permittedArrowDirections_animated(_barButtonItem.get(),
                                                                              UIPopoverArrowDirectionAny, true);
}

// A hidden master gets nothing here, even when its popover is open.
void UISplitViewController::tellShownChildren(SEL operation, bool animated) {
    if (_masterState == MasterState::Shown)
        tell(_master.get(), operation, animated);
    tell(_detail.get(), operation, animated);
}

void UISplitViewController::viewWillAppear(bool animated) { tellShownChildren("viewWillAppear:", animated); }
void UISplitViewController::viewDidAppear(bool animated) { tellShownChildren("viewDidAppear:", animated); }
void UISplitViewController::viewWillDisappear(bool animated) { tellShownChildren("viewWillDisappear:", animated); }
void UISplitViewController::viewDidDisappear(bool animated) { tellShownChildren("viewDidDisappear:", animated); }

bool UISplitViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    if (!_master && !_detail)
        return UIViewController::shouldAutorotateToInterfaceOrientation(orientation);
    // The first child that refuses settles the answer.
    for (UIViewController* child : {_master.get(), _detail.get()})
        if (child && !sendMessage<bool>(child, "shouldAutorotateToInterfaceOrientation:", orientation))
            return false;
    return true;
}

void UISplitViewController::willRotateToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                                      NSTimeInterval duration) {
    if (!_master)
        return;
    // The window tells the children it shows; a hidden master hears it from here.
    _forwardingToMaster = !(_master->isViewLoaded() && _master->view()->window());
    // Stays empty when the turn doesn't change the master's state, as between the two landscape
    // orientations, so no appearance messages are sent.
    _masterAppearanceAfterTurn = {};
    const bool toLandscape = UIInterfaceOrientationIsLandscape(orientation);
    // From portrait to landscape, showMaster tells the delegate, the master gets viewWillAppear:
    // now, and viewDidAppear: waits for didRotateFromInterfaceOrientation.
    if (toLandscape && _masterState != MasterState::Shown) {
        showMaster();
        tell(_master.get(), "viewWillAppear:", true);
        _masterAppearanceAfterTurn = "viewDidAppear:";
    } else if (!toLandscape && _masterState != MasterState::Hidden) {
        hideMaster();
        tell(_master.get(), "viewWillDisappear:", true);
        _masterAppearanceAfterTurn = "viewDidDisappear:";
    }
    if (_forwardingToMaster)
        sendMessage<void>(_master.get(), "willRotateToInterfaceOrientation:duration:", orientation, duration);
}

void UISplitViewController::willAnimateRotationToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                                               NSTimeInterval duration) {
    if (!_forwardingToMaster)
        return;
    _master->setInterfaceOrientation(orientation);
    sendMessage<void>(_master.get(), "willAnimateRotationToInterfaceOrientation:duration:", orientation, duration);
}

void UISplitViewController::didRotateFromInterfaceOrientation(UIInterfaceOrientation from) {
    if (_forwardingToMaster)
        sendMessage<void>(_master.get(), "didRotateFromInterfaceOrientation:", from);
    // Both fields are cleared so that nothing from this turn carries into the next.
    _forwardingToMaster = false;
    if (!_masterAppearanceAfterTurn.empty())
        tell(_master.get(), _masterAppearanceAfterTurn, true);
    _masterAppearanceAfterTurn = {};
}
