#pragma once
// A pin for a region the system watches: titled with the region's identifier (a context's
// persistent identifier) and standing at its centre. The debug map of watched regions shows one
// per region.
#include "platform/CoreLocation/CLRegion.h"
#include "platform/MapKit/MKAnnotation.h"

class RegionPinAnnotation : public NSObject, public MKAnnotation {
    VORN_DECLARE_CLASS(RegionPinAnnotation)
public:
    RegionPinAnnotation() = default;
    explicit RegionPinAnnotation(CLRegion* region) : _region(region) {}

    CLRegion* region() const { return _region.get(); }
    void setRegion(CLRegion* region) { _region = region; }

    // Zero coordinates and no title without a region.
    CLLocationCoordinate2D coordinate() const override;
    Ref<NSString> title() const override;

private:
    Ref<CLRegion> _region;
};
