/*
 * Lets the user set an alert radius with a slider while a map and an overlay show the result. A
 * slider move is turned into metres, passed to the overlay and then used to decide whether the map
 * must zoom. The region changes made here go through safelySetMapRegion_animated, which swaps an
 * unusable region for the world. The chosen radius stays in this object until the view is about to
 * disappear, when the editor is told.
 */
#include "app/Nearby/ContextLocationNotificationRadiusController.h"

#include <cmath>

#include "app/Classes/Editors/EditorStrings.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UIImageView.h"

VORN_DEFINE_CLASS(ContextLocationNotificationRadiusController, VornViewController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool radiusControllerOperationsRegistered =
    registerMethod<&ContextLocationNotificationRadiusController::changeNotificationRadius>(
        ContextLocationNotificationRadiusController::classObject(), "_changeNotificationRadius:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// The map zooms out while the circle grows past this share of its extent...
constexpr double GrowingFillLimit = 1.5;
// ...and in while the circle shrinks below this share.
constexpr double ShrinkingFillLimit = 0.25;
// The side of the region shown around the circle while the slider moves, in radii.
constexpr double TrackingSideInRadii = 3;
// The side of the region first shown, in radii.
constexpr double FittingSideInRadii = 5;

// The side is in metres and is used for both directions; the result is in degrees, so its
// longitude span depends on the latitude of the centre.
MKCoordinateRegion squareAround(CLLocationCoordinate2D center, double side) {
    return MKCoordinateRegionMakeWithDistance(center, side, side);
}

}  // namespace

// The slider is made here rather than in loadView, so it exists before the view does; its range,
// value and action are set in loadView. The editor is held as a plain pointer and is not kept
// alive by this object, while the annotation is.
ContextLocationNotificationRadiusController::ContextLocationNotificationRadiusController(
    NSObject* annotation, LocationNotificationRadiusEditorDelegate* editor, float radius)
    : _contextLocationController(editor), _annotation(annotation), _radius(radius) {
    setTitle(EditorLocalizedString(NS("Distance")).get());
    setContentSizeForViewInPopover(CGSizeMake(PopoverWidth, PopoverHeight));
    _slider = make<RadiusSlider>(CGRectZero);
}

// The map and the slider are reference counted and may outlive this object, so their pointers back
// to it are removed first. The map exists only once loadView has run.
ContextLocationNotificationRadiusController::~ContextLocationNotificationRadiusController() {
    if (_mapView)
        _mapView->setDelegate(nullptr);
    if (_slider)
        _slider->removeTarget_action_forControlEvents(this, "_changeNotificationRadius:", UIControlEventValueChanged);
}

// Without a usable annotation this gives latitude 0, longitude 0, which is a valid coordinate;
// sizeMapRegionToFitCurrentParameters therefore tests the annotation itself and not this result.
CLLocationCoordinate2D ContextLocationNotificationRadiusController::center() const {
    MKAnnotation* place = MKAnnotationOf(_annotation.get());
    return place ? place->coordinate() : CLLocationCoordinate2D{};
}

// The value is stored as well as forwarded because the overlay does not exist before loadView,
// which hands the stored value over.
void ContextLocationNotificationRadiusController::setLocationNotificationTrigger(NSInteger trigger) {
    _trigger = trigger;
    if (_radiusOverlayView)
        _radiusOverlayView->setLocationNotificationTrigger(trigger);
}

void ContextLocationNotificationRadiusController::loadView() {
    const CGSize size = contentSizeForViewInPopover();
    const CGRect bounds = CGRectMake(0, 0, size.width, size.height);
    auto root = make<UIView>(bounds);
    _mapView = make<MKMapView>(bounds);
    _mapView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _mapView->setDelegate(this);
    _mapView->setShowsUserLocation(false);
    // With scrolling and zooming off, the user cannot move the place from the centre, and the zoom
    // is left to the slider logic.
    _mapView->setScrollEnabled(false);
    _mapView->setZoomEnabled(false);
    root->addSubview(_mapView.get());

    _radiusOverlayView = make<RadiusEditorOverlayView>(bounds);
    _radiusOverlayView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // The overlay sits above the map with the same bounds and resizing mask, so that the two keep
    // covering the same area.
    _radiusOverlayView->setMapView(_mapView.get());
    _radiusOverlayView->setLocationNotificationTrigger(_trigger);
    _radiusOverlayView->setCenterCoordinate(center());
    _radiusOverlayView->setNotificationRadius(_radius);
    root->addSubview(_radiusOverlayView.get());

    Ref<UIImage> bubbleImage = UIImage::imageNamed(NS("MetaInstructionBubble-Black.png"));
    // With the default size of 320 by 436 the bubble is 284 wide and 43 high, starting at x = 18,
    // y = 375.
    auto bubble = make<UIImageView>(CGRectMake(BubbleMargin, size.height - BubbleMargin - BubbleHeight,
                                               size.width - 2 * BubbleMargin, BubbleHeight));
    if (bubbleImage)
        bubble->setImage(bubbleImage->stretchableImageWithLeftCapWidth_topCapHeight(10, 0).get());
    // Image views ignore touches by default, and that would also block the slider placed inside
    // this one.
    bubble->setUserInteractionEnabled(true);
    bubble->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    root->addSubview(bubble.get());

    _slider->setFrame(bubble->bounds());
    _slider->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    _slider->setMinimumValueImage(UIImage::imageNamed(NS("RadiusSliderMinimumValueImage.png")).get());
    _slider->setMaximumValueImage(UIImage::imageNamed(NS("RadiusSliderMaximumValueImage.png")).get());
    // The range comes before the value because a slider clamps its value to the range in force.
    // Positions run from 0 to 1, and RadiusSlider converts them to and from metres.
    _slider->setMinimumValue(0);
    _slider->setMaximumValue(1);
    _slider->setContinuous(true);
    _slider->addTarget_action_forControlEvents(this, "_changeNotificationRadius:", UIControlEventValueChanged);
    _slider->setValue(RadiusSlider::sliderValueFromMeters(_radius));
    bubble->addSubview(_slider.get());

    setView(root.get());
    sizeMapRegionToFitCurrentParameters();
}

void ContextLocationNotificationRadiusController::viewWillAppear(bool animated) {
    VornViewController::viewWillAppear(animated);
    // Forgets the radius of an earlier drag. At -1 neither growing nor shrinking is detected, so
    // the next slider move has no stale value to compare with.
    _lastLiveResizeRadius = -1;
    // The map keeps the height it was fitted to while its view settles into the popover, which
    // would widen what it shows: fit it again at the size it appears at.
    sizeMapRegionToFitCurrentParameters();
}

// Reports the current radius each time the view goes, whether or not the slider was moved.
void ContextLocationNotificationRadiusController::viewWillDisappear(bool animated) {
    VornViewController::viewWillDisappear(animated);
    if (_contextLocationController)
        _contextLocationController->locationNotificationRadiusEditor_didChangeRadius(this, _radius);
}

void ContextLocationNotificationRadiusController::changeNotificationRadius(NSObject*) {
    _radius = RadiusSlider::metersFromSliderValue(_slider->value());
    if (_radiusOverlayView)
        _radiusOverlayView->setNotificationRadius(_radius);
    // The resize step compares the new radius with the previous one, so _lastLiveResizeRadius may
    // be updated only after it; the other way round the two would be equal and no direction would
    // be found.
    sizeMapRegionToFitCurrentParametersDuringSliderTracking();
    _lastLiveResizeRadius = _radius;
}

// A region change alters the scale beneath the overlay, so it is asked to draw again even when the
// radius is the same.
void ContextLocationNotificationRadiusController::mapView_regionDidChangeAnimated(MKMapView*, bool) {
    if (_radiusOverlayView)
        _radiusOverlayView->setNeedsDisplay();
}

void ContextLocationNotificationRadiusController::sizeMapRegionToFitCurrentParameters() {
    if (!MKAnnotationOf(_annotation.get())) {
        safelySetMapRegion_animated(MKCoordinateRegionForMapRect(MKMapRectWorld), false);
        return;
    }
    // Five radii across, but at least 1500 m: a radius of 200 m gives 1000 and is raised to 1500,
    // while 1000 m gives 5000. The minimum applies below 300 m.
    safelySetMapRegion_animated(squareAround(center(), std::max(FittingSideInRadii * _radius, MinimumMapSide)), false);
}

// Zooms in steps, leaving the map still while the circle has a reasonable size. Radii up to 750 m
// use the 1500 m minimum. Take one axis showing 5000 m: growing to 1600 m needs 1.5 * 3200 = 4800
// and changes nothing, but 1700 m needs 5100, so the map moves to 3 * 1700 = 5100. With 12000 m
// shown, shrinking to 1400 m makes the circle 2800, under a quarter of 12000, and the map moves to
// 4200. Either axis can trigger the change.
void ContextLocationNotificationRadiusController::sizeMapRegionToFitCurrentParametersDuringSliderTracking() {
    if (!_mapView)
        return;
    const double radius = _radius;
    const MKCoordinateRegion circle = squareAround(center(), 2 * radius);
    const bool growing = _lastLiveResizeRadius > 0 && _lastLiveResizeRadius < _radius;
    const bool shrinking = _lastLiveResizeRadius > 0 && _lastLiveResizeRadius > _radius;
    const MKCoordinateSpan shown = _mapView->region().span;
    if (2 * radius <= MinimumMapSide) {
        safelySetMapRegion_animated(squareAround(center(), MinimumMapSide), true);
    } else if (growing && (shown.latitudeDelta < GrowingFillLimit * circle.span.latitudeDelta ||
                           shown.longitudeDelta < GrowingFillLimit * circle.span.longitudeDelta)) {
        safelySetMapRegion_animated(squareAround(center(), TrackingSideInRadii * radius), true);
    } else if (shrinking && (circle.span.latitudeDelta < ShrinkingFillLimit * shown.latitudeDelta ||
                             circle.span.longitudeDelta < ShrinkingFillLimit * shown.longitudeDelta)) {
        safelySetMapRegion_animated(squareAround(center(), TrackingSideInRadii * radius), true);
    }
}

// Rejects invalid centres, infinite or NaN spans, negative spans and regions reaching past a pole.
// A centre at latitude 89.99 with a span of 0.05 would reach 90.015 and is refused. Longitude is
// limited only in width, so a region may cross the 180 degree meridian.
bool ContextLocationNotificationRadiusController::isShowableRegion(MKCoordinateRegion region) {
    const MKCoordinateSpan span = region.span;
    return CLLocationCoordinate2DIsValid(region.center) && std::isfinite(span.latitudeDelta) &&
           std::isfinite(span.longitudeDelta) && span.latitudeDelta >= 0 && span.longitudeDelta >= 0 &&
           region.center.latitude + span.latitudeDelta / 2 <= 90 && region.center.latitude - span.latitudeDelta / 2 >= -90 &&
           span.longitudeDelta <= 360;
}

void ContextLocationNotificationRadiusController::safelySetMapRegion_animated(MKCoordinateRegion region, bool animated) {
    if (!_mapView)
        return;
    _mapView->setRegion_animated(isShowableRegion(region) ? region : MKCoordinateRegionForMapRect(MKMapRectWorld),
                                 animated);
}
