/*
 * Models a circle on the globe with an identifier, tests whether coordinates lie in it, and turns
 * it into a property list and back. The writing and reading sides share one set of keys, and the
 * reading side checks the values before it constructs a region.
 */
#include "platform/CoreLocation/CLRegion.h"

#include <cmath>

#include "platform/CoreLocation/CLGeodesy.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(CLRegion, NSObject)

namespace {
// Changing one of these strings makes property lists written earlier unreadable, because
// regionWithPropertyList returns null when a key is missing.
constexpr NSString* IdentifierKey = NS("Identifier");
constexpr NSString* LatitudeKey = NS("Latitude");
constexpr NSString* LongitudeKey = NS("Longitude");
constexpr NSString* RadiusKey = NS("Radius");
}  // namespace

// A null identifier becomes an empty string, so that isEqual, hash and description can use it
// without a null test.
CLRegion::CLRegion(CLLocationCoordinate2D center, CLLocationDistance radius, NSString* identifier)
    : _center(center), _radius(radius), _identifier(identifier ? cast<NSString>(identifier->copy()) : Ref<NSString>(NS(""))) {}

CLLocationDistance CLRegion::distanceFromCenter(CLLocationCoordinate2D c) const {
    return vorn_location::ellipsoidalDistance(_center.latitude, _center.longitude, c.latitude, c.longitude);
}

// The edge counts as inside: with a radius of 100, a distance of exactly 100 is contained. An
// invalid coordinate is refused before it is measured.
bool CLRegion::containsCoordinate(CLLocationCoordinate2D coordinate) const {
    return CLLocationCoordinate2DIsValid(coordinate) && distanceFromCenter(coordinate) <= _radius;
}

// Numbers are compared exactly, so regions that share an identifier but differ in radius are not
// equal.
bool CLRegion::isEqual(NSObject* other) {
    auto* region = cast<CLRegion>(other);
    return region && region->_center.latitude == _center.latitude && region->_center.longitude == _center.longitude &&
           region->_radius == _radius && region->_identifier->isEqual(_identifier.get());
}

// Equal regions have equal identifiers, so hashing the identifier alone agrees with isEqual;
// regions that differ only in centre or radius share a hash.
NSUInteger CLRegion::hash() { return _identifier->hash(); }

Ref<NSString> CLRegion::description() {
    return NSString::stringWithFormat(NS("CLRegion (identifier:'%@', center:<%+.8f,%+.8f>, radius:%.2f)"),
                                      _identifier.get(), _center.latitude, _center.longitude, _radius);
}

Ref<NSDictionary> CLRegion::propertyList() const {
    return NSDictionary::dictionaryWithPairs({{IdentifierKey, _identifier},
                                              {LatitudeKey, NSNumber::numberWithDouble(_center.latitude)},
                                              {LongitudeKey, NSNumber::numberWithDouble(_center.longitude)},
                                              {RadiusKey, NSNumber::numberWithDouble(_radius)}});
}

Ref<CLRegion> CLRegion::regionWithPropertyList(NSObject* plist) {
    auto* form = cast<NSDictionary>(plist);
    if (!form)
        return nullptr;
    auto* identifier = cast<NSString>(form->objectForKey(IdentifierKey));
    auto* latitude = cast<NSNumber>(form->objectForKey(LatitudeKey));
    auto* longitude = cast<NSNumber>(form->objectForKey(LongitudeKey));
    auto* radius = cast<NSNumber>(form->objectForKey(RadiusKey));
    if (!identifier || !latitude || !longitude || !radius)
        return nullptr;
    const CLLocationCoordinate2D center = CLLocationCoordinate2DMake(latitude->doubleValue(), longitude->doubleValue());
    // The constructor checks no ranges, so it is done here. NaN < 0 is false, so the sign test
    // alone would let a NaN radius through; zero is accepted.
    if (!CLLocationCoordinate2DIsValid(center) || !std::isfinite(radius->doubleValue()) || radius->doubleValue() < 0)
        return nullptr;
    return make<CLRegion>(center, radius->doubleValue(), identifier);
}
