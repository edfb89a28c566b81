/*
 * Runs one action for one alert view and then lets go of both. Taps, system cancels, dismissals in
 * code and the move to the background all end in invokeActionForButtonIndex, where a null
 * _alertView marks an alert already finished. From show until then the alert holds a reference to
 * itself, so its owner may drop it.
 */
#include "ui-toolkit/Alerts/YJIAlert.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIApplicationNotificationNames.h"

VORN_DEFINE_CLASS(YJIAlert, NSObject)

YJIAlert::YJIAlert(NSString* title, NSString* message, NSString* cancelButtonTitle, Action cancelAction) {
    if (cancelAction && !cancelButtonTitle)
        KZRaiseInvalidCall(this, "initWithTitle:message:cancelButtonTitle:cancelAction:", __FILE__, __LINE__,
                           NS("A cancel action needs a cancel button title"));
    _alertView = make<UIAlertView>(title, message, this, cancelButtonTitle, nullptr);
    // A cancel button without an action gets an empty one to fill place 0; otherwise the first
    // added button's action would run for it.
    if (cancelButtonTitle)
        _actions.push_back(cancelAction ? std::move(cancelAction) : Action([] {}));
    startObserving();
}

YJIAlert::~YJIAlert() {
    stopObserving();
    // The alert view may outlive this object, so it must not keep it as delegate.
    if (_alertView)
        _alertView->setDelegate(nullptr);
}

void YJIAlert::addButtonWithTitle_action(NSString* title, Action action) {
    if (!action)
        KZRaiseInvalidCall(this, "addButtonWithTitle:action:", __FILE__, __LINE__, NS("Every button needs an action"));
    if (!_alertView)
        return;
    _alertView->addButtonWithTitle(title);
    _actions.push_back(std::move(action));
}

void YJIAlert::show() {
    if (!_alertView)
        return;
    if (!_extraRetain)
        _extraRetain = this;
    _alertView->show();
}

void YJIAlert::cancelAnimated(bool animated) {
    dismissWithClickedButtonIndex_animated(0, animated);
}

void YJIAlert::dismissWithClickedButtonIndex_animated(NSInteger index, bool animated) {
    if (!_alertView)
        return;
    // Invoking the action gives up the alert's reference to itself, which may be the last one.
    Ref<YJIAlert> hold = this;
    _alertView->dismissWithClickedButtonIndex_animated(index, animated);
    // If the dismissal already reached the action through the delegate, the alert view is null and
    // this call does nothing.
    invokeActionForButtonIndex(index);
}

void YJIAlert::alertView_clickedButtonAtIndex(UIAlertView*, NSInteger index) {
    invokeActionForButtonIndex(index);
}

void YJIAlert::alertViewCancel(UIAlertView*) {
    invokeActionForButtonIndex(0);
}

void YJIAlert::invokeActionForButtonIndex(NSInteger index) {
    if (!_alertView)
        return;
    Ref<YJIAlert> hold = this;
    Action action;
    if (index >= 0 && static_cast<size_t>(index) < _actions.size())
        action = _actions[static_cast<size_t>(index)];
    // Actions and view go before the action runs, so an action that cancels the alert again
    // returns at the first check. The copy in the local variable keeps the chosen action alive.
    _actions.clear();
    _alertView = nullptr;
    if (action)
        action();
    _extraRetain = nullptr;
}

void YJIAlert::setShouldCancelWhenApplicationEntersBackground(bool cancel) {
    if (cancel == _shouldCancelWhenApplicationEntersBackground)
        return;
    _shouldCancelWhenApplicationEntersBackground = cancel;
    if (cancel)
        startObserving();
    else
        stopObserving();
}

void YJIAlert::startObserving() {
    if (_observing)
        return;
    _observing = true;
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        this, [this](NSNotification*) { applicationDidEnterBackground(); }, UIApplicationDidEnterBackgroundNotification,
        nullptr);
}

void YJIAlert::stopObserving() {
    if (!_observing)
        return;
    _observing = false;
    NSNotificationCenter::defaultCenter()->removeObserver_name_object(this, UIApplicationDidEnterBackgroundNotification,
                                                                      nullptr);
}

void YJIAlert::applicationDidEnterBackground() {
    // An alert that is made but not showing keeps its actions for a later show.
    if (_alertView && _alertView->isVisible())
        dismissWithClickedButtonIndex_animated(0, false);
}
