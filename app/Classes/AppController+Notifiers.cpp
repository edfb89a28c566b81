// What the delegate drives beside the database: the due-soon notifier and the region-monitoring
// coordinator (each made on first use and told of the store's opening, closing and removal),
// access to the reminders store at open, and the screens their alerts lead to: the forecast on
// an action's due day and the nearby map.
#include "app/Classes/AppController.h"

#include "app/Classes/AppControllerFeatureDelegate.h"
#include "app/Classes/HomeController.h"
#include "app/Classes/InteriorNavigationController.h"
#include "app/Classes/SidebarContainerViewController.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Forecast/DueSoonNotifier.h"
#include "app/Forecast/ForecastController.h"
#include "app/Forecast/TQMEventKitToInbox.h"
#include "app/Forecast/TQMRemindersImporter.h"
#include "app/Nearby/NearbyRegionMonitoringCoordinator.h"
#include "model/TQMContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMTask.h"
#include "platform/EventKit/EKEventStore.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/UIKit/UILocalNotification.h"

// Connects the application delegate's events to the reminder and location alerts, and opens the
// screens those alerts point to. The feature delegate is created once and then installed or
// uninstalled, while store events are passed on through accessors that create the notifier and the
// coordinator when needed. The coordinator can be null and is checked at each use. The alert
// screens replace the content root or reuse the screen on top, and then bring the home list to the
// matching node.
void AppController::_installFeatureDelegate() {
    if (!_featureDelegate)
        _featureDelegate = std::make_unique<AppControllerFeatureDelegate>(this);
    _featureDelegate->install();
}

// Only uninstalls; the object is kept, so a later install uses the same one again.
void AppController::_uninstallFeatureDelegate() {
    if (_featureDelegate)
        _featureDelegate->uninstall();
}

DueSoonNotifier* AppController::dueSoonNotifier() {
    if (!_dueSoonNotifier)
        _dueSoonNotifier = make<DueSoonNotifier>();
    return _dueSoonNotifier.get();
}

// The flag, not the pointer, records that the coordinator was asked for. A null answer is thus
// remembered too, and coordinator() is called at most once for this controller.
NearbyRegionMonitoringCoordinator* AppController::regionMonitorCoordinator() {
    if (!_regionMonitorCoordinatorMade) {
        _regionMonitorCoordinatorMade = true;
        _regionMonitorCoordinator = NearbyRegionMonitoringCoordinator::coordinator();
    }
    return _regionMonitorCoordinator.get();
}

// Reads the fields instead of the accessors, so switching the notifiers on or off does not create
// one that was not in use yet.
void AppController::_setNotifiersEnabled(bool enabled) {
    if (_dueSoonNotifier)
        _dueSoonNotifier->setEnabled(enabled);
    if (_regionMonitorCoordinator)
        _regionMonitorCoordinator->setEnabled(enabled);
}

// Goes through the accessors, so the opening of a store is what brings the notifier and the
// coordinator into being if nothing has asked for them before.
void AppController::_delegateDataStoreDidOpen() {
    dueSoonNotifier()->dataStoreDidOpen();
    if (NearbyRegionMonitoringCoordinator* coordinator = regionMonitorCoordinator())
        coordinator->dataStoreDidOpen();
}

void AppController::_delegateDataStoreWillClose() {
    dueSoonNotifier()->dataStoreWillClose();
    if (NearbyRegionMonitoringCoordinator* coordinator = regionMonitorCoordinator())
        coordinator->dataStoreWillClose();
}

void AppController::_delegateDataStoreWasRemoved() {
    dueSoonNotifier()->dataStoreWasRemoved();
    if (NearbyRegionMonitoringCoordinator* coordinator = regionMonitorCoordinator())
        coordinator->dataStoreWasRemoved();
}

void AppController::_scheduleDueSoonNotificationsForCurrentApplicationState() {
    dueSoonNotifier()->scheduleDueTaskNotificationsForCurrentApplicationState();
}

// Passes the inactive state explicitly, whatever state the application is in at the time of the
// call.
void AppController::_scheduleDueSoonNotificationsForInactiveApplication() {
    dueSoonNotifier()->scheduleDueTaskNotificationsForApplicationState(UIApplicationStateInactive);
}

void AppController::_handleDueSoonLocalNotification(UILocalNotification* notification) {
    dueSoonNotifier()->handleLocalNotification(notification);
}

// With capture through the reminders store switched on, the store's changes are watched once
// access is granted; a refusal switches capture off.
void AppController::_requestRemindersAccessIfEnabled() {
    // Both are needed: an importer for this device and the capture setting. Without either one the
    // user is not asked for access.
    if (!TQMRemindersImporter::importerForCurrentDevice() || !TQMEventKitToInbox::isEnabled())
        return;
    // With access already granted there is nothing to ask, so watching starts at once and the
    // request below is skipped.
    if (EKEventStore::authorizationStatusForEntityType(EKEntityTypeReminder) == EKAuthorizationStatusAuthorized) {
        registerForEventStoreNotifications();
        return;
    }
    // The completion can come long after this method has returned; the captured reference keeps
    // the controller alive until then.
    Ref<AppController> self = this;
    eventStore()->requestAccessToEntityType_completion(EKEntityTypeReminder, [self](bool granted, NSError*) {
        // EventKit may call the completion on any thread, so the answer is carried to the main run
        // loop before the setting or the controller is touched.
        NSRunLoop::mainRunLoop()->performBlock([self, granted] {
            if (!granted) {
                TQMEventKitToInbox::setIsEnabled(false);
                return;
            }
            self->checkForReminders();
            self->registerForEventStoreNotifications();
        });
    });
}

// The screens the alerts open.

void AppController::_showHomeSidebarNode(NSString* identifier, bool animated) {
    SidebarContainerViewController* container = _sidebarContainerViewController();
    if (!container)
        return;
    // Loads the container's view first, since the inbox button and the interior stack are used
    // right after.
    container->view();
    container->setInboxButtonSelected(false);
    // The node belongs to the home screen at the root of the stack, so the screens above it are
    // popped before it is selected.
    if (InteriorNavigationController* interior = container->interiorNavigationController())
        interior->popToRootViewControllerAnimated(animated);
    if (auto* home = cast<HomeController>(container->homeController()))
        home->selectSidebarNodeWithIdentifier(identifier);
}

// Animates only when the user is already in the running, active application. A launch from a
// notification, or no application object yet, shows the screen without a transition.
bool AppController::_animatesNotificationScreens() {
    UIApplication* application = UIApplication::existingApplication();
    return application && application->applicationState() == UIApplicationStateActive && !_launchedFromLocalNotification;
}

void AppController::openForecastWithURL(NSURL* url) {
    // Resolving the link and reading the due date need the database, so nothing opens while the
    // main thread may not use it.
    if (!_contentViewController || !_mainThreadCanUseDatabase())
        return;
    // A link to an action that is gone or has no due date shows today, as no link does.
    Ref<NSDate> day;
    Ref<VYVObject> object;
    if (url && _extractObjectLinkURL_intoEntityName_requestedObject_error(url, nullptr, &object, nullptr))
        if (auto* task = cast<TQMTask>(object.get()))
            day = cast<NSDate>(task->valueForKey(TQMEffectiveDateDueKey));
    if (!day)
        day = NSDate::date();
    const bool animated = _animatesNotificationScreens();
    // A forecast already on top only moves to the day, which keeps the screen in place. Otherwise
    // a new one is given its day before it is shown, so it first appears on the right date.
    if (auto* forecast = cast<ForecastController>(_contentViewController->topViewController())) {
        forecast->setSelectedSegmentDate(day);
    } else {
        Ref<ForecastController> screen = make<ForecastController>();
        // Leaves before the sidebar is touched, so a screen that fails to start does not leave the
        // forecast node selected beside other content.
        if (!screen->initWithArchiveDictionary(NSDictionary::dictionary().get()))
            return;
        screen->setSelectedSegmentDate(day);
        _contentViewController->setRootViewController_animated(screen.get(), animated);
    }
    _showHomeSidebarNode(NS("forecast"), animated);
}

void AppController::displayMapControllerAndSelectPinForContext(VYVObject* object) {
    if (!_contentViewController)
        return;
    // The context whose alert was viewed: the map selects its pin as soon as the pin is shown.
    NSObject* context = cast<TQMContext>(object);
    // When the map is already on top it is reused and only told the new context. The context is
    // null if the object passed in is of another type, and null is then sent as the selection.
    UIViewController* top = _contentViewController->topViewController();
    Class* mapClass = Class::named("NearbyMapController");
    if (top && mapClass && top->isKindOfClass(mapClass) && respondsToSelector(top, "setSelectedContext:")) {
        sendMessage<void>(top, "setSelectedContext:", context);
    } else {
        // The map is a screen of the nearby part, made by its name; without it nothing opens.
        Ref<UIViewController> map = SidebarContainerViewController::screenNamed(NS("NearbyMapController"));
        // The cast gives null both when no screen was made and when the screen does not support
        // archiving, so one test covers both. Returning here also leaves the sidebar's selection
        // as it was.
        auto* archiving = dynamic_cast<ArchivingViewControllerProtocol*>(map.get());
        if (!archiving || !archiving->initWithArchiveDictionary(nullptr))
            return;
        // The context is handed over before the map becomes the root, so the selection is already
        // known when the map appears.
        if (respondsToSelector(map.get(), "setSelectedContext:"))
            sendMessage<void>(map.get(), "setSelectedContext:", context);
        UIApplication* application = UIApplication::existingApplication();
        _contentViewController->setRootViewController_animated(
            map.get(), application && application->applicationState() == UIApplicationStateActive);
    }
    // Reached for a reused map as well as a new one, so the sidebar matches the content in both
    // cases; the sidebar change itself is not animated.
    _showHomeSidebarNode(NS("map"), false);
}
