/*
 * Shows one shared menu of icons below a target rectangle, fading it in and out. Callers set the
 * items and the target first, then make the menu visible, which filters the items, builds their
 * views, places the menu and adds it to the target view. Hiding only starts a fade; the view
 * leaves its superview when the animation's stop callback runs. Separately, the active item view
 * drives a tracking flag whose changes are posted as notifications.
 */
#include "ui-toolkit/IconMenu/YJIIconMenuController.h"

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "ui-toolkit/IconMenu/YJIIconMenuItemView.h"
#include "ui-toolkit/IconMenu/YJIIconMenuView.h"

VORN_DEFINE_CLASS(YJIIconMenuController, UIViewController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool iconMenuControllerRegistered = [] {
    // The name registered here must match the string given to setAnimationDidStopSelector in
    // setMenuVisible, since the callback is looked up by that name.
    return registerMethod<&YJIIconMenuController::fadeOutAnimationDidStop_finished_context>(
        YJIIconMenuController::classObject(), "fadeOutAnimationDidStop:finished:context:");
}();
VORN_LOAD_TIME_REGISTRATION_END

YJIIconMenuController::YJIIconMenuController(NSString* nibName, NSBundle* bundle) : UIViewController(nibName, bundle) {}

YJIIconMenuController::~YJIIconMenuController() {
    _menuItems = nullptr;
    _activeMenuItems = nullptr;
}

YJIIconMenuController* YJIIconMenuController::sharedIconMenuController() {
    // Created on first use and deliberately leaked, so the pointer stays valid until the process
    // ends.
    static YJIIconMenuController* shared = make<YJIIconMenuController>().leakRef();
    return shared;
}

void YJIIconMenuController::setMenuItems(NSArray* items) {
    if (items == _menuItems.get())
        return;
    // Works on a copy, so later changes to the caller's array don't reach the menu. A menu already
    // showing keeps its items until update() is called.
    _menuItems = items ? NSArray::arrayWithArray(items) : nullptr;
}

void YJIIconMenuController::setTargetRect_inView(CGRect rect, UIView* view) {
    // The rectangle is in the view's own coordinates, because the menu becomes a subview of that
    // view. A visible menu doesn't move until update() is called.
    _targetRect = rect;
    _targetView = view;
}

void YJIIconMenuController::setMenuVisible(bool visible) {
    if (visible == _visible)
        return;
    if (!visible) {
        // Cleared at once, not when the fade ends, so that a show during the fade isn't turned
        // away by the check above.
        _visible = false;
        UIView::beginAnimations_context(YJIIconMenuControllerFadeOutAnimation, nullptr);
        UIView::setAnimationDuration(FadeOutDuration);
        UIView::setAnimationDelegate(this);
        UIView::setAnimationDidStopSelector("fadeOutAnimationDidStop:finished:context:");
        view()->setAlpha(0);
        UIView::commitAnimations();
        return;
    }
    if (!_targetView) {
        NSLog(NS("Can't make visible because no target view was set."));
        return;
    }
    if (!_targetView->window()) {
        NSLog(NS("Can't make visible because target view is not onscreen."));
        return;
    }
    // Must be set before update(), which does nothing while the menu is hidden.
    _visible = true;
    update();
    UIView* menu = view();
    _targetView->addSubview(menu);
    // A freshly loaded view is opaque and has to start from 0 for the fade to show; after a hide
    // the alpha is already 0.
    if (menu->alpha() == 1)
        menu->setAlpha(0);
    UIView::beginAnimations_context(YJIIconMenuControllerFadeInAnimation, nullptr);
    menu->setAlpha(1);
    UIView::commitAnimations();
}

void YJIIconMenuController::fadeOutAnimationDidStop_finished_context(NSString*, NSNumber*, const void*) {
    // If the menu was shown again during the fade-out, _visible is true by now and the view must
    // stay.
    if (!_visible && isViewLoaded())
        view()->removeFromSuperview();
}

// Calling view() first makes loadView set _iconMenuView, which is null before the first load and
// after viewDidUnload.
void YJIIconMenuController::update() {
    if (!_visible)
        return;
    (void)view();
    updateActiveMenuItems();
    _iconMenuView->createIMIViews();
    updateFrame();
}

void YJIIconMenuController::updateActiveMenuItems() {
    if (!_activeMenuItems)
        _activeMenuItems = make<NSMutableArray>();
    // Emptied before the null check, so clearing the menu items also clears the active ones.
    _activeMenuItems->removeAllObjects();
    if (!_menuItems)
        return;
    for (NSUInteger i = 0; i < _menuItems->count(); ++i) {
        auto* item = cast<YJIIconMenuItem>(_menuItems->objectAtIndex(i));
        // An item without a delegate is always active; otherwise its delegate decides. Objects of
        // another class are skipped.
        if (item && (!item->delegate() || item->delegate()->canPerformIconMenuItem(item)))
            _activeMenuItems->addObject(item);
    }
}

void YJIIconMenuController::updateFrame() {
    UIView* menu = view();
    menu->sizeToFit();
    const CGSize size = menu->bounds().size;
    // Centres the menu under the target with its top edge TargetGap below it: for a target bottom
    // at 70 and a menu 60 high, the centre is at 70 + TargetGap + 30.
    menu->setCenter(CGPointMake(CGRectGetMidX(_targetRect), CGRectGetMaxY(_targetRect) + TargetGap + size.height / 2));
    // Half sizes can give fractional edges; this moves them outwards to whole points.
    menu->setFrame(CGRectIntegral(menu->frame()));
}

void YJIIconMenuController::hideTooltip() {
    if (_tracking && _activeIMIView)
        _activeIMIView->hideTooltip();
}

bool YJIIconMenuController::isUserInteractionEnabled() { return view()->isUserInteractionEnabled(); }

void YJIIconMenuController::setUserInteractionEnabled(bool enabled) { view()->setUserInteractionEnabled(enabled); }

void YJIIconMenuController::setActiveIMIView(YJIIconMenuItemView* view) {
    if (view == _activeIMIView)
        return;
    _activeIMIView = view;
    // Going from no view to A posts the start, A to B posts nothing as tracking stays true, and B
    // to none posts the end. The new view is stored first, so observers already find it.
    setTracking(view != nullptr);
}

void YJIIconMenuController::setTracking(bool tracking) {
    if (tracking == _tracking)
        return;
    _tracking = tracking;
    NSNotificationCenter::defaultCenter()->postNotificationName_object(
        tracking ? YJIIconMenuControllerDidStartTrackingNotification : YJIIconMenuControllerDidEndTrackingNotification,
        this);
}

void YJIIconMenuController::loadView() {
    if (_iconMenuView)
        NSLog(NS("iconMenuView should not already be initialized."));
    _iconMenuView = make<YJIIconMenuView>(CGRectZero, this);
    setView(_iconMenuView.get());
}

void YJIIconMenuController::viewDidUnload() {
    UIViewController::viewDidUnload();
    // Dropped so that the next loadView starts from null; update() fills the active items again.
    _iconMenuView = nullptr;
    if (_activeMenuItems)
        _activeMenuItems->removeAllObjects();
}
