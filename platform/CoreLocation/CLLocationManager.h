#pragma once
// The application's handle on the location service (CLLocationService.h): it starts and stops
// fixes for its delegate, significant-change reports and the watch of regions. Fixes pass the
// manager's filters: one less accurate than the desired accuracy (unless that is the best) and
// one nearer than the distance filter to the last fix reported are not reported. Significant
// changes report a fix when it lies SignificantChangeDistance or more from the last one they
// reported; a manager that also updates reports each fix once.
//
// What the user or the system decides arrives later, on the main run loop, as on the platform:
// starting anything while the authorization is not determined asks the user (the service's
// prompt answer), then every manager hears the new status, and if it is a refusal each manager
// that asked for fixes fails with kCLErrorDenied and each region it asked for fails with
// kCLErrorRegionMonitoringDenied. Starting while refused, or with location services off, fails
// the same way. A region beyond the service's capacity, or while monitoring fails, fails with
// kCLErrorRegionMonitoringFailure (5).
//
// The delegate is not held. Main thread only.
#include "platform/CoreLocation/CLLocationManagerDelegate.h"
#include "platform/Foundation/NSSet.h"

// The platform's numbers.
enum CLActivityType : NSInteger {
    CLActivityTypeOther = 1,
    CLActivityTypeAutomotiveNavigation = 2,
    CLActivityTypeFitness = 3,
    CLActivityTypeOtherNavigation = 4,
};

class CLLocationManager : public NSObject {
    VORN_DECLARE_CLASS(CLLocationManager)
public:
    // Metres between two significant-change reports.
    static constexpr CLLocationDistance SignificantChangeDistance = 500;

    CLLocationManager();
    ~CLLocationManager() override;

    static bool locationServicesEnabled();
    static CLAuthorizationStatus authorizationStatus();
    static bool significantLocationChangeMonitoringAvailable();
    static bool regionMonitoringAvailable();
    // Available, and neither services off nor the application refused.
    static bool regionMonitoringEnabled();

    CLLocationManagerDelegate* delegate() const { return _delegate; }
    void setDelegate(CLLocationManagerDelegate* delegate) { _delegate = delegate; }
    CLLocationAccuracy desiredAccuracy() const { return _desiredAccuracy; }
    void setDesiredAccuracy(CLLocationAccuracy accuracy) { _desiredAccuracy = accuracy; }
    CLLocationDistance distanceFilter() const { return _distanceFilter; }
    void setDistanceFilter(CLLocationDistance distance) { _distanceFilter = distance; }
    // Why the application asks, as the prompt would show it.
    NSString* purpose() const { return _purpose.get(); }
    void setPurpose(NSString* purpose);
    CLActivityType activityType() const { return _activityType; }
    void setActivityType(CLActivityType type) { _activityType = type; }

    // The service's most recent fix; null before the first or while the application may not know.
    Ref<CLLocation> location() const;

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdatingLocation() const { return _updating; }
    void startMonitoringSignificantLocationChanges();
    void stopMonitoringSignificantLocationChanges();
    bool isMonitoringSignificantLocationChanges() const { return _significant; }

    // Watches the region (replacing one of the same identifier) until it is stopped, across
    // launches. Entering counts at the border; leaving counts once a fix lies more than the
    // accuracy outside it, so a fix wavering at the border does not report again and again.
    void startMonitoringForRegion_desiredAccuracy(CLRegion* region, CLLocationAccuracy accuracy);
    void startMonitoringForRegion(CLRegion* region) { startMonitoringForRegion_desiredAccuracy(region, 0); }
    void stopMonitoringForRegion(CLRegion* region);
    // Every region the application watches, through any manager.
    Ref<NSSet> monitoredRegions() const;

    // From the service.
    void serviceDidTakeFix(CLLocation* fix);
    void serviceDidChangeAuthorization(CLAuthorizationStatus status);
    // The fix reported before the ones being reported now (the older report's "from").
    CLLocation* previousLocation() const { return _previousLocation.get(); }

private:
    void report(CLLocation* fix);
    // Fails the request on the next turn of the main loop when the application may not locate.
    bool refuseWhenNotAllowed();
    // Updates the application may have, on a device that cannot find its position, fail on the
    // next turn of the main run loop with kCLErrorLocationUnknown.
    void failUpdatesWithoutPosition();

    CLLocationManagerDelegate* _delegate = nullptr;
    CLLocationAccuracy _desiredAccuracy = kCLLocationAccuracyBest;
    CLLocationDistance _distanceFilter = kCLDistanceFilterNone;
    Ref<NSString> _purpose;
    CLActivityType _activityType = CLActivityTypeOther;
    bool _updating = false;
    bool _significant = false;
    Ref<CLLocation> _lastReported;
    Ref<CLLocation> _previousLocation;
    Ref<CLLocation> _lastSignificant;
};
