#pragma once
// A map of the world on the Web-Mercator plane (MKGeometry.h), drawn offline as a neutral land
// colour with a graticule of meridians and parallels made of plain views (MapGraticule.h). The view shows a map rectangle of its own
// aspect: a region asked for is widened or heightened to fit the view around the same centre,
// never taller than the world. A finger pans it (the pan recognizer); regions change with will
// and did change reports around them, and an animated change slides over AnimationDuration on
// the display's frame clock.
//
// Annotations are marked by views that the map asks its delegate for when they come into sight
// (with a margin) and queues for reuse by identifier when they leave it; a selected annotation
// keeps its view. Selecting shows the view's callout (title, subtitle, accessory views); a tap
// on an accessory control is reported to the delegate; a tap elsewhere on the map deselects.
// Overlays are drawn by the views the delegate gives for them, under the annotations.
// While it shows the user's location, a location manager of its own feeds MKUserLocation.
//
// The delegate is not held. Main thread only.
#include <deque>
#include <unordered_map>
#include <vector>

#include "platform/CoreLocation/CLLocationManager.h"
#include "platform/MapKit/MKMapViewDelegate.h"
#include "platform/MapKit/MapGraticule.h"
#include "platform/QuartzCore/CADisplayLink.h"
#include "platform/UIKit/UIGestureRecognizer.h"

class UIPanGestureRecognizer;
class UITapGestureRecognizer;
class MKCalloutView;

// The platform's numbers.
enum MKMapType : NSUInteger { MKMapTypeStandard = 0, MKMapTypeSatellite = 1, MKMapTypeHybrid = 2 };

class MKMapView : public UIView, private CLLocationManagerDelegate, private UIGestureRecognizerDelegate {
    VORN_DECLARE_CLASS(MKMapView)
public:
    static constexpr NSTimeInterval AnimationDuration = 0.3;
    // Points beyond the edges within which annotations keep or get their views.
    static constexpr CGFloat AnnotationMargin = 40;

    MKMapView() : MKMapView(CGRectZero) {}
    explicit MKMapView(CGRect frame);
    ~MKMapView() override;

    MKMapViewDelegate* delegate() const { return _delegate; }
    void setDelegate(MKMapViewDelegate* delegate) { _delegate = delegate; }
    MKMapType mapType() const { return _mapType; }
    void setMapType(MKMapType type) { _mapType = type; }
    bool isScrollEnabled() const { return _scrollEnabled; }
    void setScrollEnabled(bool enabled) { _scrollEnabled = enabled; }
    bool isZoomEnabled() const { return _zoomEnabled; }
    void setZoomEnabled(bool enabled) { _zoomEnabled = enabled; }

    // The region shown, and the one asked for fitted to the view.
    MKCoordinateRegion region() const { return MKCoordinateRegionForMapRect(_visible); }
    void setRegion(MKCoordinateRegion region) { setRegion_animated(region, false); }
    void setRegion_animated(MKCoordinateRegion region, bool animated);
    MKCoordinateRegion regionThatFits(MKCoordinateRegion region) const;
    CLLocationCoordinate2D centerCoordinate() const;
    void setCenterCoordinate(CLLocationCoordinate2D center) { setCenterCoordinate_animated(center, false); }
    void setCenterCoordinate_animated(CLLocationCoordinate2D center, bool animated);
    MKMapRect visibleMapRect() const { return _visible; }
    void setVisibleMapRect_animated(MKMapRect rect, bool animated);
    void setVisibleMapRect(MKMapRect rect) { setVisibleMapRect_animated(rect, false); }
    // A map rectangle of the view's aspect that holds the one given, around its centre.
    MKMapRect mapRectThatFits(MKMapRect rect) const;

    // Points of a view (null: the window) and coordinates; a coordinate takes the copy of the
    // repeated plane nearest the view's centre, so a region over the 180th meridian is whole.
    CGPoint convertCoordinate_toPointToView(CLLocationCoordinate2D coordinate, UIView* view) const;
    CLLocationCoordinate2D convertPoint_toCoordinateFromView(CGPoint point, UIView* view) const;
    // In the map's own points.
    CGPoint pointForMapPoint(MKMapPoint point) const;
    MKMapPoint mapPointForPoint(CGPoint point) const;

    // The user's location.
    bool showsUserLocation() const { return _showsUserLocation; }
    void setShowsUserLocation(bool shows);
    MKUserLocation* userLocation() const { return _userLocation.get(); }
    bool isUserLocationVisible() const;

    // Annotations, in the order they were added (the user's location among them while shown).
    Ref<NSArray> annotations() const;
    void addAnnotation(NSObject* annotation);
    void addAnnotations(NSArray* annotations);
    void removeAnnotation(NSObject* annotation);
    void removeAnnotations(NSArray* annotations);
    // The annotation's view while it has one (in sight, or selected).
    MKAnnotationView* viewForAnnotation(NSObject* annotation) const;
    Ref<MKAnnotationView> dequeueReusableAnnotationViewWithIdentifier(NSString* identifier);
    Ref<NSArray> selectedAnnotations() const;
    void selectAnnotation_animated(NSObject* annotation, bool animated);
    void deselectAnnotation_animated(NSObject* annotation, bool animated);

    // Overlays, drawn in the order added.
    Ref<NSArray> overlays() const;
    void addOverlay(NSObject* overlay);
    void removeOverlay(NSObject* overlay);
    MKOverlayView* viewForOverlay(NSObject* overlay) const;

    void layoutSubviews() override;
    void setFrame(CGRect frame) override;
    void setBounds(CGRect bounds) override;

    // The recognizers' and the callout's actions.
    void handlePan(UIGestureRecognizer* recognizer);
    void handleTap(UIGestureRecognizer* recognizer);
    void calloutAccessoryTapped(NSObject* control);

    // From the annotation views being dragged.
    void annotationViewDidChangeDragState(MKAnnotationView* view, MKAnnotationViewDragState state,
                                          MKAnnotationViewDragState old);
    void annotationViewWasDropped(MKAnnotationView* view);

    // The callout shown, for tests and pictures; null when none.
    UIView* calloutView() const;
    UIPanGestureRecognizer* panGestureRecognizer() const { return _pan.get(); }

private:
    struct Marked {
        Ref<NSObject> annotation;
        // The same object as an annotation, found once.
        MKAnnotation* adopted;
        Ref<MKAnnotationView> view;
    };
    struct Laid {
        Ref<NSObject> overlay;
        Ref<MKOverlayView> view;
    };

    // Moves the map without reports (the caller reports).
    void showMapRect(MKMapRect rect);
    MKMapRect clampedToWorld(MKMapRect rect) const;
    // The map point nearest the view's centre that stands for the coordinate.
    MKMapPoint nearestMapPoint(CLLocationCoordinate2D coordinate) const;
    double pointsPerMapPoint() const;
    // The visible map rectangle grown by the margin in which views are kept ready.
    MKMapRect visibleRectWithMargin(double pointsPerMapPoint) const;
    void placeAnnotationViews();
    void placeOverlayViews();
    void placeCallout();
    Ref<MKAnnotationView> makeViewForAnnotation(NSObject* annotation);
    void retireView(Marked& marked);
    Marked* markedFor(NSObject* annotation);
    const Marked* markedFor(NSObject* annotation) const;
    void showCallout(MKAnnotationView* view);
    void hideCallout();
    void stepAnimation(NSTimeInterval now);
    void stopAnimation();

    // CLLocationManagerDelegate
    void locationManager_didUpdateLocations(CLLocationManager*, NSArray* locations) override;
    void locationManager_didFailWithError(CLLocationManager*, NSError* error) override;
    // UIGestureRecognizerDelegate
    bool gestureRecognizer_shouldReceiveTouch(UIGestureRecognizer* recognizer, UITouch* touch) override;
    bool gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) override;

    MKMapViewDelegate* _delegate = nullptr;
    MKMapType _mapType = MKMapTypeStandard;
    bool _scrollEnabled = true;
    bool _zoomEnabled = true;
    MKMapRect _visible = MKMapRectWorld;

    std::vector<Marked> _annotations;
    // Views retired from sight, oldest first: a refresh that removes the annotations and adds
    // them again in the same order gives each view back to the same place.
    std::unordered_map<std::string, std::deque<Ref<MKAnnotationView>>> _reusable;
    Ref<NSObject> _selected;
    Ref<MKCalloutView> _callout;
    std::vector<Laid> _overlays;
    Ref<UIView> _landLayer = make<UIView>();
    vorn_mapkit::MapGraticule _graticule{_landLayer.get()};
    Ref<UIView> _overlayLayer = make<UIView>();
    Ref<UIView> _annotationLayer = make<UIView>();

    bool _showsUserLocation = false;
    Ref<MKUserLocation> _userLocation = make<MKUserLocation>();
    Ref<CLLocationManager> _locationManager;

    Ref<UIPanGestureRecognizer> _pan;
    Ref<UITapGestureRecognizer> _tap;
    bool _panning = false;

    Ref<CADisplayLink> _link;
    MKMapRect _animationFrom = MKMapRectNull;
    MKMapRect _animationTo = MKMapRectNull;
    NSTimeInterval _animationStart = -1;
};
