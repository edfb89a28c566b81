/*
 * Draws an annotation's image and lets a finger drag it. An accepted touch starts the drag state,
 * whose steps are reported to the map, and moves then shift the view's centre. Lifting the finger
 * reports the drop before the state ends. Touches outside a drag go to UIView.
 */
#include "platform/MapKit/MKAnnotationView.h"

#include "platform/Foundation/NSSet.h"
#include "platform/MapKit/MKMapView.h"
#include "platform/UIKit/UITouch.h"

VORN_DEFINE_CLASS(MKAnnotationView, UIView)

MKAnnotationView::MKAnnotationView(NSObject* annotation, NSString* reuseIdentifier)
    : UIView(CGRectZero), _annotation(annotation), _reuseIdentifier(reuseIdentifier) {
    setBackgroundColor(nullptr);
    setOpaque(false);
}

// Resizes the view about its present centre, so it stays on its point. A null image shrinks it to
// nothing.
void MKAnnotationView::setImage(UIImage* image) {
    _image = image;
    const CGPoint center = this->center();
    const CGSize size = image ? image->size() : CGSizeZero;
    setBounds(CGRectMake(0, 0, size.width, size.height));
    setCenter(center);
    setNeedsDisplay();
}

void MKAnnotationView::setCenterOffset(CGPoint offset) {
    _centerOffset = offset;
    if (_mapView)
        _mapView->setNeedsLayout();
}

void MKAnnotationView::setSelected_animated(bool selected, bool) { _selected = selected; }

void MKAnnotationView::drawRect(CGRect) {
    if (_image)
        _image->drawInRect(bounds());
}

void MKAnnotationView::setDragState_animated(MKAnnotationViewDragState state, bool animated) {
    const MKAnnotationViewDragState old = _dragState;
    if (old == state)
        return;
    // The map's handler may drop its reference to this view, so one is held until the follow-up
    // step is done.
    Ref<MKAnnotationView> hold = this;
    _dragState = state;
    if (_mapView)
        _mapView->annotationViewDidChangeDragState(this, state, old);
    // The follow-up comes after the map has heard the first change, so it sees starting and then
    // dragging. It goes through the virtual method, so overrides see both steps.
    if (state == MKAnnotationViewDragStateStarting)
        setDragState_animated(MKAnnotationViewDragStateDragging, animated);
    else if (state == MKAnnotationViewDragStateEnding || state == MKAnnotationViewDragStateCanceling)
        setDragState_animated(MKAnnotationViewDragStateNone, animated);
}

void MKAnnotationView::touchesBegan_withEvent(NSSet* touches, UIEvent* event) {
    if (!acceptsDrag()) {
        UIView::touchesBegan_withEvent(touches, event);
        return;
    }
    auto* touch = cast<UITouch>(touches->anyObject());
    const CGPoint at = touch->locationInView(superview());
    // With the finger at (105, 52) and the centre at (100, 50) the grab is (5, 2). A move to (125,
    // 60) then puts the centre at (120, 58), without a jump to the fingertip.
    _grab = CGPointMake(at.x - center().x, at.y - center().y);
    setDragState(MKAnnotationViewDragStateStarting);
}

void MKAnnotationView::touchesMoved_withEvent(NSSet* touches, UIEvent* event) {
    if (_dragState != MKAnnotationViewDragStateDragging) {
        UIView::touchesMoved_withEvent(touches, event);
        return;
    }
    const CGPoint at = cast<UITouch>(touches->anyObject())->locationInView(superview());
    setCenter(CGPointMake(at.x - _grab.x, at.y - _grab.y));
}

void MKAnnotationView::touchesEnded_withEvent(NSSet* touches, UIEvent* event) {
    if (_dragState != MKAnnotationViewDragStateDragging) {
        UIView::touchesEnded_withEvent(touches, event);
        return;
    }
    // Applies the final finger position first, so the map finds the view where it was let go.
    touchesMoved_withEvent(touches, event);
    if (_mapView)
        _mapView->annotationViewWasDropped(this);
    setDragState(MKAnnotationViewDragStateEnding);
}

void MKAnnotationView::touchesCancelled_withEvent(NSSet* touches, UIEvent* event) {
    if (_dragState != MKAnnotationViewDragStateDragging) {
        UIView::touchesCancelled_withEvent(touches, event);
        return;
    }
    // A cancelled drag reports no drop; the map is asked for a layout instead.
    setDragState(MKAnnotationViewDragStateCanceling);
    if (_mapView)
        _mapView->setNeedsLayout();
}
