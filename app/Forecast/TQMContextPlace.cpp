/*
 * Reads a context's stored values once and returns them as a plain struct that keeps no link to
 * the context. Coordinates are checked first, because whether the place is fixed depends on them;
 * trigger and radius are then worked out independently, so they are filled in even without a
 * point.
 */
#include "app/Forecast/TQMContextPlace.h"

#include <cmath>

#include "foundation/Preferences/TQPreference.h"
#include "model/TQMContext.h"
#include "model/TQMModelKeys.h"
#include "platform/Foundation/NSNumber.h"

namespace {

// The place types that carry a point of their own: exact, address, contact.
bool isFixedLocationName(NSString* locationName, bool hasLatitude) {
    // An unnamed place counts as fixed on its coordinates alone.
    if (!locationName)
        return hasLatitude;
    if (locationName->isEqual(NS("Always Here")))
        return false;
    return !locationName->hasPrefix(NS("Search: "));
}

double finiteOrZero(NSNumber* number) {
    double value = number ? number->doubleValue() : 0;
    // The comparison already turns NaN into 0; isfinite is needed for infinity.
    return std::isfinite(value) && value > 0 ? value : 0;
}

}  // namespace

TQMContextPlace TQMContextPlaceOfContext(TQMContext* context) {
    TQMContextPlace place;
    if (!context)
        return place;
    Ref<NSNumber> latitude = cast<NSNumber>(context->valueForKey(TQMLatitudeKey));
    Ref<NSNumber> longitude = cast<NSNumber>(context->valueForKey(TQMLongitudeKey));
    Ref<NSString> locationName = cast<NSString>(context->valueForKey(TQMLocationNameKey));
    if (latitude && longitude) {
        CLLocationCoordinate2D coordinate = CLLocationCoordinate2DMake(latitude->doubleValue(), longitude->doubleValue());
        if (std::isfinite(coordinate.latitude) && std::isfinite(coordinate.longitude) &&
            CLLocationCoordinate2DIsValid(coordinate))
            place.coordinate = coordinate;
    }
    place.isFixed = place.coordinate && isFixedLocationName(locationName, latitude != nullptr);
    Ref<NSNumber> flags = cast<NSNumber>(context->valueForKey(TQMNotificationFlagsKey));
    const uint32_t bits = flags ? flags->unsignedIntValue() : 0;
    // With both bits set, as in flags 3, the result is 1.
    place.trigger = (bits & 1) ? 1 : (bits & 2) ? 2 : 0;
    Ref<NSNumber> radius = cast<NSNumber>(context->valueForKey(TQMRadiusKey));
    double radiusKilometres = finiteOrZero(radius);
    // A stored 0.1 gives 100 m; a missing, zero or negative radius takes the preference, also in
    // kilometres.
    if (radiusKilometres == 0)
        radiusKilometres = TQPreference::preferenceForKey(NS("NearbyAlertDistance"))->doubleValue();
    place.notificationRadiusInMeters = radiusKilometres * 1000;
    return place;
}
