#pragma once
// A pin the user drags with a finger: a touch that moves more than DragThreshold points from
// where it went down, in x or y, drags the pin of a draggable annotation (MKDraggableAnnotation)
// and, where it lifts, gives the annotation its new coordinate. A touch that stays within the
// threshold is a tap on the pin. While a touch may still become a drag the view claims every
// point, so the finger keeps it when it leaves the pin.
#include "platform/MapKit/MKPinAnnotationView.h"

class DraggableAnnotationView : public MKPinAnnotationView {
    VORN_DECLARE_CLASS(DraggableAnnotationView)
public:
    static constexpr CGFloat DragThreshold = 5;

    DraggableAnnotationView() : DraggableAnnotationView(nullptr, nullptr) {}
    DraggableAnnotationView(NSObject* annotation, NSString* reuseIdentifier);

    bool isDragging() const { return _isDragging; }
    bool isTestingDrag() const { return _testingDrag; }
    CGPoint touchDown() const { return _touchDown; }

    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesMoved_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesEnded_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesCancelled_withEvent(NSSet* touches, UIEvent* event) override;
    bool pointInside_withEvent(CGPoint point, UIEvent* event) override;
    // For a draggable annotation, while no other view holds the touch.
    bool tracksDragsItself() const override;
    bool isDraggingItself() const override { return _isDragging; }

private:
    CGPoint _touchDown{};
    bool _isDragging = false;
    bool _testingDrag = false;
};
