/*
 * Turns the shared service's fixes and status changes into calls on one delegate. A manager is
 * registered with the service from construction to destruction; starting and stopping updates only
 * sets flags and queues failures, while fixes arrive through serviceDidTakeFix, pass the filters
 * there and leave through report. Region requests go straight to the service, which keeps them for
 * all managers.
 */
#include "platform/CoreLocation/CLLocationManager.h"

#include "platform/CoreLocation/CLError.h"
#include "platform/CoreLocation/CLLocationService.h"
#include "platform/Foundation/NSRunLoop.h"

VORN_DEFINE_CLASS(CLLocationManager, NSObject)

void CLLocationManagerDelegate::locationManager_didUpdateLocations(CLLocationManager* manager, NSArray* locations) {
    // report has already moved the fix before this one into previousLocation, which is null for
    // the first report after a start. Each fix then becomes the "from" of the next.
    Ref<CLLocation> from = manager->previousLocation();
    for (const id& item : *locations) {
        auto* location = cast<CLLocation>(item.get());
        locationManager_didUpdateToLocation_fromLocation(manager, location, from.get());
        from = location;
    }
}

namespace {
CLLocationService& service() { return CLLocationService::shared(); }
}  // namespace

// The service keeps a plain pointer, so this registration has to be matched by the removal in the
// destructor.
CLLocationManager::CLLocationManager() { service().managerDidStart(this); }

CLLocationManager::~CLLocationManager() { service().managerWillEnd(this); }

bool CLLocationManager::locationServicesEnabled() { return service().locationServicesEnabled(); }
CLAuthorizationStatus CLLocationManager::authorizationStatus() { return service().authorizationStatus(); }
bool CLLocationManager::significantLocationChangeMonitoringAvailable() {
    return service().significantChangeMonitoringAvailable();
}
bool CLLocationManager::regionMonitoringAvailable() { return service().regionMonitoringAvailable(); }
// A status not yet determined counts as enabled, since asking for a region is what raises the
// question.
bool CLLocationManager::regionMonitoringEnabled() {
    const CLAuthorizationStatus status = service().authorizationStatus();
    return service().regionMonitoringAvailable() && service().locationServicesEnabled() &&
           status != kCLAuthorizationStatusDenied && status != kCLAuthorizationStatusRestricted;
}

void CLLocationManager::setPurpose(NSString* purpose) {
    _purpose = purpose ? cast<NSString>(purpose->copy()) : nullptr;
}

// The service stores fixes even while the application is not authorized, so the permission is
// checked here before one is handed out.
Ref<CLLocation> CLLocationManager::location() const {
    return service().mayLocate() ? Ref<CLLocation>(service().lastLocation()) : nullptr;
}

// Answers true only when a failure was queued. The question comes first: while it is open the
// application may not locate either, but the answer will reach the manager through
// serviceDidChangeAuthorization.
bool CLLocationManager::refuseWhenNotAllowed() {
    if (service().askForAuthorizationIfNeeded() || service().mayLocate())
        return false;
    // The block holds the manager until it runs and reads the delegate only then, so a delegate
    // cleared in the meantime is not called.
    NSRunLoop::mainRunLoop()->performBlock([manager = Ref<CLLocationManager>(this)] {
        if (manager->_delegate)
            manager->_delegate->locationManager_didFailWithError(manager.get(), CLErrorWithCode(kCLErrorDenied).get());
    });
    return true;
}

void CLLocationManager::startUpdatingLocation() {
    // Stays set when the start is refused, so fixes flow without another start once permission is
    // given.
    _updating = true;
    if (!refuseWhenNotAllowed())
        failUpdatesWithoutPosition();
}

void CLLocationManager::failUpdatesWithoutPosition() {
    // While the question is open nothing is queued; serviceDidChangeAuthorization comes back here
    // after the answer.
    if (service().positionAvailable() || !service().mayLocate())
        return;
    // The flag is read again when the block runs, so a stop before that silences the failure.
    NSRunLoop::mainRunLoop()->performBlock([manager = Ref<CLLocationManager>(this)] {
        if (manager->_updating && manager->_delegate)
            manager->_delegate->locationManager_didFailWithError(manager.get(),
                                                                 CLErrorWithCode(kCLErrorLocationUnknown).get());
    });
}

void CLLocationManager::stopUpdatingLocation() {
    _updating = false;
    // With no last report, the first fix after a restart passes the distance filter wherever it
    // lies.
    _lastReported = nullptr;
}

void CLLocationManager::startMonitoringSignificantLocationChanges() {
    if (!service().significantChangeMonitoringAvailable())
        return;
    _significant = true;
    refuseWhenNotAllowed();
}

void CLLocationManager::stopMonitoringSignificantLocationChanges() {
    _significant = false;
    _lastSignificant = nullptr;
}

void CLLocationManager::startMonitoringForRegion_desiredAccuracy(CLRegion* region, CLLocationAccuracy accuracy) {
    service().startMonitoring(this, region, accuracy);
}

void CLLocationManager::stopMonitoringForRegion(CLRegion* region) { service().stopMonitoring(region); }

Ref<NSSet> CLLocationManager::monitoredRegions() const { return service().monitoredRegions(); }

void CLLocationManager::serviceDidTakeFix(CLLocation* fix) {
    bool reportedAlready = false;
    if (_updating) {
        // Both "best" constants are -1 or less and let every fix through; with 100 a fix of 50
        // passes and one of 500 does not.
        const bool accurateEnough =
            _desiredAccuracy <= kCLLocationAccuracyBest || fix->horizontalAccuracy() <= _desiredAccuracy;
        // Measured from the last fix reported, not the last one taken. Significant changes go
        // through report too and so move this starting point.
        const bool farEnough = _distanceFilter <= 0 || !_lastReported ||
                               fix->distanceFromLocation(_lastReported.get()) >= _distanceFilter;
        if (accurateEnough && farEnough) {
            report(fix);
            reportedAlready = true;
        }
    }
    if (_significant &&
        (!_lastSignificant || fix->distanceFromLocation(_lastSignificant.get()) >= SignificantChangeDistance)) {
        // Moved even when the update above already reported the fix, so the next 500 metres count
        // from here.
        _lastSignificant = fix;
        if (!reportedAlready)
            report(fix);
        reportedAlready = true;
    }
}

void CLLocationManager::report(CLLocation* fix) {
    // The delegate may drop the last other reference to the manager during the call.
    Ref<CLLocationManager> hold = this;
    _previousLocation = _lastReported;
    _lastReported = fix;
    if (_delegate)
        _delegate->locationManager_didUpdateLocations(this, NSArray::arrayWithObject(fix).get());
}

// The status is told before any failure, and the delegate is read again in between because the
// first call may have cleared it.
void CLLocationManager::serviceDidChangeAuthorization(CLAuthorizationStatus status) {
    Ref<CLLocationManager> hold = this;
    if (_delegate)
        _delegate->locationManager_didChangeAuthorizationStatus(this, status);
    if (!service().mayLocate() && (_updating || _significant) && _delegate)
        _delegate->locationManager_didFailWithError(this, CLErrorWithCode(kCLErrorDenied).get());
    else if (_updating)
        failUpdatesWithoutPosition();
}
