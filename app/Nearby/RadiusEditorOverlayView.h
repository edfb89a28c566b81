#pragma once
// The alert circle drawn over a map: 24 chevrons at 1.2 times the radius, pointing inwards for
// an alert on arriving and outwards for one on leaving, over a radial gradient that fades out
// past the circle, in red for arriving and green for leaving (nothing for no trigger). The radius
// editor lays it over its map; RadiusOverlayView draws the same figure as a map overlay.
#include "platform/CoreGraphics/CGContext.h"
#include "platform/MapKit/MKMapView.h"

class RadiusEditorOverlayView : public UIView {
    VORN_DECLARE_CLASS(RadiusEditorOverlayView)
public:
    RadiusEditorOverlayView() : RadiusEditorOverlayView(CGRectZero) {}
    explicit RadiusEditorOverlayView(CGRect frame);

    // The figure for a circle whose bounding square on screen is the rectangle.
    static void drawRadiusOverlayInContext_inRect_forNotificationTrigger(CGContextRef context, CGRect rect,
                                                                          NSInteger trigger);
    // Clear for no trigger.
    static Ref<UIColor> colorForLocationNotificationTrigger(NSInteger trigger);
    // Made once per trigger; null for no trigger.
    static CGGradientRef gradientForLocationTrigger(NSInteger trigger);

    MKMapView* mapView() const { return _mapView.get(); }
    void setMapView(MKMapView* map) { _mapView = map; }
    NSInteger locationNotificationTrigger() const { return _trigger; }
    void setLocationNotificationTrigger(NSInteger trigger);
    CLLocationCoordinate2D centerCoordinate() const { return _centerCoordinate; }
    void setCenterCoordinate(CLLocationCoordinate2D center);
    float notificationRadius() const { return _notificationRadius; }
    void setNotificationRadius(float metres);
    bool drawsAnnotationPoint() const { return _drawsAnnotationPoint; }
    void setDrawsAnnotationPoint(bool draws);
    // Where the circle's bounding square lies in the view.
    CGRect circleRect() const;

    void drawRect(CGRect rect) override;

private:
    Ref<MKMapView> _mapView;
    NSInteger _trigger = 0;
    CLLocationCoordinate2D _centerCoordinate{};
    float _notificationRadius = 0;
    bool _drawsAnnotationPoint = true;
};
