#pragma once
// The alert circle of a context as an overlay of the nearby map, drawn as the radius editor
// draws it over the overlay's bounding rectangle.
#include "platform/MapKit/MKOverlayView.h"

class RadiusOverlayView : public MKOverlayView {
    VORN_DECLARE_CLASS(RadiusOverlayView)
public:
    RadiusOverlayView() : RadiusOverlayView(nullptr) {}
    explicit RadiusOverlayView(NSObject* overlay) : MKOverlayView(overlay) {}

    NSString* identifier() const { return _identifier.get(); }
    void setIdentifier(NSString* identifier);
    NSInteger locationNotificationTrigger() const { return _trigger; }
    void setLocationNotificationTrigger(NSInteger trigger);

    bool canDrawMapRect_zoomScale(MKMapRect, double) override { return true; }
    void drawMapRect_zoomScale_inContext(MKMapRect mapRect, double zoomScale, CGContextRef context) override;

private:
    Ref<NSString> _identifier;
    NSInteger _trigger = 0;
};
