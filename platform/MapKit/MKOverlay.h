#pragma once
// A figure laid over the map: an annotation that also answers the map rectangle it covers.
// MKCircle is a circle of a radius in metres around a centre.
#include "platform/MapKit/MKAnnotation.h"
#include "platform/MapKit/MKGeometry.h"

class MKOverlay : public MKAnnotation {
public:
    virtual MKMapRect boundingMapRect() const = 0;
    virtual bool intersectsMapRect(MKMapRect rect) const { return MKMapRectIntersectsRect(boundingMapRect(), rect); }
};

inline MKOverlay* MKOverlayOf(NSObject* object) { return dynamic_cast<MKOverlay*>(object); }

class MKCircle : public NSObject, public MKOverlay {
    VORN_DECLARE_CLASS(MKCircle)
public:
    MKCircle() = default;
    MKCircle(CLLocationCoordinate2D center, CLLocationDistance radius) : _center(center), _radius(radius) {}
    static Ref<MKCircle> circleWithCenterCoordinate_radius(CLLocationCoordinate2D center, CLLocationDistance radius) {
        return make<MKCircle>(center, radius);
    }

    CLLocationCoordinate2D coordinate() const override { return _center; }
    CLLocationDistance radius() const { return _radius; }
    // A square of twice the radius on the plane at the centre's latitude.
    MKMapRect boundingMapRect() const override;

private:
    CLLocationCoordinate2D _center;
    CLLocationDistance _radius = 0;
};
