/*
 * Tells a tap on a pin from a drag and carries the drag out. A touch starts in a testing state;
 * the first move past the threshold on a draggable annotation turns it into a drag, and from then
 * on the view follows the finger. Only the lift writes a new coordinate to the annotation, so a
 * cancelled drag leaves it as it was. The two flags also decide whether the view claims points
 * outside its own bounds.
 */
#include "app/Nearby/DraggableAnnotationView.h"

#include <cmath>

#include "app/Nearby/MKDraggableAnnotation.h"
#include "platform/MapKit/MKMapView.h"
#include "platform/UIKit/UITouch.h"

VORN_DEFINE_CLASS(DraggableAnnotationView, MKPinAnnotationView)

namespace {

// Null for an annotation that does not implement the draggable interface, as well as for no
// annotation.
MKDraggableAnnotation* draggableOf(NSObject* annotation) { return dynamic_cast<MKDraggableAnnotation*>(annotation); }

// The nearest map above the view, or null while the view is in none.
MKMapView* enclosingMapView(UIView* view) {
    for (UIView* ancestor = view ? view->superview() : nullptr; ancestor; ancestor = ancestor->superview())
        if (auto* map = cast<MKMapView>(ancestor))
            return map;
    return nullptr;
}

}  // namespace

DraggableAnnotationView::DraggableAnnotationView(NSObject* annotation, NSString* reuseIdentifier)
    : MKPinAnnotationView(annotation, reuseIdentifier) {}

void DraggableAnnotationView::touchesBegan_withEvent(NSSet* touches, UIEvent* event) {
    // Kept in the view's own coordinates, which stay put until a drag moves the view.
    _touchDown = cast<UITouch>(touches->anyObject())->locationInView(this);
    _testingDrag = true;
    MKPinAnnotationView::touchesBegan_withEvent(touches, event);
}

void DraggableAnnotationView::touchesMoved_withEvent(NSSet* touches, UIEvent* event) {
    auto* touch = cast<UITouch>(touches->anyObject());
    MKDraggableAnnotation* annotation = draggableOf(this->annotation());
    if (!_isDragging) {
        const CGPoint at = touch->locationInView(this);
        // Each axis is tested by itself and the limit counts as inside: a move of 5 by 5 points is
        // still a tap, one of 6 by 0 is a drag.
        const bool withinThreshold =
            std::fabs(at.x - _touchDown.x) <= DragThreshold && std::fabs(at.y - _touchDown.y) <= DragThreshold;
        if (withinThreshold || !annotation || !annotation->isDraggable()) {
            MKPinAnnotationView::touchesMoved_withEvent(touches, event);
            return;
        }
        _isDragging = true;
        _testingDrag = false;
    }
    annotation->didBeginDragging();
    // A view's centre is expressed in its superview's coordinates, hence the other reference view
    // here.
    setCenter(touch->locationInView(superview()));
    MKPinAnnotationView::touchesMoved_withEvent(touches, event);
}

void DraggableAnnotationView::touchesEnded_withEvent(NSSet* touches, UIEvent* event) {
    if (!_isDragging) {
        _testingDrag = false;
        MKPinAnnotationView::touchesEnded_withEvent(touches, event);
        return;
    }
    // Cleared before the early return below, so that the view stops claiming every point even
    // without a map.
    _isDragging = false;
    MKMapView* map = enclosingMapView(this);
    MKDraggableAnnotation* annotation = draggableOf(this->annotation());
    if (!map || !annotation)
        return;
    const CGPoint at = cast<UITouch>(touches->anyObject())->locationInView(map);
    // Holds the annotation while it is changed and handed back to the map.
    Ref<NSObject> held = this->annotation();
    annotation->setCoordinate(map->convertPoint_toCoordinateFromView(at, map));
    // The map already holds the annotation: adding it again only asks it to place its view anew.
    map->addAnnotation(held.get());
    map->setNeedsLayout();
}

void DraggableAnnotationView::touchesCancelled_withEvent(NSSet* touches, UIEvent* event) {
    // The pin keeps its coordinate: the map puts the view back there.
    if (_isDragging)
        if (MKMapView* map = enclosingMapView(this))
            map->setNeedsLayout();
    _isDragging = false;
    _testingDrag = false;
    MKPinAnnotationView::touchesCancelled_withEvent(touches, event);
}

bool DraggableAnnotationView::tracksDragsItself() const {
    MKDraggableAnnotation* annotation = draggableOf(this->annotation());
    return annotation && annotation->isDraggable();
}

bool DraggableAnnotationView::pointInside_withEvent(CGPoint point, UIEvent* event) {
    if (_isDragging || _testingDrag)
        return true;
    return MKPinAnnotationView::pointInside_withEvent(point, event);
}
