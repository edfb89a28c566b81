#pragma once
// A dropped pin that finds its address: every move starts a reverse geocoding of the new
// coordinate (ending the one under way), and the address found becomes the subtitle. The
// delegate is told when the geocoding ends, whatever it found, and when a drag begins (the
// subtitle then being cleared), so that the map can refresh the pin's callout. Main thread only.
#include "app/Nearby/MKDraggableAnnotation.h"
#include "platform/CoreLocation/CLGeocoder.h"

class TargetPosition;

class TargetPositionDelegate {
public:
    virtual ~TargetPositionDelegate() = default;
    virtual void targetPositionDidGeoCode(TargetPosition* position) = 0;
};

class TargetPosition : public NSObject, public MKDraggableAnnotation {
    VORN_DECLARE_CLASS(TargetPosition)
public:
    TargetPosition() = default;
    ~TargetPosition() override;

    CLLocationCoordinate2D coordinate() const override { return _coordinate; }
    void setCoordinate(CLLocationCoordinate2D coordinate) override;
    Ref<NSString> title() const override;
    Ref<NSString> subtitle() const override { return _subtitle; }
    void setSubtitle(NSString* subtitle);
    // The subtitle, or "" without one.
    Ref<NSString> address() const;
    bool isDraggable() const override { return true; }
    void didBeginDragging() override;
    TargetPositionDelegate* delegate() const { return _delegate; }
    void setDelegate(TargetPositionDelegate* delegate) { _delegate = delegate; }
    bool isGeocoding() const { return _reverseGeocoder && _reverseGeocoder->isGeocoding(); }

private:
    void cancelGeocoding();

    CLLocationCoordinate2D _coordinate{};
    Ref<CLGeocoder> _reverseGeocoder;
    Ref<NSString> _subtitle;
    TargetPositionDelegate* _delegate = nullptr;
};
