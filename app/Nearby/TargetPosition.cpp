/*
 * Turns each new coordinate into an address by reverse geocoding and tells the delegate the
 * outcome. _reverseGeocoder marks the request that counts: a new move or destruction cancels and
 * replaces or clears it.
 */
#include "app/Nearby/TargetPosition.h"

#include "app/Classes/Editors/EditorStrings.h"
#include "app/Nearby/NearbyAddressFormatting.h"
#include "platform/CoreLocation/CLError.h"

VORN_DEFINE_CLASS(TargetPosition, NSObject)

TargetPosition::~TargetPosition() {
    // Cleared first, so that nothing set off by the cancelling can reach the delegate.
    _delegate = nullptr;
    cancelGeocoding();
}

void TargetPosition::cancelGeocoding() {
    if (_reverseGeocoder)
        _reverseGeocoder->cancelGeocode();
    _reverseGeocoder = nullptr;
}

void TargetPosition::setCoordinate(CLLocationCoordinate2D coordinate) {
    _coordinate = coordinate;
    // The old address belongs to the old place, so address() is "" until the new answer comes.
    _subtitle = nullptr;
    cancelGeocoding();
    _reverseGeocoder = make<CLGeocoder>();
    auto location = make<CLLocation>(coordinate.latitude, coordinate.longitude);
    CLGeocoder* geocoder = _reverseGeocoder.get();
    // A cancelled request still answers once; by then this position may have gone or moved on.
    _reverseGeocoder->reverseGeocodeLocation_completionHandler(location.get(), [this, geocoder](NSArray* placemarks,
                                                                                               NSError* error) {
        // Tested before any member is touched, since the object may already be destroyed.
        if (error && error->code() == kCLErrorGeocodeCanceled)
            return;
        if (geocoder != _reverseGeocoder.get())
            return;
        // The delegate may drop the last reference to this position during its call.
        Ref<TargetPosition> alive(this);
        // Cleared before the delegate is told, so that isGeocoding() is already false there.
        _reverseGeocoder = nullptr;
        if (placemarks && placemarks->count())
            setSubtitle(NearbyAddressLines(cast<CLPlacemark>(placemarks->objectAtIndex(0))->addressDictionary()).get());
        if (_delegate)
            _delegate->targetPositionDidGeoCode(this);
    });
}

Ref<NSString> TargetPosition::title() const { return EditorLocalizedString(NS("Assign New Location")); }

void TargetPosition::setSubtitle(NSString* subtitle) { _subtitle = subtitle ? cast<NSString>(subtitle->copy()) : nullptr; }

Ref<NSString> TargetPosition::address() const { return _subtitle ? _subtitle : Ref<NSString>(NS("")); }

void TargetPosition::didBeginDragging() {
    _subtitle = nullptr;
    if (_delegate)
        _delegate->targetPositionDidGeoCode(this);
}
