#pragma once
// The alert distance of a place on a map: the place at the centre with its alert circle, and a
// slider from 200 m to 10 km below. The map follows the slider, zooming out when the circle
// grows past two thirds of the view and in when it shrinks below a quarter of it, and never
// showing less than 1500 m across. The radius is reported once, as the screen goes.
#include "app/Classes/VornViewController.h"
#include "app/Nearby/LocationNotificationRadiusEditorDelegate.h"
#include "app/Nearby/RadiusEditorOverlayView.h"
#include "app/Nearby/RadiusSlider.h"
#include "platform/MapKit/MKMapViewDelegate.h"

class ContextLocationNotificationRadiusController : public VornViewController, public MKMapViewDelegate {
    VORN_DECLARE_CLASS(ContextLocationNotificationRadiusController)
public:
    static constexpr CGFloat PopoverWidth = 320;
    static constexpr CGFloat PopoverHeight = 436;
    // The least extent, in metres, the map shows across.
    static constexpr CLLocationDistance MinimumMapSide = 1500;
    static constexpr CGFloat BubbleMargin = 18;
    static constexpr CGFloat BubbleHeight = 43;

    // An annotation (the place) is needed: there is no editor without one.
    ContextLocationNotificationRadiusController(NSObject* annotation, LocationNotificationRadiusEditorDelegate* editor,
                                                float radius);
    ~ContextLocationNotificationRadiusController() override;

    NSObject* annotation() const { return _annotation.get(); }
    float radius() const { return _radius; }
    NSInteger locationNotificationTrigger() const { return _trigger; }
    void setLocationNotificationTrigger(NSInteger trigger);
    MKMapView* mapView() const { return _mapView.get(); }
    RadiusEditorOverlayView* radiusOverlayView() const { return _radiusOverlayView.get(); }
    RadiusSlider* slider() const { return _slider.get(); }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void changeNotificationRadius(NSObject* sender);
    void mapView_regionDidChangeAnimated(MKMapView* map, bool animated) override;

    // A region the map can show; the whole world for one it cannot.
    void safelySetMapRegion_animated(MKCoordinateRegion region, bool animated);
    static bool isShowableRegion(MKCoordinateRegion region);

private:
    void sizeMapRegionToFitCurrentParameters();
    void sizeMapRegionToFitCurrentParametersDuringSliderTracking();
    CLLocationCoordinate2D center() const;

    LocationNotificationRadiusEditorDelegate* _contextLocationController;
    Ref<NSObject> _annotation;
    float _radius;
    float _lastLiveResizeRadius = -1;
    NSInteger _trigger = 0;
    Ref<MKMapView> _mapView;
    Ref<RadiusEditorOverlayView> _radiusOverlayView;
    Ref<RadiusSlider> _slider;
};
