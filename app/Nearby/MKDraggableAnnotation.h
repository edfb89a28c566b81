#pragma once
// An annotation that a DraggableAnnotationView lets the user drag: it is told when a drag
// begins and takes the coordinate where the finger let go.
#include "platform/MapKit/MKAnnotation.h"

class MKDraggableAnnotation : public MKAnnotation {
public:
    virtual bool isDraggable() const = 0;
    virtual void didBeginDragging() = 0;
    bool canSetCoordinate() const override { return isDraggable(); }
};
