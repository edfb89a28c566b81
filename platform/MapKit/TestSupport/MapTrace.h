/*
 * Turns the calls a map makes on its delegate into text lines, in the order they arrive, so that a
 * test can compare two whole runs as lists. The two callbacks that return views supply the map and
 * leave no line; each of the others appends one. Tests read the trace in place, or empty it with
 * take between steps.
 */
#pragma once
// For map tests: a delegate that writes what the map tells it as lines of a trace, naming
// annotations by their titles; it gives pins of its own (purple for titles starting with 'P',
// green for 'G', draggable when they start with 'D', falling into place for 'F') with a detail button in their callouts, and circle views.
#include <string>
#include <vector>

#include "platform/MapKit/MKMapView.h"
#include "platform/MapKit/MKPinAnnotationView.h"
#include "platform/UIKit/UIButton.h"

namespace vorn_test {

using MapTrace = std::vector<std::string>;

class TracingMapDelegate : public MKMapViewDelegate {
public:
    MapTrace trace;
    // While this is false, mapView_viewForAnnotation returns null for every annotation.
    bool makesViews = true;

    // An annotation without a title is traced as "?", which also gives it a red pin that neither
    // drags nor drops.
    static std::string nameOf(NSObject* annotation) {
        Ref<NSString> title = MKAnnotationOf(annotation)->title();
        return title ? title->UTF8String() : "?";
    }
    // Leaves the trace empty, so the next call returns only the lines added since.
    MapTrace take() { return std::exchange(trace, {}); }

    void mapView_regionWillChangeAnimated(MKMapView*, bool animated) override {
        trace.push_back(std::string("will change") + (animated ? " animated" : ""));
    }
    void mapView_regionDidChangeAnimated(MKMapView*, bool animated) override {
        trace.push_back(std::string("did change") + (animated ? " animated" : ""));
    }
    Ref<MKAnnotationView> mapView_viewForAnnotation(MKMapView* map, NSObject* annotation) override {
        // The user's location is turned away before a pin is dequeued for it.
        if (!makesViews || cast<MKUserLocation>(annotation))
            return nullptr;
        Ref<MKAnnotationView> reused = map->dequeueReusableAnnotationViewWithIdentifier(NS("pin"));
        // The cast gives null both when nothing was waiting for reuse and when the waiting view is
        // no pin; a new pin is made in either case.
        auto* pin = cast<MKPinAnnotationView>(reused.get());
        Ref<MKPinAnnotationView> view = pin ? Ref<MKPinAnnotationView>(pin) : make<MKPinAnnotationView>(annotation, NS("pin"));
        const std::string name = nameOf(annotation);
        view->setPinColor(name[0] == 'P'   ? MKPinAnnotationColorPurple
                          : name[0] == 'G' ? MKPinAnnotationColorGreen
                                           : MKPinAnnotationColorRed);
        // Set from the title each time, not only when true, so a reused pin does not keep the
        // setting of its last annotation.
        view->setDraggable(name[0] == 'D');
        view->setAnimatesDrop(name[0] == 'F');
        view->setCanShowCallout(true);
        view->setRightCalloutAccessoryView(UIButton::buttonWithType(UIButtonTypeDetailDisclosure).get());
        return Ref<MKAnnotationView>(view.get());
    }
    void mapView_didAddAnnotationViews(MKMapView*, NSArray* views) override {
        // One line names the whole batch in the array's order, as in "added Louvre Dropped pin".
        std::string line = "added";
        for (const id& view : *views)
            line += " " + nameOf(cast<MKAnnotationView>(view.get())->annotation());
        trace.push_back(line);
    }
    void mapView_didSelectAnnotationView(MKMapView*, MKAnnotationView* view) override {
        trace.push_back("select " + nameOf(view->annotation()));
    }
    void mapView_didDeselectAnnotationView(MKMapView*, MKAnnotationView* view) override {
        trace.push_back("deselect " + nameOf(view->annotation()));
    }
    void mapView_annotationView_calloutAccessoryControlTapped(MKMapView*, MKAnnotationView* view, UIControl*) override {
        trace.push_back("accessory " + nameOf(view->annotation()));
    }
    void mapView_annotationView_didChangeDragState_fromOldState(MKMapView*, MKAnnotationView* view,
                                                                MKAnnotationViewDragState state,
                                                                MKAnnotationViewDragState old) override {
        // The old state comes first, as numbers: going from state 2 to state 4 ends the line with
        // "2->4".
        trace.push_back("drag " + nameOf(view->annotation()) + " " + std::to_string(old) + "->" + std::to_string(state));
    }
    void mapView_didUpdateUserLocation(MKMapView*, MKUserLocation* location) override {
        // Cuts the six decimals of to_string without rounding: 48.856 becomes "48.856000" and is
        // traced as "48.8560".
        trace.push_back("user at " + std::to_string(location->coordinate().latitude).substr(0, 7));
    }
    Ref<MKOverlayView> mapView_viewForOverlay(MKMapView*, NSObject* overlay) override {
        auto view = make<MKCircleView>(overlay);
        view->setFillColor(UIColor::colorWithRed_green_blue_alpha(0.2, 0.45, 0.85, 0.25).get());
        view->setStrokeColor(UIColor::colorWithRed_green_blue_alpha(0.2, 0.45, 0.85, 0.9).get());
        view->setLineWidth(2);
        return Ref<MKOverlayView>(view.get());
    }
};

}  // namespace vorn_test
