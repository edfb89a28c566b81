/*
 * Shows a stack of inspector panes in a popover, or within a navigation controller that embeds it,
 * and keeps them in step with the inspected objects. The inspect calls go through
 * prepareToInspectObjects, which fills the main pane before a popover is presented. Later
 * refreshes go to the topmost pane of the navigation stack. Edits are bracketed by
 * willBeginChangingInspectedObjects and didEndChangingInspectedObjects, and the second refreshes
 * the pane. For a popover, keyboard observation runs from preparation until dismissal or the
 * inspector's destruction, and decides whether an outside tap may close it.
 */
#include "ui-library/iPad/Inspectors/YJIInspector.h"

#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIKeyboard.h"
#include "ui-library/iPad/Inspectors/YJIInspectorPane.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIStackedSlicesInspectorPane.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"
#include "ui-toolkit/Popovers/YJIAppControllerBase.h"

VORN_DEFINE_CLASS(YJIInspectorPopoverController, UIPopoverController)
VORN_DEFINE_CLASS(YJIInspectorNavigationController, UINavigationController)
VORN_DEFINE_CLASS(YJIInspector, NSObject)

void YJIInspectorPopoverController::setPopoverContentSize(CGSize size) {
    // A size set while locked is dropped, not kept for later, so unlocking doesn't bring it back.
    if (!_lockContentSize)
        UIPopoverController::setPopoverContentSize(size);
}

void YJIInspectorPopoverController::setPopoverContentSize_animated(CGSize size, bool animated) {
    if (!_lockContentSize)
        UIPopoverController::setPopoverContentSize_animated(size, animated);
}

void YJIInspectorNavigationController::viewDidDisappear(bool animated) {
    UINavigationController::viewDidDisappear(animated);
    Ref<NSArray> controllers = viewControllers();
    // Once the navigation controller is off screen its panes let go of the inspected objects, and
    // each refreshes to match. Counting down with index-- > 0 also ends properly when the list is
    // empty, though the index is unsigned.
    for (NSUInteger index = controllers->count(); index-- > 0;) {
        if (auto* pane = dynamic_cast<YJIInspectorPane*>(controllers->objectAtIndex(index))) {
            pane->setInspectedObjects(nullptr);
            pane->updateInterfaceFromInspectedObjects(YJIInspectorUpdateReasonDefault);
        }
    }
}

YJIInspector::YJIInspector() : YJIInspector(nullptr, DefaultHeight) {}

YJIInspector::YJIInspector(YJIInspectorPane* mainPane, CGFloat height) : _height(height) {
    if (mainPane) {
        _mainPane = mainPane;
    } else {
        Ref<YJIStackedSlicesInspectorPane> stacked = make<YJIStackedSlicesInspectorPane>();
        _mainPane = stacked.get();
    }
    _mainPane->setInspector(this);
    // An embedding subclass answers its hooks only once it is made; it sets no controller here.
    Ref<YJIInspectorNavigationController> navigation = make<YJIInspectorNavigationController>(_mainPane.get());
    // As delegate, the inspector hears of each controller about to show and sizes the popover for
    // it.
    navigation->delegate = this;
    navigation->setToolbarHidden(true);
    _navigationController = navigation.get();
}

YJIInspector::~YJIInspector() {
    // The keyboard observers capture this inspector as a plain pointer, so they must be gone
    // before it is.
    stopObservingNotifications();
    if (_popoverController)
        _popoverController->setDelegate(nullptr);
    if (_navigationController && _navigationController->delegate == this)
        _navigationController->delegate = nullptr;
    // Panes outlive the inspector in their slices: none may keep pointing at it.
    if (UINavigationController* navigation = currentNavigationController()) {
        Ref<NSArray> controllers = navigation->viewControllers();
        for (const id& controller : *controllers) {
            if (auto* pane = dynamic_cast<YJIInspectorPane*>(controller.get()); pane && pane->inspector() == this)
                pane->setInspector(nullptr);
        }
    }
    // Done apart from the loop, as the main pane may not be on the navigation stack.
    _mainPane->setInspector(nullptr);
}

Ref<UIColor> YJIInspector::labelTextColor() {
    // Hue 0.5888889 is 212 degrees of 360, a dark muted blue at this saturation and brightness.
    // The disabled colour is the same at half opacity.
    return UIColor::colorWithHue_saturation_brightness_alpha(0.5888889, 0.5, 0.35, 1);
}

Ref<UIColor> YJIInspector::disabledLabelTextColor() {
    return UIColor::colorWithHue_saturation_brightness_alpha(0.5888889, 0.5, 0.35, 0.5);
}

Ref<UIFont> YJIInspector::labelFont() {
    return UIFont::boldSystemFontOfSize(20);
}

Ref<UIBarButtonItem> YJIInspector::inspectorBarButtonItemWithTarget_action(NSObject* target, SEL action) {
    Ref<UIImage> image = UIImage::imageNamed(NS("YJIToolbarInfo.png"));
    return UIBarButtonItem::itemWithImage_style_target_action(image, UIBarButtonItemStylePlain, target, action);
}

void YJIInspector::setNavigationController(UINavigationController* controller) {
    if (controller == _navigationController.get())
        return;
    // The old controller may live on, so it must not keep a link here; a delegate someone else has
    // set is left alone.
    if (_navigationController && _navigationController->delegate == this)
        _navigationController->delegate = nullptr;
    _navigationController = controller;
}

bool YJIInspector::isVisible() const {
    return _popoverController && _popoverController->isPopoverVisible();
}

UINavigationController* YJIInspector::currentNavigationController() const {
    return _navigationController ? _navigationController.get() : embeddingNavigationController();
}

void YJIInspector::sizePopoverForViewController(UIViewController* controller, bool animated) {
    NSArray* items = controller->toolbarItems();
    const bool showsToolbar = _alwaysShowToolbar || (items && items->count() > 0);
    // The toolbar's height comes out of the pane's, so the two together stay at _height.
    const CGFloat contentHeight = showsToolbar ? _height - ToolbarHeight : _height;
    // Changing the pane's size or the toolbar can make the popover take a new size, so both
    // changes are made under the lock.
    if (_popoverController)
        _popoverController->setLockContentSize(true);
    controller->setContentSizeForViewInPopover(CGSizeMake(YJIInspectorContentWidth, contentHeight));
    if (UINavigationController* navigation = currentNavigationController())
        navigation->setToolbarHidden_animated(!showsToolbar, animated);
    if (_popoverController)
        _popoverController->setLockContentSize(false);
}

void YJIInspector::configureTitleForPane(YJIInspectorPane* pane) {
    // The delegate's title comes first, then one the pane already has, then that of the slice it
    // belongs to.
    if (Ref<NSString> title = _delegate ? _delegate->inspector_titleForPane(this, pane) : nullptr) {
        pane->setTitle(title);
        return;
    }
    if (!pane->title() && pane->parentSlice())
        pane->setTitle(pane->parentSlice()->title());
}

bool YJIInspector::prepareToInspectObjects(NSArray* objects) {
    // Asking again while the popover is up closes it, and false tells the caller to present
    // nothing.
    if (!isEmbededInOtherNavigationController() && isVisible()) {
        dismissAnimated(true);
        return false;
    }
    YJIWithAnimationsDisabledIf(!isVisible(), [&] {
        _mainPane->setInspectedObjects(objects);
        configureTitleForPane(_mainPane);
        updateInterfaceFromInspectedObjects(YJIInspectorUpdateReasonDefault);
        // Leaves only the lambda: an embedded inspector skips the popover steps, and the method
        // still returns true.
        if (isEmbededInOtherNavigationController())
            return;
        if (!(_delegate && _delegate->inspectorShouldMaintainStateWhileReopening(this)))
            _navigationController->popToRootViewControllerAnimated(false);
        // Nothing shows: this only lets the application controller drop a stale record of it.
        dismiss();
        sizePopoverForViewController(_mainPane, false);
        // The popover is made at the first use and kept for later ones.
        if (!_popoverController) {
            _popoverController = make<YJIInspectorPopoverController>(_navigationController.get());
            _popoverController->setDelegate(this);
        }
        startObservingNotifications();
    });
    return true;
}

bool YJIInspector::inspectObjects_fromBarButtonItem(NSArray* objects, UIBarButtonItem* item) {
    // Delegate and notification code runs below and could drop the last reference to the
    // inspector.
    Ref<YJIInspector> hold = this;
    if (!prepareToInspectObjects(objects))
        return false;
    if (!isEmbededInOtherNavigationController()) {
        YJIAppControllerBase* controller = YJIAppControllerBase::controller();
        // Without an application controller, or when it declines to present, the result is false
        // and no notification goes out.
        if (!controller || !controller->presentPopover_fromBarButtonItem_permittedArrowDirections_animated(
                               _popoverController, item, UIPopoverArrowDirectionUp, true))
            return false;
    }
    NSNotificationCenter::defaultCenter()->postNotificationName_object(YJIInspectorDidPresentNotification, this);
    return true;
}

bool YJIInspector::inspectObjects_fromRect_inView_permittedArrowDirections(NSArray* objects, CGRect rect, UIView* view,
                                                                           NSUInteger arrowDirections) {
    Ref<YJIInspector> hold = this;
    if (!prepareToInspectObjects(objects))
        return false;
    if (!isEmbededInOtherNavigationController()) {
        YJIAppControllerBase* controller = YJIAppControllerBase::controller();
        if (!controller || !controller->presentPopover_fromRect_inView_permittedArrowDirections_animated(
                               _popoverController, rect, view, arrowDirections, true))
            return false;
    }
    NSNotificationCenter::defaultCenter()->postNotificationName_object(YJIInspectorDidPresentNotification, this);
    return true;
}

void YJIInspector::updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) {
    // Panes lower on the stack are not refreshed here.
    topVisiblePane()->updateInterfaceFromInspectedObjects(reason);
}

void YJIInspector::dismissAnimated(bool animated) {
    if (!_popoverController)
        return;
    // The application controller tells the popover's delegate, so the dismissal steps run for
    // this dismissal too.
    if (YJIAppControllerBase* controller = YJIAppControllerBase::controller())
        controller->dismissPopover_animated(_popoverController, animated);
}

void YJIInspector::pushPane_inspectingObjects_animated(YJIInspectorPane* pane, NSArray* objects, bool animated) {
    UINavigationController* navigation = currentNavigationController();
    // Null objects mean those of the pane now on top. They must be read before the push, after
    // which the new pane is on top.
    Ref<NSArray> inspected = objects ? Ref<NSArray>(objects) : Ref<NSArray>(topVisiblePane()->inspectedObjects());
    pane->setInspector(this);
    pane->setInspectedObjects(inspected);
    configureTitleForPane(pane);
    if (navigation)
        navigation->pushViewController_animated(pane, animated);
}

// Searches from the top down and passes over controllers that are not inspector panes; the main
// pane stands in when none is found.
YJIInspectorPane* YJIInspector::topVisiblePane() const {
    if (UINavigationController* navigation = currentNavigationController()) {
        Ref<NSArray> controllers = navigation->viewControllers();
        for (NSUInteger index = controllers->count(); index-- > 0;) {
            if (auto* pane = dynamic_cast<YJIInspectorPane*>(controllers->objectAtIndex(index)))
                return pane;
        }
    }
    return _mainPane;
}

Ref<NSArray> YJIInspector::makeAvailableSlicesForStackedSlicesPane(YJIStackedSlicesInspectorPane* pane) {
    return _delegate ? _delegate->inspector_makeAvailableSlicesForStackedSlicesPane(this, pane) : nullptr;
}

void YJIInspector::willBeginChangingInspectedObjects() {
    YJIInspectorPane* pane = topVisiblePane();
    // Ending the edit first lets a field hand over its typed value before the change begins. The
    // isViewLoaded check keeps this from loading a view just to end editing in it.
    if (pane->isViewLoaded())
        pane->view()->endEditing(true);
    NSNotificationCenter::defaultCenter()->postNotificationName_object(
        YJIInspectorWillBeginChangingInspectedObjectsNotification, this);
}

void YJIInspector::didEndChangingInspectedObjects() {
    Ref<YJIInspector> hold = this;
    // Observers hear of the end before the pane reads the objects, so what they do to the objects
    // in response shows too.
    NSNotificationCenter::defaultCenter()->postNotificationName_object(
        YJIInspectorDidEndChangingInspectedObjectsNotification, this);
    updateInterfaceFromInspectedObjects(YJIInspectorUpdateReasonObjectsEdited);
}

void YJIInspector::startObservingNotifications() {
    // prepareToInspectObjects comes here each time it readies the popover, and without the flag a
    // second pair of observers could be added.
    if (_isObservingNotifications)
        return;
    _isObservingNotifications = true;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver_selector_name_object(
        this, [this](NSNotification*) { _keyboardShownWhilePopoverVisible = true; }, UIKeyboardDidShowNotification,
        nullptr);
    center->addObserver_selector_name_object(
        this, [this](NSNotification*) { _keyboardShownWhilePopoverVisible = false; }, UIKeyboardDidHideNotification,
        nullptr);
}

void YJIInspector::stopObservingNotifications() {
    if (!_isObservingNotifications)
        return;
    _isObservingNotifications = false;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->removeObserver_name_object(this, UIKeyboardDidShowNotification, nullptr);
    center->removeObserver_name_object(this, UIKeyboardDidHideNotification, nullptr);
}

bool YJIInspector::popoverControllerShouldDismissPopover(UIPopoverController* popover) {
    if (!_keyboardShownWhilePopoverVisible)
        return true;
    // The first tap outside only puts the keyboard away; the next one closes the popover.
    if (UIViewController* content = popover->contentViewController(); content && content->isViewLoaded())
        content->view()->endEditing(true);
    // Cleared at once, without waiting for the hide notification, so the next tap outside closes
    // the popover.
    _keyboardShownWhilePopoverVisible = false;
    return false;
}

void YJIInspector::popoverControllerDidDismissPopover(UIPopoverController*) {
    // Keeps the inspector alive if the delegate lets go of it in inspectorDidDismiss.
    Ref<YJIInspector> hold = this;
    stopObservingNotifications();
    if (_delegate)
        _delegate->inspectorDidDismiss(this);
    if (YJIAppControllerBase* controller = YJIAppControllerBase::controller())
        controller->forgetPossiblyVisiblePopoverIfAlreadyHidden();
}

void YJIInspector::navigationController_willShowViewController_animated(UINavigationController*,
                                                                        UIViewController* controller, bool animated) {
    // Comes before the sizing, so toolbar items the pane sets in this call count when the height
    // is worked out.
    if (auto* pane = dynamic_cast<YJIInspectorPane*>(controller))
        pane->inspectorWillShow(this);
    sizePopoverForViewController(controller, animated);
}
