/*
 * Shows a map with a red pin for the regions the app's location manager monitors, and feeds the
 * map's user position into the region monitoring coordinator. Each position update drives the
 * work: it refreshes the pins, passes the new and the previous fix on, then stores the new one.
 * The map also zooms to the user when the user's marker is added.
 */
#include "app/Nearby/DebugLocationReminders.h"

#include "app/Nearby/NearbyAppDelegate.h"
#include "app/Nearby/NearbyRegionMonitoringCoordinator.h"
#include "app/Nearby/RegionPinAnnotation.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/MapKit/MKPinAnnotationView.h"

VORN_DEFINE_CLASS(DebugLocationReminders, VornViewController)
VORN_REGISTER_RESTORABLE_SCREEN(DebugLocationReminders)

namespace {

// Null when there is no app delegate, so callers check the result. It is looked up at each use and
// not stored.
NearbyRegionMonitoringCoordinator* coordinator() {
    NearbyAppDelegate* delegate = NearbyAppDelegate::current();
    return delegate ? delegate->regionMonitorCoordinator() : nullptr;
}

}  // namespace

// The map can outlive this controller if something else still holds it, so its pointer back is
// cleared. There is no map if loadView never ran.
DebugLocationReminders::~DebugLocationReminders() {
    if (_mapView)
        _mapView->setDelegate(nullptr);
}

void DebugLocationReminders::loadView() {
    const CGRect frame = contentRect();
    auto root = make<UIView>(frame);
    // The origin is zero because the map is placed in the root view's coordinates, while the root
    // keeps the origin of the content rectangle.
    _mapView = make<MKMapView>(CGRectMake(0, 0, frame.size.width, frame.size.height));
    _mapView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _mapView->setDelegate(this);
    // This makes the map report positions, which is what triggers the pin updates. The delegate is
    // already set, so it is there for the first report.
    _mapView->setShowsUserLocation(true);
    root->addSubview(_mapView.get());
    setView(root.get());
}

void DebugLocationReminders::_updateAnnotationsIfNeeded() {
    NearbyRegionMonitoringCoordinator* watcher = coordinator();
    CLLocationManager* manager = watcher ? watcher->locationManager() : nullptr;
    // Returns before the count is stored, so a later position update tries again.
    if (!manager || !_mapView)
        return;
    Ref<NSSet> regions = manager->monitoredRegions();
    if (regions->count() == _regionCount)
        return;
    _regionCount = regions->count();
    Ref<NSMutableArray> pins = NSMutableArray::array();
    Ref<NSArray> annotations = _mapView->annotations();
    // The map's annotations also include the user's own marker, so pins are picked out by type and
    // the marker stays.
    for (const id& annotation : *annotations)
        if (cast<RegionPinAnnotation>(annotation.get()))
            pins->addObject(annotation.get());
    if (pins->count() == regions->count())
        return;
    // Pins are replaced as a set and not matched to regions: with two pins and three regions, two
    // are removed and three are added.
    _mapView->removeAnnotations(pins.get());
    Ref<NSMutableArray> added = NSMutableArray::array();
    for (const id& region : *regions)
        added->addObject(make<RegionPinAnnotation>(cast<CLRegion>(region.get())).get());
    _mapView->addAnnotations(added.get());
}

void DebugLocationReminders::mapView_didUpdateUserLocation(MKMapView*, MKUserLocation* userLocation) {
    _updateAnnotationsIfNeeded();
    Ref<CLLocation> fix = userLocation ? userLocation->location() : nullptr;
    // The stored fix is passed as the old location, so it must be overwritten only after this
    // call.
    if (NearbyRegionMonitoringCoordinator* watcher = coordinator())
        watcher->locationManager_didUpdateToLocation_fromLocation(nullptr, fix.get(), _location.get());
    _location = fix;
}

Ref<MKAnnotationView> DebugLocationReminders::mapView_viewForAnnotation(MKMapView* mapView, NSObject* annotation) {
    // Null tells MapKit to use its own view, which keeps the standard marker for the user's
    // position.
    if (!cast<RegionPinAnnotation>(annotation))
        return nullptr;
    Ref<MKPinAnnotationView> pin =
        cast<MKPinAnnotationView>(mapView->dequeueReusableAnnotationViewWithIdentifier(RegionAnnotationViewIdentifier));
    if (!pin)
        pin = make<MKPinAnnotationView>(annotation, RegionAnnotationViewIdentifier);
    // A reused pin still carries its former annotation, so this is set for new and reused pins
    // alike.
    pin->setAnnotation(annotation);
    pin->setPinColor(MKPinAnnotationColorRed);
    pin->setAnimatesDrop(false);
    return Ref<MKAnnotationView>(pin.get());
}

void DebugLocationReminders::mapView_didAddAnnotationViews(MKMapView* mapView, NSArray* views) {
    for (const id& object : *views) {
        auto* view = cast<MKAnnotationView>(object.get());
        // Pins arrive through this callback too; only the user's marker may move the map.
        if (!view || !cast<MKUserLocation>(view->annotation()))
            continue;
        // The side is in metres, and regionThatFits then adjusts the square to the shape of the
        // map view.
        const MKCoordinateRegion around =
            MKCoordinateRegionMakeWithDistance(mapView->userLocation()->coordinate(), UserRegionSide, UserRegionSide);
        mapView->setRegion_animated(mapView->regionThatFits(around), true);
        return;
    }
}
