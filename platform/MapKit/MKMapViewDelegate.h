#pragma once
// What a map tells its delegate. Every operation is optional; the defaults do what not answering
// would: no view for an annotation or overlay means the map's own (a red pin, the blue dot of
// the user's location, no view for an overlay).
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSError.h"
#include "platform/MapKit/MKAnnotationView.h"
#include "platform/MapKit/MKOverlayView.h"

class MKMapView;
class UIControl;

class MKMapViewDelegate {
public:
    virtual ~MKMapViewDelegate() = default;
    virtual void mapView_regionWillChangeAnimated(MKMapView*, bool) {}
    virtual void mapView_regionDidChangeAnimated(MKMapView*, bool) {}
    virtual Ref<MKAnnotationView> mapView_viewForAnnotation(MKMapView*, NSObject*) { return nullptr; }
    virtual void mapView_didAddAnnotationViews(MKMapView*, NSArray*) {}
    virtual void mapView_didSelectAnnotationView(MKMapView*, MKAnnotationView*) {}
    virtual void mapView_didDeselectAnnotationView(MKMapView*, MKAnnotationView*) {}
    virtual void mapView_annotationView_calloutAccessoryControlTapped(MKMapView*, MKAnnotationView*, UIControl*) {}
    virtual void mapView_annotationView_didChangeDragState_fromOldState(MKMapView*, MKAnnotationView*,
                                                                        MKAnnotationViewDragState,
                                                                        MKAnnotationViewDragState) {}
    virtual void mapView_didUpdateUserLocation(MKMapView*, MKUserLocation*) {}
    virtual void mapView_didFailToLocateUserWithError(MKMapView*, NSError*) {}
    virtual Ref<MKOverlayView> mapView_viewForOverlay(MKMapView*, NSObject*) { return nullptr; }
    virtual void mapViewDidFailLoadingMap_withError(MKMapView*, NSError*) {}
};
