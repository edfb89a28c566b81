/*
 * Draws the alert circle of a place at the size a map gives it on screen. The setters defined here
 * store a value and ask for a redraw; drawRect() then has circleRect() turn centre and radius into
 * a square, and the static drawing method paints the figure in it. That method uses no state of
 * the view, so it also serves callers with a context and rectangle of their own. Without a map the
 * square is empty.
 */
#include "app/Nearby/RadiusEditorOverlayView.h"

#include <cmath>
#include <numbers>

#include "model/TQMContext+LocationAwareness.h"
#include "platform/CoreGraphics/CGGradient.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(RadiusEditorOverlayView, UIView)

namespace {

constexpr int ChevronCount = 24;
constexpr CGFloat ChevronWidthRatio = 0.075;   // of the circle's diameter
constexpr CGFloat ChevronHeightRatio = 0.85;   // of its width
constexpr CGFloat ChevronDistanceRatio = 1.2;  // of the radius
constexpr CGFloat GradientRadiusRatio = 1.4;   // of the radius

Ref<CGGradient> makeGradient(NSInteger trigger) {
    Ref<UIColor> color = RadiusEditorOverlayView::colorForLocationNotificationTrigger(trigger);
    Ref<NSArray> colors = NSArray::arrayWithObjects(
        {id(color->CGColor()), id(color->CGColor()), id(color->colorWithAlphaComponent(0)->CGColor())});
    // Even colour up to 0.6, then a fade to the same colour at zero alpha, so only the opacity
    // changes. As the gradient reaches 1.4 radii, the fade starts at 0.84 of the radius, and the
    // circle's edge, at 1 / 1.4 = 0.71, still has about 0.71 of the full alpha.
    static constexpr CGFloat locations[] = {0, 0.6, 1};
    Ref<CGColorSpace> space = CGColorSpaceCreateDeviceRGB();
    return CGGradientCreateWithColors(space.get(), colors.get(), locations);
}

}  // namespace

RadiusEditorOverlayView::RadiusEditorOverlayView(CGRect frame) : UIView(frame) {
    setOpaque(false);
    setBackgroundColor(UIColor::clearColor().get());
    // A change of size draws the figure again instead of stretching the old picture.
    setContentMode(UIViewContentModeRedraw);
    // Touches pass through to the map below.
    setUserInteractionEnabled(false);
}

Ref<UIColor> RadiusEditorOverlayView::colorForLocationNotificationTrigger(NSInteger trigger) {
    switch (trigger) {
    case TQMContextLocationNotificationTriggerArriving:
        return UIColor::colorWithHue_saturation_brightness_alpha(0, 0.75, 0.95, 0.35);
    case TQMContextLocationNotificationTriggerLeaving:
        return UIColor::colorWithHue_saturation_brightness_alpha(0.3278, 0.6, 0.8, 0.35);
    default: return UIColor::clearColor();
    }
}

CGGradientRef RadiusEditorOverlayView::gradientForLocationTrigger(NSInteger trigger) {
    // Both are made on the first call, whichever trigger is asked for. Callers borrow the pointer
    // and must not release it.
    static CGGradient* const arriving = immortal(makeGradient(TQMContextLocationNotificationTriggerArriving));
    static CGGradient* const leaving = immortal(makeGradient(TQMContextLocationNotificationTriggerLeaving));
    if (trigger == TQMContextLocationNotificationTriggerArriving)
        return arriving;
    if (trigger == TQMContextLocationNotificationTriggerLeaving)
        return leaving;
    return nullptr;
}

void RadiusEditorOverlayView::drawRadiusOverlayInContext_inRect_forNotificationTrigger(CGContextRef context, CGRect rect,
                                                                                       NSInteger trigger) {
    CGGradientRef gradient = gradientForLocationTrigger(trigger);
    // Leaves before the graphics state is saved, so there is nothing to restore.
    if (!gradient || !context)
        return;
    // The width alone sets the scale; the height only helps to find the centre.
    const CGFloat width = rect.size.width;
    const CGPoint center = CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect));
    Ref<UIColor> color = colorForLocationNotificationTrigger(trigger);

    CGContextSaveGState(context);
    CGContextTranslateCTM(context, center.x, center.y);
    const CGFloat chevron = ChevronWidthRatio * width;
    const CGFloat height = ChevronHeightRatio * chevron;
    // The box's edge nearer the centre; distances grow away from the centre, upwards.
    const CGFloat nearEdge = ChevronDistanceRatio * width / 2 - chevron / 2;
    // The tip is on the near edge to point inwards, on the far edge to point outwards; the arms
    // end halfway between. For a width of 200 the chevron is 15 wide and 12.75 high, the near edge
    // is at 120 - 7.5 = 112.5, and the tip is at 112.5 or 125.25.
    const CGFloat apex = trigger == TQMContextLocationNotificationTriggerArriving ? nearEdge : nearEdge + height;
    CGContextSetStrokeColorWithColor(context, color->CGColor());
    CGContextSetLineWidth(context, chevron / 2.5);
    for (int index = 0; index < ChevronCount; ++index) {
        // The turns add up, 15 degrees each, so the same three points serve for all 24 chevrons.
        CGContextRotateCTM(context, 2 * std::numbers::pi / ChevronCount);
        CGContextMoveToPoint(context, -chevron / 2, -(nearEdge + height / 2));
        CGContextAddLineToPoint(context, 0, -apex);
        CGContextAddLineToPoint(context, chevron / 2, -(nearEdge + height / 2));
        CGContextStrokePath(context);
    }
    // Undoes the shift and the turns, because the gradient below uses the caller's coordinates.
    CGContextRestoreGState(context);

    const CGPoint aligned = CGPointMake(std::round(center.x), std::round(center.y));
    // With no options set, nothing is painted beyond the outer circle.
    CGContextDrawRadialGradient(context, gradient, aligned, 0, aligned, GradientRadiusRatio * width / 2, 0);
}

void RadiusEditorOverlayView::setLocationNotificationTrigger(NSInteger trigger) {
    _trigger = trigger;
    setNeedsDisplay();
}

void RadiusEditorOverlayView::setCenterCoordinate(CLLocationCoordinate2D center) {
    _centerCoordinate = center;
    setNeedsDisplay();
}

void RadiusEditorOverlayView::setNotificationRadius(float metres) {
    _notificationRadius = metres;
    setNeedsDisplay();
}

void RadiusEditorOverlayView::setDrawsAnnotationPoint(bool draws) {
    _drawsAnnotationPoint = draws;
    setNeedsDisplay();
}

CGRect RadiusEditorOverlayView::circleRect() const {
    if (!_mapView)
        return CGRectZero;
    // The distances are whole sides, hence twice the radius.
    const MKCoordinateRegion region =
        MKCoordinateRegionMakeWithDistance(_centerCoordinate, 2.0 * _notificationRadius, 2.0 * _notificationRadius);
    auto* self = const_cast<RadiusEditorOverlayView*>(this);
    // Latitude grows upwards and y downwards, so the top left corner adds half the latitude span
    // and takes off half the longitude span.
    const CGPoint northWest = _mapView->convertCoordinate_toPointToView(
        CLLocationCoordinate2DMake(region.center.latitude + region.span.latitudeDelta / 2,
                                   region.center.longitude - region.span.longitudeDelta / 2),
        self);
    const CGPoint southEast = _mapView->convertCoordinate_toPointToView(
        CLLocationCoordinate2DMake(region.center.latitude - region.span.latitudeDelta / 2,
                                   region.center.longitude + region.span.longitudeDelta / 2),
        self);
    return CGRectMake(northWest.x, northWest.y, southEast.x - northWest.x, southEast.y - northWest.y);
}

void RadiusEditorOverlayView::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    drawRadiusOverlayInContext_inRect_forNotificationTrigger(context, circleRect(), _trigger);
    if (!_drawsAnnotationPoint)
        return;
    Ref<UIImage> point = UIImage::imageNamed(NS("LocationDot-PointOfInterest.png"));
    if (!point)
        return;
    const CGRect bounds = this->bounds();
    // The dot goes to the middle of the view, not of the circle; the two agree while the map is
    // centred on the coordinate.
    point->drawAtPoint(CGPointMake(std::round(CGRectGetMidX(bounds) - point->size().width / 2),
                                   std::round(CGRectGetMidY(bounds) - point->size().height / 2)));
}
