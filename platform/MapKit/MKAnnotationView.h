#pragma once
// The view that marks an annotation on a map: its image (the view takes the image's size),
// placed with its centre on the annotation's point plus the centre offset. A map makes views as
// their annotations come into sight and queues those that leave it under their reuse identifier,
// for the map's dequeue; prepareForReuse runs before a queued view serves again.
//
// A selected view shows its callout when it can (a title, and the accessory views beside it).
// A draggable view that is selected is dragged by a finger: the drag state runs from starting
// to dragging while the finger moves, then to ending (or canceling) and back to none; the map
// follows each change and sets the annotation's coordinate where the finger let go.
#include "platform/MapKit/MKAnnotation.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIView.h"

class MKMapView;

// The platform's numbers.
enum MKAnnotationViewDragState : NSUInteger {
    MKAnnotationViewDragStateNone = 0,
    MKAnnotationViewDragStateStarting = 1,
    MKAnnotationViewDragStateDragging = 2,
    MKAnnotationViewDragStateCanceling = 3,
    MKAnnotationViewDragStateEnding = 4,
};

class MKAnnotationView : public UIView {
    VORN_DECLARE_CLASS(MKAnnotationView)
public:
    MKAnnotationView() : MKAnnotationView(nullptr, nullptr) {}
    MKAnnotationView(NSObject* annotation, NSString* reuseIdentifier);

    NSString* reuseIdentifier() const { return _reuseIdentifier.get(); }
    NSObject* annotation() const { return _annotation.get(); }
    virtual void setAnnotation(NSObject* annotation) { _annotation = annotation; }
    virtual void prepareForReuse() {}

    UIImage* image() const { return _image.get(); }
    void setImage(UIImage* image);
    CGPoint centerOffset() const { return _centerOffset; }
    void setCenterOffset(CGPoint offset);
    CGPoint calloutOffset() const { return _calloutOffset; }
    void setCalloutOffset(CGPoint offset) { _calloutOffset = offset; }

    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isHighlighted() const { return _highlighted; }
    void setHighlighted(bool highlighted) { _highlighted = highlighted; }
    bool isSelected() const { return _selected; }
    void setSelected(bool selected) { setSelected_animated(selected, false); }
    virtual void setSelected_animated(bool selected, bool animated);

    bool canShowCallout() const { return _canShowCallout; }
    void setCanShowCallout(bool can) { _canShowCallout = can; }
    UIView* leftCalloutAccessoryView() const { return _leftAccessory.get(); }
    void setLeftCalloutAccessoryView(UIView* view) { _leftAccessory = view; }
    UIView* rightCalloutAccessoryView() const { return _rightAccessory.get(); }
    void setRightCalloutAccessoryView(UIView* view) { _rightAccessory = view; }

    bool isDraggable() const { return _draggable; }
    void setDraggable(bool draggable) { _draggable = draggable; }
    MKAnnotationViewDragState dragState() const { return _dragState; }
    // The map reports every change; the base moves on from starting to dragging and from ending
    // or canceling to none, as the platform's views do.
    virtual void setDragState_animated(MKAnnotationViewDragState state, bool animated);
    void setDragState(MKAnnotationViewDragState state) { setDragState_animated(state, false); }

    void drawRect(CGRect rect) override;
    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesMoved_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesEnded_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesCancelled_withEvent(NSSet* touches, UIEvent* event) override;

    // The map that shows the view, set by the map.
    MKMapView* mapView() const { return _mapView; }
    void setMapView(MKMapView* map) { _mapView = map; }
    // Whether a finger now down drags the view.
    bool acceptsDrag() const { return _draggable && _selected && _mapView; }
    // A view that follows a finger by its own touch handling answers true: the map then leaves
    // touches that start on it to the view instead of panning.
    virtual bool tracksDragsItself() const { return false; }
    // Such a view answers true while a finger drags it: the map's tap then does not take the
    // lifting finger from it.
    virtual bool isDraggingItself() const { return false; }

private:
    Ref<NSObject> _annotation;
    Ref<NSString> _reuseIdentifier;
    Ref<UIImage> _image;
    CGPoint _centerOffset{};
    CGPoint _calloutOffset{};
    bool _enabled = true;
    bool _highlighted = false;
    bool _selected = false;
    bool _canShowCallout = false;
    Ref<UIView> _leftAccessory;
    Ref<UIView> _rightAccessory;
    bool _draggable = false;
    MKAnnotationViewDragState _dragState = MKAnnotationViewDragStateNone;
    MKMapView* _mapView = nullptr;
    // Where the finger took the view, from its centre.
    CGPoint _grab{};
};
