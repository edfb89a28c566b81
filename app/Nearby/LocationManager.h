#pragma once
// The application's shared location service. One platform location manager serves any number
// of clients that want the device's position: each receives every fix until one meets the
// accuracy threshold (the preference "NearbyAccuracyThreshold", metres) and is then dropped;
// updates run while a client waits. The class also keeps the rules other location code shares:
// whether location reminders are possible and on, the three region sizes, and metric units.
//
// Clients are compared by identity and not held: a client cancels its request before it goes
// away. Main thread only.
#include <vector>

#include "platform/CoreLocation/CLLocationManager.h"

class LocationManager;
class NSNotification;

// Posted with {LocationManagerAuthorizationStatusKey: the new status} (CoreLocation's numbers).
inline constexpr NSString* LocationManagerDidChangeAuthorizationStatus =
    NS("LocationManagerDidChangeAuthorizationStatus");
inline constexpr NSString* LocationManagerAuthorizationStatusKey = NS("LocationManagerAuthorizationStatus");

class LocationManagerClient {
public:
    virtual ~LocationManagerClient() = default;
    virtual void locationManager_didUpdateToLocation_meetsDesiredAccuracyThreshold(LocationManager* manager,
                                                                                  CLLocation* location,
                                                                                  bool meetsThreshold) = 0;
    // The request failed; the client has been dropped.
    virtual void locationManager_didFailWithError(LocationManager* manager, NSError* error) = 0;
};

// Region sizes: 0 small (200 m, radii up to 600 m), 1 medium (1000 m, up to 2500 m), 2 large
// (10000 m).
enum LocationManagerRegionSize : NSInteger {
    LocationManagerRegionSizeSmall = 0,
    LocationManagerRegionSizeMedium = 1,
    LocationManagerRegionSizeLarge = 2,
};

// The option of a request that offers the most recent fix first.
inline constexpr NSUInteger LocationManagerOptionOfferCachedLocation = 1;

class LocationManager : public NSObject, public CLLocationManagerDelegate {
    VORN_DECLARE_CLASS(LocationManager)
public:
    LocationManager();
    ~LocationManager() override;

    // Made on first use; lives as long as the process.
    static LocationManager* sharedLocationManager();
    // The platform monitors regions on this system.
    static bool hasLocationReminderSupport();
    // Supported, and the preference "EnableNearbyAlerts" is on.
    static bool locationRemindersEnabled();
    // The preference "NearbyUseFixedSizeRegions", read once per process.
    static bool usesFixedRegionSizesForRegionMonitoring();
    // 0 for a size that is none of the three.
    static double regionRadiusFromRegionSize(NSInteger size);
    static NSInteger regionSizeFromRegionRadius(double radius);
    // With fixed region sizes, the radius of the size the radius maps to; else the radius.
    static double monitoredRegionRadiusFromRegionRadius(double radius);
    static void setPurposeStringForCLLocationManagerInstance(CLLocationManager* manager);
    static void setActivityTypeForCLLocationManagerInstance(CLLocationManager* manager);
    // The current locale measures in metres, and is not a British one.
    static bool useMetricDistances();
    static bool useMetricDistancesInLocale(const char* localeIdentifier);
    // The accuracy class of a threshold in metres.
    static CLLocationAccuracy _desiredAccuracyForThreshold(float threshold);

    CLLocationManager* locationManager() const { return _locationManager.get(); }
    void setLocationManager(CLLocationManager* manager);
    // The wrapped manager's most recent fix.
    Ref<CLLocation> location() const;

    void startFindLocationRequestForClient(LocationManagerClient* client) {
        startFindLocationRequestForClient_options(client, LocationManagerOptionOfferCachedLocation);
    }
    void startFindLocationRequestForClient_options(LocationManagerClient* client, NSUInteger options);
    void cancelFindLocationRequestForClient(LocationManagerClient* client);
    bool hasFindLocationRequestForClient(LocationManagerClient* client) const;
    bool isUpdatingLocation() const { return _isUpdatingLocation; }

    void locationManager_didUpdateLocations(CLLocationManager* manager, NSArray* locations) override;
    void locationManager_didUpdateToLocation_fromLocation(CLLocationManager* manager, CLLocation* location,
                                                          CLLocation* previous) override;
    void locationManager_didFailWithError(CLLocationManager* manager, NSError* error) override;
    void locationManager_didChangeAuthorizationStatus(CLLocationManager* manager,
                                                      CLAuthorizationStatus status) override;

private:
    void _startUpdatingLocation();
    void _stopUpdatingLocation();
    CLLocationAccuracy _desiredAccuracy() const;
    bool _meetsThreshold(CLLocation* location) const;
    void _applicationDidBecomeActive(NSNotification* notification);

    Ref<CLLocationManager> _locationManager;
    std::vector<LocationManagerClient*> _clientSet;
    bool _isUpdatingLocation = false;
    bool _locationServicesEnabled = false;
};
