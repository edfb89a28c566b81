/*
 * Answers the forecast and nearby features by forwarding their calls to the one AppController
 * given at construction. The object keeps no state beyond that pointer, which it neither owns nor
 * checks, so the controller must outlive each forwarded call. install() puts the same object in
 * two separate current slots, one per protocol, and uninstall() takes it out again.
 */
#include "app/Classes/AppControllerFeatureDelegate.h"

#include "app/Classes/AppController.h"
#include "model/TQMContext.h"

TQMEditingContext* AppControllerFeatureDelegate::editingContext() { return _controller->editingContext(); }

bool AppControllerFeatureDelegate::mainThreadCanUseDatabase() { return _controller->_mainThreadCanUseDatabase(); }

Ref<NSArray> AppControllerFeatureDelegate::availableTasksInContext(TQMContext* context) {
    return _controller->availableTasksInContext(context);
}

void AppControllerFeatureDelegate::openForecastWithURL(NSURL* url) { _controller->openForecastWithURL(url); }

void AppControllerFeatureDelegate::checkForReminders() { _controller->checkForReminders(); }

// Called without going through _controller, unlike the other answers here, so it does not depend
// on the stored pointer.
EKEventStore* AppControllerFeatureDelegate::eventStore() { return AppController_Common::eventStore(); }

bool AppControllerFeatureDelegate::saveTransactionIfNeeded(Ref<NSError>* error) {
    return _controller->saveTransactionIfNeeded(error);
}

void AppControllerFeatureDelegate::registerForEventStoreNotifications() {
    _controller->registerForEventStoreNotifications();
}

void AppControllerFeatureDelegate::unregisterFromEventStoreNotifications() {
    _controller->unregisterFromEventStoreNotifications();
}

void AppControllerFeatureDelegate::showHelpBookAnchor(NSString* anchorName) {
    _controller->showHelpBookAnchor(anchorName);
}

void AppControllerFeatureDelegate::displayMapControllerAndSelectPinForContext(TQMContext* context) {
    _controller->displayMapControllerAndSelectPinForContext(context);
}

NearbyRegionMonitoringCoordinator* AppControllerFeatureDelegate::regionMonitorCoordinator() {
    return _controller->regionMonitorCoordinator();
}

void AppControllerFeatureDelegate::install() {
    ForecastAppDelegate::setCurrent(this);
    NearbyAppDelegate::setCurrent(this);
}

void AppControllerFeatureDelegate::uninstall() {
    // Each slot is tested on its own, because a newer delegate may have been installed in either
    // since; clearing without the test would remove that newer one.
    if (ForecastAppDelegate::current() == this)
        ForecastAppDelegate::setCurrent(nullptr);
    if (NearbyAppDelegate::current() == this)
        NearbyAppDelegate::setCurrent(nullptr);
}
