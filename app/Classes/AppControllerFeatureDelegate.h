#pragma once
// The application delegate as the forecast's, reminders capture's and region monitoring's
// application delegate: each question goes to the delegate's own operation of that name.
// Installed when the delegate launches, for as long as it lives.
#include "app/Forecast/ForecastAppDelegate.h"
#include "app/Nearby/NearbyAppDelegate.h"

class AppController;

class AppControllerFeatureDelegate : public ForecastAppDelegate, public NearbyAppDelegate {
public:
    explicit AppControllerFeatureDelegate(AppController* controller) : _controller(controller) {}

    // Both protocols ask for the open store's editing context.
    TQMEditingContext* editingContext() override;
    bool mainThreadCanUseDatabase() override;
    void openForecastWithURL(NSURL* url) override;
    void checkForReminders() override;
    EKEventStore* eventStore() override;
    bool saveTransactionIfNeeded(Ref<NSError>* error) override;
    void registerForEventStoreNotifications() override;
    void unregisterFromEventStoreNotifications() override;
    void showHelpBookAnchor(NSString* anchorName) override;
    void displayMapControllerAndSelectPinForContext(TQMContext* context) override;
    // The delegate's context-list answer, in its order and with its filters.
    Ref<NSArray> availableTasksInContext(TQMContext* context) override;
    NearbyRegionMonitoringCoordinator* regionMonitorCoordinator() override;

    void install();
    void uninstall();

private:
    AppController* _controller;
};
