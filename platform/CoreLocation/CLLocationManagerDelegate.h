#pragma once
// What a location manager tells its delegate. Every operation is optional; the defaults do what
// not answering would. The newer report of fixes falls back on the older one, fix by fix, as the
// platform calls the older one when the newer is not answered.
#include "platform/CoreLocation/CLRegion.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSError.h"

class CLLocationManager;

// The platform's numbers.
enum CLAuthorizationStatus : NSInteger {
    kCLAuthorizationStatusNotDetermined = 0,
    kCLAuthorizationStatusRestricted = 1,
    kCLAuthorizationStatusDenied = 2,
    kCLAuthorizationStatusAuthorized = 3,
};

class CLLocationManagerDelegate {
public:
    virtual ~CLLocationManagerDelegate() = default;
    // The fixes in the order they were taken; the default reports each with the one before it.
    virtual void locationManager_didUpdateLocations(CLLocationManager* manager, NSArray* locations);
    virtual void locationManager_didUpdateToLocation_fromLocation(CLLocationManager*, CLLocation*, CLLocation*) {}
    virtual void locationManager_didFailWithError(CLLocationManager*, NSError*) {}
    virtual void locationManager_didChangeAuthorizationStatus(CLLocationManager*, CLAuthorizationStatus) {}
    virtual void locationManager_didEnterRegion(CLLocationManager*, CLRegion*) {}
    virtual void locationManager_didExitRegion(CLLocationManager*, CLRegion*) {}
    virtual void locationManager_monitoringDidFailForRegion_withError(CLLocationManager*, CLRegion*, NSError*) {}
};
