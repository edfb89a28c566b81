/*
 * Two members are made on first use, the set of rotation clients and the shielding view, and both
 * are dropped when a memory warning leaves the view unloaded. Whether the shield is showing is not
 * stored but read from its superview, so repeated shows or hides fall through. A memory warning
 * also sets a flag, which the next appearance turns into one delayed call that brings the current
 * editor back.
 */
#include "app/Classes/VornSplitViewController.h"

#include "app/Classes/AppController.h"
#include "app/Classes/Editors/ItemEditor.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSObject+NSDelayedPerforming.h"
#include "platform/Foundation/NSSet.h"

VORN_DEFINE_CLASS(VornSplitViewController, UISplitViewController)

namespace {

// Extra points on each side of the shield, so it ends up 20 wider and 20 taller than the area it
// is measured from.
constexpr CGFloat ShieldOutset = 10;

}  // namespace

VornSplitViewController::~VornSplitViewController() {
    // Drops a delayed editor call that viewWillAppear may have left queued, so none remains for a
    // destroyed target.
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget(this);
}

// The master is the controller at index 0 and the detail the one at index 1; a missing array or
// one too short gives null.
UIViewController* VornSplitViewController::masterViewController() const {
    Ref<NSArray> controllers = viewControllers();
    return controllers && controllers->count() > 0 ? cast<UIViewController>(controllers->objectAtIndex(0)) : nullptr;
}

UIView* VornSplitViewController::masterView() const {
    UIViewController* master = masterViewController();
    return master ? master->view() : nullptr;
}

UIViewController* VornSplitViewController::detailViewController() const {
    Ref<NSArray> controllers = viewControllers();
    return controllers && controllers->count() > 1 ? cast<UIViewController>(controllers->objectAtIndex(1)) : nullptr;
}

UIView* VornSplitViewController::detailView() const {
    UIViewController* detail = detailViewController();
    return detail ? detail->view() : nullptr;
}

NSUndoManager* VornSplitViewController::undoManager() const {
    AppController* application = AppController_Common::appController();
    return application ? application->undoManager() : UISplitViewController::undoManager();
}

// Rotation clients.

void VornSplitViewController::addRotationClient(NSObject* client) {
    // The set is missing before the first client and again after a memory warning has dropped it.
    if (!_rotationClients)
        _rotationClients = NSMutableSet::set();
    _rotationClients->addObject(client);
}

void VornSplitViewController::removeRotationClient(NSObject* client) {
    if (_rotationClients)
        _rotationClients->removeObject(client);
}

template <class Call>
void VornSplitViewController::forEachRotationClient(Call call) {
    if (!_rotationClients)
        return;
    // The walk goes over a copy, because a client may add or remove clients, itself included,
    // while it is being called. One removed during the round is still in the copy and still gets
    // its call.
    Ref<NSArray> clients = _rotationClients->allObjects();
    for (NSUInteger index = 0; index < clients->count(); ++index)
        if (auto* client = dynamic_cast<VornSplitViewControllerRotationClient*>(clients->objectAtIndex(index)))
            call(client);
}

void VornSplitViewController::willRotateToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                                        NSTimeInterval duration) {
    UISplitViewController::willRotateToInterfaceOrientation_duration(orientation, duration);
    forEachRotationClient([&](VornSplitViewControllerRotationClient* client) {
        if (client->respondsToWillRotate())
            client->willRotateToInterfaceOrientation_duration(orientation, duration);
    });
}

void VornSplitViewController::didRotateFromInterfaceOrientation(UIInterfaceOrientation from) {
    UISplitViewController::didRotateFromInterfaceOrientation(from);
    forEachRotationClient([&](VornSplitViewControllerRotationClient* client) {
        if (client->respondsToDidRotate())
            client->didRotateFromInterfaceOrientation(from);
    });
}

void VornSplitViewController::willAnimateRotationToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                                                 NSTimeInterval duration) {
    UISplitViewController::willAnimateRotationToInterfaceOrientation_duration(orientation, duration);
    forEachRotationClient([&](VornSplitViewControllerRotationClient* client) {
        if (client->respondsToWillAnimateRotation())
            client->willAnimateRotationToInterfaceOrientation_duration(orientation, duration);
    });
}

// The shielding view.

bool VornSplitViewController::isShieldingViewHidden() const { return !_shieldingView || !_shieldingView->superview(); }

void VornSplitViewController::showShieldingViewAnimated_duration(bool animated, NSTimeInterval duration) {
    // A shield that is still fading out has a superview and counts as shown, so a show at that
    // moment returns here and the fade goes on to remove it.
    if (!isShieldingViewHidden())
        return;
    if (!_shieldingView) {
        _shieldingView = make<UIView>(CGRectZero);
        _shieldingView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        _shieldingView->setBackgroundColor(UIColor_VornExtensions::shieldingViewBackgroundColor().get());
    }
    CGRect frame = view()->bounds();
    // The shield also covers one master width to the left of the bounds. With bounds 768 wide and
    // a master of 320, x becomes -320 and the width 1088; the outset then makes them -330 and
    // 1108.
    const CGFloat masterWidth = masterView() ? masterView()->frame().size.width : 0;
    frame.origin.x -= masterWidth;
    frame.size.width += masterWidth;
    _shieldingView->setFrame(CGRectInset(frame, -ShieldOutset, -ShieldOutset));
    view()->addSubview(_shieldingView.get());
    view()->bringSubviewToFront(_shieldingView.get());
    if (!animated)
        return;
    // Set outside the animation block so that it takes effect at once and gives the fade its
    // starting point.
    _shieldingView->setAlpha(0);
    UIView::beginAnimations_context(NS("_ShowShieldingViewAnimationID"), nullptr);
    if (duration > 0)
        UIView::setAnimationDuration(duration);
    _shieldingView->setAlpha(1);
    UIView::commitAnimations();
}

void VornSplitViewController::hideShieldingViewAnimated_duration(bool animated, NSTimeInterval duration) {
    if (isShieldingViewHidden())
        return;
    if (!animated) {
        _shieldingView->removeFromSuperview();
        return;
    }
    // The blocks hold the shield and not this controller, so the fade can finish even if the
    // member is cleared meanwhile.
    Ref<UIView> shield = _shieldingView;
    // A duration of 0 would make this call change the view without animating, so 0.2 seconds
    // stands in for it.
    UIView::animateWithDuration_delay_options_animations_completion(
        duration > 0 ? duration : 0.2, 0, 0, [shield] { shield->setAlpha(0); },
        [shield](bool) {
            // The same view is used for the next show, and an unanimated show does not set the
            // alpha; left at 0, the shield would come back invisible.
            shield->setAlpha(1);
            shield->removeFromSuperview();
        });
}

// Memory warnings.

void VornSplitViewController::didReceiveMemoryWarning() {
    UISplitViewController::didReceiveMemoryWarning();
    _vornSplitViewControllerFlags.didReceiveMemoryWarning = true;
    // The base class may have unloaded the view just above, so this test has to follow it. While
    // the view stays loaded, the shield and the clients are kept; once they are dropped, clients
    // must register again to hear of rotations.
    if (!isViewLoaded()) {
        _shieldingView = nullptr;
        _rotationClients = nullptr;
    }
}

void VornSplitViewController::viewWillAppear(bool animated) {
    UISplitViewController::viewWillAppear(animated);
    // The zero delay moves the editor's return to a later turn of the run loop, after this
    // appearance callback has finished. The animated flag travels as an NSNumber because the
    // argument must be an object.
    if (_vornSplitViewControllerFlags.didReceiveMemoryWarning)
        performSelector_withObject_afterDelay(
            this,
            Selector("presentItemEditorAfterHandlingMemoryWarning:",
                     [](NSObject* target, NSObject* flag) {
                         auto* animated = cast<NSNumber>(flag);
                         static_cast<VornSplitViewController*>(target)->presentItemEditorAfterHandlingMemoryWarning(
                             animated && animated->boolValue());
                     }),
            NSNumber::numberWithBool(animated).get(), 0);
    // Cleared here and not in the delayed call, so that one warning leads to one request however
    // often the view appears afterwards.
    _vornSplitViewControllerFlags.didReceiveMemoryWarning = false;
}

void VornSplitViewController::presentItemEditorAfterHandlingMemoryWarning(bool animated) {
    // Looked up when the delayed call runs, as the editor may have closed since it was queued.
    ItemEditor* editor = ItemEditor::currentItemEditor();
    if (!editor)
        return;
    editor->presentItemEditorAfterHandlingMemoryWarning(animated);
    // No rotation is under way; this hands the editor the current orientation with no animation
    // time, once it has been presented.
    editor->willRotateToInterfaceOrientation_duration(interfaceOrientation(), 0);
}
