/*
 * Builds placemarks from a bare coordinate, and map items either for the current location or from
 * a placemark, whose name is taken once at construction; a null placemark leaves the item unnamed.
 */
#include "platform/MapKit/MKPlacemark.h"

VORN_DEFINE_CLASS(MKPlacemark, CLPlacemark)
VORN_DEFINE_CLASS(MKMapItem, NSObject)

MKPlacemark::MKPlacemark(CLLocationCoordinate2D coordinate, NSDictionary* addressDictionary)
    : CLPlacemark(nullptr, make<CLLocation>(coordinate.latitude, coordinate.longitude).get(), addressDictionary) {}

MKMapItem::MKMapItem(MKPlacemark* placemark) : _placemark(placemark), _name(placemark ? placemark->name() : nullptr) {}

Ref<MKMapItem> MKMapItem::mapItemForCurrentLocation() {
    Ref<MKMapItem> item = make<MKMapItem>();
    item->_currentLocation = true;
    item->_name = NS("Current Location");
    return item;
}
