#pragma once
// A debug screen (shown from the home sidebar when "EnableSignificantLocationDebugScreen" is on):
// a map of the regions region monitoring has the system watch, one red pin per region, following
// the user's location. The map's location updates are handed to the region-monitoring
// coordinator as well, so walking about with the screen open drives its significant-change
// checks.
#include "app/Classes/VornViewController.h"
#include "platform/MapKit/MKMapView.h"

// The reuse identifier of the pins' views.
inline constexpr NSString* RegionAnnotationViewIdentifier = NS("RegionAnnotationView");

class DebugLocationReminders : public VornViewController, public MKMapViewDelegate {
    VORN_DECLARE_CLASS(DebugLocationReminders)
public:
    // The side of the square the map shows around the user when it first finds them.
    static constexpr CLLocationDistance UserRegionSide = 5000;

    DebugLocationReminders() = default;
    ~DebugLocationReminders() override;

    void loadView() override;

    MKMapView* mapView() const { return _mapView.get(); }
    void setMapView(MKMapView* mapView) { _mapView = mapView; }
    // The last user location the map reported.
    CLLocation* location() const { return _location.get(); }
    void setLocation(CLLocation* location) { _location = location; }
    // How many regions were watched when the pins were last drawn.
    NSUInteger regionCount() const { return _regionCount; }
    void setRegionCount(NSUInteger count) { _regionCount = count; }

    // Redraws the pins when the number of watched regions changed since they were drawn.
    void _updateAnnotationsIfNeeded();

    void mapView_didUpdateUserLocation(MKMapView* mapView, MKUserLocation* userLocation) override;
    Ref<MKAnnotationView> mapView_viewForAnnotation(MKMapView* mapView, NSObject* annotation) override;
    void mapView_didAddAnnotationViews(MKMapView* mapView, NSArray* views) override;

private:
    Ref<MKMapView> _mapView;
    Ref<CLLocation> _location;
    NSUInteger _regionCount = 0;
};
