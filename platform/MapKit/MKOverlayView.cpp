/*
 * Converts between map points and a view's own points, and draws overlays through that mapping.
 * placeForMap stores the covered rectangle and scale that the conversions read, so it has to run
 * before they give useful results; until then the scale is zero and drawRect draws nothing.
 * drawRect turns its rectangle into map terms and hands it to the drawing hook, which is empty
 * here and filled in by the circle view.
 */
#include "platform/MapKit/MKOverlayView.h"

#include <cmath>

#include "platform/CoreGraphics/CGContext.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(MKOverlayView, UIView)
VORN_DEFINE_CLASS(MKCircleView, MKOverlayView)

MKOverlayView::MKOverlayView(NSObject* overlay) : UIView(CGRectZero), _overlay(overlay) {
    setBackgroundColor(nullptr);
    setOpaque(false);
    setUserInteractionEnabled(false);
}

void MKOverlayView::placeForMap(MKMapRect covered, double zoomScale, CGRect frame) {
    // Only a new scale or covered width asks for a redraw; a frame that merely moves does not.
    const bool changed = zoomScale != _zoomScale || covered.size.width != _covered.size.width;
    _covered = covered;
    _zoomScale = zoomScale;
    setFrame(frame);
    if (changed)
        setNeedsDisplay();
}

CGPoint MKOverlayView::pointForMapPoint(MKMapPoint p) const {
    return CGPointMake((p.x - _covered.origin.x) * _zoomScale, (p.y - _covered.origin.y) * _zoomScale);
}

MKMapPoint MKOverlayView::mapPointForPoint(CGPoint p) const {
    // With no scale there is nothing to divide by, so the covered origin is the answer. At scale
    // 0.5, a view x of 10 lies 20 map points right of that origin.
    return _zoomScale > 0 ? MKMapPointMake(_covered.origin.x + p.x / _zoomScale, _covered.origin.y + p.y / _zoomScale)
                          : _covered.origin;
}

CGRect MKOverlayView::rectForMapRect(MKMapRect r) const {
    const CGPoint origin = pointForMapPoint(r.origin);
    return CGRectMake(origin.x, origin.y, r.size.width * _zoomScale, r.size.height * _zoomScale);
}

MKMapRect MKOverlayView::mapRectForRect(CGRect r) const {
    const MKMapPoint origin = mapPointForPoint(r.origin);
    return _zoomScale > 0 ? MKMapRectMake(origin.x, origin.y, r.size.width / _zoomScale, r.size.height / _zoomScale)
                          : MKMapRectNull;
}

void MKOverlayView::setNeedsDisplayInMapRect(MKMapRect rect) { setNeedsDisplayInRect(rectForMapRect(rect)); }

void MKOverlayView::drawMapRect_zoomScale_inContext(MKMapRect, double, CGContextRef) {}

void MKOverlayView::drawRect(CGRect rect) {
    if (_zoomScale <= 0)
        return;
    const MKMapRect mapRect = mapRectForRect(rect);
    if (canDrawMapRect_zoomScale(mapRect, _zoomScale))
        drawMapRect_zoomScale_inContext(mapRect, _zoomScale, UIGraphicsGetCurrentContext());
}

void MKCircleView::drawMapRect_zoomScale_inContext(MKMapRect, double, CGContextRef context) {
    auto* circle = cast<MKCircle>(overlay());
    if (!circle)
        return;
    const CGRect box = rectForMapRect(circle->boundingMapRect());
    const CGFloat inset = _lineWidth / 2;
    const CGRect ring = CGRectInset(box, inset, inset);
    if (_fillColor) {
        CGContextSetFillColorWithColor(context, _fillColor->CGColor());
        CGContextFillEllipseInRect(context, ring);
    }
    if (_strokeColor && _lineWidth > 0) {
        CGContextSetStrokeColorWithColor(context, _strokeColor->CGColor());
        CGContextSetLineWidth(context, _lineWidth);
        CGContextStrokeEllipseInRect(context, ring);
    }
}
