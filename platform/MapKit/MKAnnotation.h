#pragma once
// What a map marks: an object that answers a coordinate, and perhaps a title and subtitle for
// its callout. Annotations are objects (NSObject) that adopt this too; one whose coordinate can
// be set can be dragged on the map. MKPointAnnotation is the plain kind.
#include "platform/CoreLocation/CLLocation.h"

class MKAnnotation {
public:
    virtual ~MKAnnotation() = default;
    virtual CLLocationCoordinate2D coordinate() const = 0;
    virtual Ref<NSString> title() const { return nullptr; }
    virtual Ref<NSString> subtitle() const { return nullptr; }
    // Annotations that can be dragged answer true and take the new coordinate.
    virtual bool canSetCoordinate() const { return false; }
    virtual void setCoordinate(CLLocationCoordinate2D) {}
};

// The annotation an object stands for, or null when it adopts none.
inline MKAnnotation* MKAnnotationOf(NSObject* object) { return dynamic_cast<MKAnnotation*>(object); }

class MKPointAnnotation : public NSObject, public MKAnnotation {
    VORN_DECLARE_CLASS(MKPointAnnotation)
public:
    MKPointAnnotation() = default;
    MKPointAnnotation(CLLocationCoordinate2D coordinate, NSString* title, NSString* subtitle = nullptr)
        : _coordinate(coordinate), _title(title), _subtitle(subtitle) {}

    CLLocationCoordinate2D coordinate() const override { return _coordinate; }
    Ref<NSString> title() const override { return _title; }
    void setTitle(NSString* title) { _title = title; }
    Ref<NSString> subtitle() const override { return _subtitle; }
    void setSubtitle(NSString* subtitle) { _subtitle = subtitle; }
    bool canSetCoordinate() const override { return true; }
    void setCoordinate(CLLocationCoordinate2D coordinate) override { _coordinate = coordinate; }

private:
    CLLocationCoordinate2D _coordinate;
    Ref<NSString> _title;
    Ref<NSString> _subtitle;
};

// Where the device is, as the map shows it while it shows the user's location.
class MKUserLocation : public NSObject, public MKAnnotation {
    VORN_DECLARE_CLASS(MKUserLocation)
public:
    CLLocation* location() const { return _location.get(); }
    void setLocation(CLLocation* location) { _location = location; }
    bool isUpdating() const { return _updating; }
    void setUpdating(bool updating) { _updating = updating; }

    CLLocationCoordinate2D coordinate() const override {
        return _location ? _location->coordinate() : kCLLocationCoordinate2DInvalid;
    }
    Ref<NSString> title() const override { return _title ? _title : Ref<NSString>(NS("Current Location")); }
    void setTitle(NSString* title) { _title = title; }
    Ref<NSString> subtitle() const override { return _subtitle; }
    void setSubtitle(NSString* subtitle) { _subtitle = subtitle; }

private:
    Ref<CLLocation> _location;
    bool _updating = false;
    Ref<NSString> _title;
    Ref<NSString> _subtitle;
};
