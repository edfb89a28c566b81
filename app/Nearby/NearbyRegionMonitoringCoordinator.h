#pragma once
// Alerts the user on arriving at or leaving the place of a context that asks for it. The
// watched contexts (active, with available actions, an alert trigger and coordinates) come from
// a live fetch on the delegate's editing context; the platform watches one circular region per
// context that has a fixed place, named by the context's "persistentIdentifier", and the
// coordinator keeps those regions in step with the contexts' places and radii. A crossing that
// matches a context's trigger becomes a local notification while the application is not active
// and an alert with View while it is.
//
// When the platform refuses a region (kCLErrorRegionMonitoringFailure), the coordinator falls
// back to significant location changes: it registers the regions nearest the device first and
// checks the contexts left without a region itself on each update, alerting on arrival only
// when the previous fix was outside the context's radius.
//
// The regions stay with the platform across launches and while the database is closed. Main
// thread only.
#include <vector>

#include "platform/CoreLocation/CLLocationManager.h"
#include "platform/UIKit/UIAlertView.h"
#include "platform/UIKit/UIApplication+BackgroundTasks.h"

class NSNotification;
class TQMContext;
class TQMLiveFetch;
class TQPreference;
class TQSetBinding;

// The key of a context's persistent identifier in the arrive and leave notifications.
inline constexpr NSString* NearbyRegionTransitionedForContextIdentifier = NS("NearbyRegionTransitionedForContextIdentifier");

enum NearbyRegionTransition : NSInteger {
    NearbyRegionTransitionEntering = 1,
    NearbyRegionTransitionLeaving = 2,
};

class NearbyRegionMonitoringCoordinator : public NSObject,
                                          public CLLocationManagerDelegate,
                                          public UIAlertViewDelegate {
    VORN_DECLARE_CLASS(NearbyRegionMonitoringCoordinator)
public:
    // Null where the platform cannot monitor regions.
    static Ref<NearbyRegionMonitoringCoordinator> coordinator();
    NearbyRegionMonitoringCoordinator();
    ~NearbyRegionMonitoringCoordinator() override;

    void dataStoreDidOpen();
    // Stops observing; the regions stay with the platform.
    void dataStoreWillClose();
    // Stops every region, the observing and the fallback.
    void dataStoreWasRemoved();
    // Paused while pulled transactions are folded in.
    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    bool isMonitoringSignificantLocationChanges() const { return _monitoringSignificantLocationChanges; }
    void startObservingPreferences();
    void stopObservingPreferences();

    // The watched contexts; null while not observing.
    NSSet* availableTaskContexts() const { return _availableTaskContexts; }
    void setAvailableTaskContexts(NSSet* contexts);
    void addAvailableTaskContexts(NSSet* contexts);
    void removeAvailableTaskContexts(NSSet* contexts);

    CLLocationManager* locationManager() const { return _locationManager; }
    void setLocationManager(CLLocationManager* manager);
    // The last valid fix of the fallback.
    CLLocation* location() const { return _location; }
    void setLocation(CLLocation* location) { _location = location; }

    void locationManager_didEnterRegion(CLLocationManager* manager, CLRegion* region) override;
    void locationManager_didExitRegion(CLLocationManager* manager, CLRegion* region) override;
    void locationManager_monitoringDidFailForRegion_withError(CLLocationManager* manager, CLRegion* region,
                                                              NSError* error) override;
    void locationManager_didUpdateLocations(CLLocationManager* manager, NSArray* locations) override;
    void locationManager_didUpdateToLocation_fromLocation(CLLocationManager* manager, CLLocation* location,
                                                          CLLocation* previous) override;
    void locationManager_didFailWithError(CLLocationManager* manager, NSError* error) override;
    void locationManager_didChangeAuthorizationStatus(CLLocationManager* manager,
                                                      CLAuthorizationStatus status) override;
    void alertView_didDismissWithButtonIndex(UIAlertView* alertView, NSInteger buttonIndex) override;
    void observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object, NSDictionary* change,
                                                        void* context) override;

    // The region a context is watched by.
    static Ref<CLRegion> _regionForContextMonitoring(TQMContext* context);
    static bool _shouldMonitorRegionForContext(TQMContext* context);
    // The alert's text for a context, or null when nothing is available there.
    static Ref<NSString> _alertMessageForContext(TQMContext* context);

private:
    void _startObservingAvailableTaskContexts();
    void _stopObserveringAvailableTaskContexts();
    void _setUpRegionMonitoring();
    void _updateMonitoringRegions();
    void _updateMonitoringRegionsRelativeToCurrentLocation();
    CLRegion* _monitoredRegionForContext(TQMContext* context);
    bool _isStaleMonitoredRegion_context(CLRegion* region, TQMContext* context);
    void _updateMonitoredRegionIfStale_context(CLRegion* region, TQMContext* context);
    void _stopMonitoringRegions();
    void _stopMonitoringRegionsForContexts(NSSet* contexts);
    void _stopMonitoringRegionForContext(TQMContext* context);
    void _startMonitoringRegionsForContexts(NSArray* contexts);
    void _startMonitoringRegionForContext(TQMContext* context);
    Ref<TQMContext> _contextWithPersistentIdentifier(NSString* identifier);
    void _handleRegionMonitoring_transition(CLRegion* region, NSInteger transition);
    void _handleContextMonitoring_transition(TQMContext* context, NSInteger transition);
    void _playNearbyAlertSoundForTransition(NSInteger transition);
    void _nearbyAlertsPreferenceDidChange(NSNotification* notification);
    void _startMonitoringSignificantLocationChanges();
    void _stopMonitoringSignificantLocationChanges();
    void _endSignificantLocationChangeBackgroundTask();
    Ref<NSArray> _availableTaskContextsSortedByDistance();
    // A watched context as one fallback update reads it: each of its values is read once and
    // serves the checks, the nearest-first order and the regions asked for again.
    struct MeasuredContext {
        id context;
        // Its place, when it has one.
        bool hasPlace;
        CLLocationCoordinate2D place;
        Ref<NSString> identifier;
        // _shouldMonitorRegionForContext, and then its alert radius in metres.
        bool monitored;
        double radius;
        // From the fix to the place; HUGE_VAL without a place.
        CLLocationDistance distance;
    };
    // The watched contexts in the set's order, each measured from the location.
    std::vector<MeasuredContext> _availableTaskContextsMeasuredFrom(CLLocation* location);
    // Their positions, nearest first; contexts equally far keep their order.
    static std::vector<size_t> _nearestFirst(const std::vector<MeasuredContext>& measured);
    void _startMonitoringRegionsForMeasuredContexts(const std::vector<MeasuredContext>& measured,
                                                    const std::vector<size_t>& order);
    // An arrival alert when the fix is inside the context's radius and previous was not.
    void _triggerEntranceIfInRadiusForMeasuredContext(const MeasuredContext& entry, CLLocation* previous);

    bool _enabled = true;
    bool _monitoringSignificantLocationChanges = false;
    UIBackgroundTaskIdentifier _significationLocationChangedBackgroundTask = UIBackgroundTaskInvalid;
    Ref<CLLocationManager> _locationManager;
    Ref<CLLocation> _location;
    Ref<NSMutableSet> _availableTaskContexts;
    Ref<TQMLiveFetch> _availableTaskContextsFetch;
    Ref<TQSetBinding> _availableTaskContextsBinding;
    TQPreference* _nearbyAlertDistancePreference = nullptr;
    TQPreference* _enableNearbyAlertsPreference = nullptr;
    bool _hasAddedObservers = false;
    // The context identifier of each alert on screen.
    std::vector<std::pair<UIAlertView*, Ref<NSString>>> _alertContextIdentifiers;
};
