#pragma once
// A placemark that a map can mark: its title is its name, its coordinate its location's. A map
// item is a place as search answers it: the placemark and the name to show.
#include "platform/CoreLocation/CLPlacemark.h"
#include "platform/MapKit/MKAnnotation.h"

class MKPlacemark : public CLPlacemark, public MKAnnotation {
    VORN_DECLARE_CLASS(MKPlacemark)
public:
    MKPlacemark() : MKPlacemark(CLLocationCoordinate2D{}, nullptr) {}
    MKPlacemark(CLLocationCoordinate2D coordinate, NSDictionary* addressDictionary);
    explicit MKPlacemark(const CLPlacemark* placemark) : CLPlacemark(placemark) {}

    CLLocationCoordinate2D coordinate() const override { return location()->coordinate(); }
    Ref<NSString> title() const override { return name(); }
};

class MKMapItem : public NSObject {
    VORN_DECLARE_CLASS(MKMapItem)
public:
    MKMapItem() = default;
    explicit MKMapItem(MKPlacemark* placemark);
    // The item that stands for where the device is; it has no placemark.
    static Ref<MKMapItem> mapItemForCurrentLocation();

    MKPlacemark* placemark() const { return _placemark.get(); }
    NSString* name() const { return _name.get(); }
    void setName(NSString* name) { _name = name; }
    bool isCurrentLocation() const { return _currentLocation; }

private:
    Ref<MKPlacemark> _placemark;
    Ref<NSString> _name;
    bool _currentLocation = false;
};
