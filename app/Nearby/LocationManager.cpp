/*
 * Shares one CLLocationManager among the clients waiting for a position and turns its events into
 * calls on them. A request puts a client in _clientSet and starts updates; a fix goes to the
 * waiting clients, and one that is accurate enough stops the updates and empties the set, as does
 * an error. _isUpdatingLocation keeps the platform manager from being started or stopped twice.
 * The static functions turn preferences and the locale into radii, accuracy classes and units.
 */
#include "app/Nearby/LocationManager.h"

#include <unicode/locid.h>
#include <unicode/ulocdata.h>

#include <algorithm>
#include <string_view>

#include "foundation/DataStructures/TQVersionNumber.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/UIKit/UIApplicationNotificationNames.h"

VORN_DEFINE_CLASS(LocationManager, NSObject)

namespace {

constexpr double SmallRegionRadius = 200, MediumRegionRadius = 1000, LargeRegionRadius = 10000;
// Both limits are inclusive upper bounds: a radius of 600 is still small, 601 is medium, and
// anything above 2500 is large.
constexpr double SmallRegionLimit = 600, MediumRegionLimit = 2500;
constexpr double MinimumDistanceFilter = 10;

float accuracyThreshold() { return TQPreference::preferenceForKey(NS("NearbyAccuracyThreshold"))->floatValue(); }

}  // namespace

LocationManager* LocationManager::sharedLocationManager() {
    static LocationManager* const shared = make<LocationManager>().leakRef();
    return shared;
}

bool LocationManager::hasLocationReminderSupport() {
    return CLLocationManager::regionMonitoringAvailable() && TQVersionNumber::isOperatingSystemiOS50OrLater();
}

bool LocationManager::locationRemindersEnabled() {
    return hasLocationReminderSupport() && TQPreference::preferenceForKey(NS("EnableNearbyAlerts"))->boolValue();
}

bool LocationManager::usesFixedRegionSizesForRegionMonitoring() {
    static const bool fixed = TQPreference::preferenceForKey(NS("NearbyUseFixedSizeRegions"))->boolValue();
    return fixed;
}

double LocationManager::regionRadiusFromRegionSize(NSInteger size) {
    switch (size) {
    case LocationManagerRegionSizeSmall: return SmallRegionRadius;
    case LocationManagerRegionSizeMedium: return MediumRegionRadius;
    case LocationManagerRegionSizeLarge: return LargeRegionRadius;
    default: return 0;
    }
}

NSInteger LocationManager::regionSizeFromRegionRadius(double radius) {
    if (radius <= SmallRegionLimit)
        return LocationManagerRegionSizeSmall;
    if (radius <= MediumRegionLimit)
        return LocationManagerRegionSizeMedium;
    return LocationManagerRegionSizeLarge;
}

double LocationManager::monitoredRegionRadiusFromRegionRadius(double radius) {
    if (!usesFixedRegionSizesForRegionMonitoring())
        return radius;
    // Going through the size can shrink or widen the region: 300 becomes 200, 700 becomes 1000 and
    // 5000 becomes 10000.
    return regionRadiusFromRegionSize(regionSizeFromRegionRadius(radius));
}

void LocationManager::setPurposeStringForCLLocationManagerInstance(CLLocationManager* manager) {
    if (!manager)
        return;
    NSObject* purpose = NSBundle::mainBundle()->objectForInfoDictionaryKey(NS("NSLocationUsageDescription"));
    manager->setPurpose(cast<NSString>(purpose));
}

void LocationManager::setActivityTypeForCLLocationManagerInstance(CLLocationManager* manager) {
    if (manager)
        manager->setActivityType(CLActivityTypeOther);
}

bool LocationManager::useMetricDistances() { return useMetricDistancesInLocale(icu::Locale::getDefault().getName()); }

bool LocationManager::useMetricDistancesInLocale(const char* localeIdentifier) {
    // A null name and one ending in "_GB" are settled before ICU is asked. Otherwise only a
    // successful lookup that reports SI counts as metric: "de_DE" does, "en_US" does not, and
    // neither does a failed lookup.
    if (!localeIdentifier || std::string_view(localeIdentifier).ends_with("_GB"))
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const UMeasurementSystem system = ulocdata_getMeasurementSystem(localeIdentifier, &status);
    return U_SUCCESS(status) && system == UMS_SI;
}

// Picks the coarsest class that is no coarser than the threshold, so 250 gives the hundred-metre
// class and 1000 the kilometre class.
CLLocationAccuracy LocationManager::_desiredAccuracyForThreshold(float threshold) {
    if (threshold >= 3000)
        return kCLLocationAccuracyThreeKilometers;
    if (threshold >= 1000)
        return kCLLocationAccuracyKilometer;
    if (threshold >= 100)
        return kCLLocationAccuracyHundredMeters;
    if (threshold >= 10)
        return kCLLocationAccuracyNearestTenMeters;
    return kCLLocationAccuracyBest;
}

LocationManager::LocationManager() {
    const float threshold = accuracyThreshold();
    _locationManager = make<CLLocationManager>();
    _locationManager->setDesiredAccuracy(_desiredAccuracyForThreshold(threshold));
    // The filter never goes below 10 metres: a threshold of 3 gives 10, one of 500 gives 500. It
    // is set here once, whereas the accuracy test reads the preference again for each fix.
    _locationManager->setDistanceFilter(std::max<double>(threshold, MinimumDistanceFilter));
    _locationManager->setDelegate(this);
    setPurposeStringForCLLocationManagerInstance(_locationManager);
    setActivityTypeForCLLocationManagerInstance(_locationManager);
    // The callback captures this, so the destructor has to remove the observer.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { _applicationDidBecomeActive(notification); },
        UIApplicationDidBecomeActiveNotification, nullptr);
    // Remembered so that the next activation can tell whether the setting has changed.
    _locationServicesEnabled = CLLocationManager::locationServicesEnabled();
}

LocationManager::~LocationManager() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    // The platform manager can outlive this object, since locationManager() hands it out, and must
    // not keep calling it.
    if (_locationManager)
        _locationManager->setDelegate(nullptr);
}

// The old manager is detached first, so its later events no longer arrive here. The new one gets
// only the delegate: its accuracy, distance filter, purpose and activity type stay as the caller
// set them.
void LocationManager::setLocationManager(CLLocationManager* manager) {
    if (_locationManager)
        _locationManager->setDelegate(nullptr);
    _locationManager = manager;
    if (_locationManager)
        _locationManager->setDelegate(this);
}

Ref<CLLocation> LocationManager::location() const { return _locationManager ? _locationManager->location() : nullptr; }

CLLocationAccuracy LocationManager::_desiredAccuracy() const { return _desiredAccuracyForThreshold(accuracyThreshold()); }

bool LocationManager::_meetsThreshold(CLLocation* location) const {
    // A fix is held against the accuracy class, not the raw threshold: with a threshold of 250 the
    // class is 100 metres, so a fix accurate to 150 does not meet it.
    return location->horizontalAccuracy() <= _desiredAccuracy();
}

bool LocationManager::hasFindLocationRequestForClient(LocationManagerClient* client) const {
    return std::find(_clientSet.begin(), _clientSet.end(), client) != _clientSet.end();
}

void LocationManager::startFindLocationRequestForClient_options(LocationManagerClient* client, NSUInteger options) {
    // A second request by a waiting client does nothing, which keeps each client in the vector at
    // most once.
    if (!client || hasFindLocationRequestForClient(client))
        return;
    if (options & LocationManagerOptionOfferCachedLocation) {
        // The cached fix is delivered within this call, before the client joins the set. If it is
        // accurate enough and no updates are running, the request ends here and the hardware is
        // never started; while updates run for others, the client still joins and receives the
        // next fix as well.
        if (Ref<CLLocation> cached = location()) {
            const bool meets = _meetsThreshold(cached);
            client->locationManager_didUpdateToLocation_meetsDesiredAccuracyThreshold(this, cached, meets);
            if (meets && !_isUpdatingLocation)
                return;
        }
    }
    _clientSet.push_back(client);
    _startUpdatingLocation();
}

void LocationManager::cancelFindLocationRequestForClient(LocationManagerClient* client) {
    auto found = std::find(_clientSet.begin(), _clientSet.end(), client);
    if (found == _clientSet.end())
        return;
    _clientSet.erase(found);
    // Updates go on while another client waits; only the departure of the last one stops them.
    if (_clientSet.empty())
        _stopUpdatingLocation();
}

void LocationManager::_startUpdatingLocation() {
    if (_isUpdatingLocation)
        return;
    _isUpdatingLocation = true;
    _locationManager->startUpdatingLocation();
}

void LocationManager::_stopUpdatingLocation() {
    if (!_isUpdatingLocation)
        return;
    _isUpdatingLocation = false;
    _locationManager->stopUpdatingLocation();
}

void LocationManager::locationManager_didUpdateLocations(CLLocationManager*, NSArray* locations) {
    // CoreLocation lists fixes oldest first, so the last is the newest. A negative horizontal
    // accuracy marks an invalid position, and without this check it would pass the "less than or
    // equal" test as a very good one.
    CLLocation* fix = locations ? cast<CLLocation>(locations->lastObject()) : nullptr;
    if (!fix || fix->horizontalAccuracy() < 0)
        return;
    // Keeps the fix alive through the loop, whatever the callbacks do to the array it came from.
    Ref<CLLocation> held = fix;
    const bool meets = _meetsThreshold(fix);
    // Clients may cancel from inside the callback, which would invalidate iterators of _clientSet,
    // so the loop runs over a copy. A client cancelled by an earlier callback is still called in
    // this round and has to stay alive until it ends.
    const std::vector<LocationManagerClient*> snapshot = _clientSet;
    for (LocationManagerClient* client : snapshot)
        client->locationManager_didUpdateToLocation_meetsDesiredAccuracyThreshold(this, held, meets);
    // The set is emptied only after the callbacks, so a client that has not cancelled still counts
    // as having a request while it is being told. A fix that falls short leaves the set and the
    // updates as they are.
    if (meets) {
        _stopUpdatingLocation();
        _clientSet.clear();
    }
}

void LocationManager::locationManager_didUpdateToLocation_fromLocation(CLLocationManager* manager,
                                                                       CLLocation* location, CLLocation*) {
    // The older single-fix callback is wrapped in an array of one, so both forms follow the same
    // path.
    locationManager_didUpdateLocations(manager, NSArray::arrayWithObject(location));
}

void LocationManager::locationManager_didFailWithError(CLLocationManager*, NSError* error) {
    // Stopping comes first, so isUpdatingLocation already answers false when the first client
    // hears of the error.
    _stopUpdatingLocation();
    const std::vector<LocationManagerClient*> snapshot = _clientSet;
    for (LocationManagerClient* client : snapshot) {
        client->locationManager_didFailWithError(this, error);
        cancelFindLocationRequestForClient(client);
    }
    _clientSet.clear();
}

void LocationManager::locationManager_didChangeAuthorizationStatus(CLLocationManager*, CLAuthorizationStatus status) {
    Ref<NSDictionary> userInfo = NSDictionary::dictionaryWithObject_forKey(
        NSNumber::numberWithInteger(status), LocationManagerAuthorizationStatusKey);
    // The notification carries no sender, so an observer that registers for a particular object
    // does not receive it. The status travels as an NSNumber in the user info.
    NSNotificationCenter::defaultCenter()->postNotificationName_object_userInfo(
        LocationManagerDidChangeAuthorizationStatus, nullptr, userInfo);
}

void LocationManager::_applicationDidBecomeActive(NSNotification*) {
    const bool enabled = CLLocationManager::locationServicesEnabled();
    // The system-wide switch can change while the application is in the background, so it is
    // compared on each activation. Only a real change is announced, through the same notification
    // as a change of authorization.
    if (enabled == _locationServicesEnabled)
        return;
    _locationServicesEnabled = enabled;
    locationManager_didChangeAuthorizationStatus(_locationManager, CLLocationManager::authorizationStatus());
}
