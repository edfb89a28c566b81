#pragma once
// A circle on the ground that the system can watch: a centre, a radius in metres and the
// application's identifier for it. Two regions with the same identifier are the same region to
// the system: watching the second replaces the first.
#include "platform/CoreLocation/CLLocation.h"

class CLRegion : public NSObject {
    VORN_DECLARE_CLASS(CLRegion)
public:
    CLRegion(CLLocationCoordinate2D center, CLLocationDistance radius, NSString* identifier);
    static Ref<CLRegion> circularRegionWithCenter_radius_identifier(CLLocationCoordinate2D center,
                                                                    CLLocationDistance radius, NSString* identifier) {
        return make<CLRegion>(center, radius, identifier);
    }

    CLLocationCoordinate2D center() const { return _center; }
    CLLocationDistance radius() const { return _radius; }
    NSString* identifier() const { return _identifier.get(); }

    // Within the radius (the border counts as inside), measured on the ellipsoid.
    bool containsCoordinate(CLLocationCoordinate2D coordinate) const;
    // The distance from the centre, in metres.
    CLLocationDistance distanceFromCenter(CLLocationCoordinate2D coordinate) const;

    // Equal regions have the same identifier, centre and radius.
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    id copy() override { return id(this); }
    Ref<NSString> description() override;

    // The property-list form the system keeps the watched regions in, and back; null when the
    // form is not one this writes or its values make no region.
    Ref<NSDictionary> propertyList() const;
    static Ref<CLRegion> regionWithPropertyList(NSObject* plist);

private:
    CLLocationCoordinate2D _center;
    CLLocationDistance _radius;
    Ref<NSString> _identifier;
};
