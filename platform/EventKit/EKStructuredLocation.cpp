/*
 * Reads an alarm's place from a store dictionary, always returning an object, with coordinates
 * attached when they are usable.
 */
#include "platform/EventKit/EKStructuredLocation.h"

#include "platform/EventKit/EventStoreKeys.h"
#include "platform/EventKit/StoreValues.h"

using namespace vorn_eventkit;

VORN_DEFINE_CLASS(EKStructuredLocation, NSObject)

Ref<EKStructuredLocation> EKStructuredLocation::locationWithStoreDictionary(NSDictionary* dictionary) {
    NSNumber* latitude = storeValue<NSNumber>(dictionary, LocationLatitudeKey);
    NSNumber* longitude = storeValue<NSNumber>(dictionary, LocationLongitudeKey);
    Ref<CLLocation> geoLocation;
    // Both numbers must be present, but the test is on the pointers, so a stored latitude of 0, on
    // the equator, counts.
    if (latitude && longitude) {
        CLLocationCoordinate2D coordinate = CLLocationCoordinate2DMake(latitude->doubleValue(), longitude->doubleValue());
        // A latitude of 95 fails here, and the title is kept without a position.
        if (CLLocationCoordinate2DIsValid(coordinate))
            geoLocation = make<CLLocation>(coordinate.latitude, coordinate.longitude);
    }
    return make<EKStructuredLocation>(storeValue<NSString>(dictionary, LocationTitleKey), geoLocation.get());
}
