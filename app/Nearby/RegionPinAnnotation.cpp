/*
 * Answers the map's questions about a pin from the region it holds, read at each call.
 */
#include "app/Nearby/RegionPinAnnotation.h"

VORN_DEFINE_CLASS(RegionPinAnnotation, NSObject)

CLLocationCoordinate2D RegionPinAnnotation::coordinate() const {
    return _region ? _region->center() : CLLocationCoordinate2D{0, 0};
}

Ref<NSString> RegionPinAnnotation::title() const { return _region ? Ref<NSString>(_region->identifier()) : nullptr; }
