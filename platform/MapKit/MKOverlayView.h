#pragma once
// The view that draws an overlay. It covers the overlay's bounding map rectangle and draws in its
// own coordinates at the map's scale: drawMapRect_zoomScale_inContext gets the map rectangle to
// draw, the scale (view points per map point) and a context in the view's points, where
// rectForMapRect and pointForMapPoint place map figures. MKCircleView fills and strokes a circle.
#include "platform/MapKit/MKOverlay.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIView.h"

class MKOverlayView : public UIView {
    VORN_DECLARE_CLASS(MKOverlayView)
public:
    MKOverlayView() : MKOverlayView(nullptr) {}
    explicit MKOverlayView(NSObject* overlay);

    NSObject* overlay() const { return _overlay.get(); }

    CGPoint pointForMapPoint(MKMapPoint point) const;
    MKMapPoint mapPointForPoint(CGPoint point) const;
    CGRect rectForMapRect(MKMapRect rect) const;
    MKMapRect mapRectForRect(CGRect rect) const;

    virtual bool canDrawMapRect_zoomScale(MKMapRect, double) { return true; }
    virtual void drawMapRect_zoomScale_inContext(MKMapRect mapRect, double zoomScale, CGContextRef context);
    void setNeedsDisplayInMapRect(MKMapRect rect);

    void drawRect(CGRect rect) override;

    // The map places the view: the rectangle it covers and the scale it is drawn at.
    void placeForMap(MKMapRect covered, double zoomScale, CGRect frame);
    double zoomScale() const { return _zoomScale; }

private:
    Ref<NSObject> _overlay;
    MKMapRect _covered = MKMapRectNull;
    double _zoomScale = 0;
};

class MKCircleView : public MKOverlayView {
    VORN_DECLARE_CLASS(MKCircleView)
public:
    MKCircleView() = default;
    explicit MKCircleView(NSObject* circle) : MKOverlayView(circle) {}

    UIColor* fillColor() const { return _fillColor.get(); }
    void setFillColor(UIColor* color) { _fillColor = color; setNeedsDisplay(); }
    UIColor* strokeColor() const { return _strokeColor.get(); }
    void setStrokeColor(UIColor* color) { _strokeColor = color; setNeedsDisplay(); }
    CGFloat lineWidth() const { return _lineWidth; }
    void setLineWidth(CGFloat width) { _lineWidth = width; setNeedsDisplay(); }

    void drawMapRect_zoomScale_inContext(MKMapRect mapRect, double zoomScale, CGContextRef context) override;

private:
    Ref<UIColor> _fillColor;
    Ref<UIColor> _strokeColor;
    CGFloat _lineWidth = 0;
};
