#pragma once
// The standard marker: a pin of one of three colours, in a neutral drawing of our own, whose
// point stands on the annotation's coordinate. A pin that animates its drop falls from above the
// map's top edge to its place when the map adds it.
#include "platform/MapKit/MKAnnotationView.h"

// The platform's numbers.
enum MKPinAnnotationColor : NSUInteger {
    MKPinAnnotationColorRed = 0,
    MKPinAnnotationColorGreen = 1,
    MKPinAnnotationColorPurple = 2,
};

class MKPinAnnotationView : public MKAnnotationView {
    VORN_DECLARE_CLASS(MKPinAnnotationView)
public:
    static constexpr CGFloat Width = 20;
    static constexpr CGFloat Height = 36;
    static constexpr NSTimeInterval DropDuration = 0.3;

    MKPinAnnotationView() : MKPinAnnotationView(nullptr, nullptr) {}
    MKPinAnnotationView(NSObject* annotation, NSString* reuseIdentifier);

    MKPinAnnotationColor pinColor() const { return _pinColor; }
    void setPinColor(MKPinAnnotationColor color);
    bool animatesDrop() const { return _animatesDrop; }
    void setAnimatesDrop(bool animates) { _animatesDrop = animates; }

    // The pin's picture at the device's scale, drawn once per colour.
    static UIImage* pinImage(MKPinAnnotationColor color);

private:
    MKPinAnnotationColor _pinColor = MKPinAnnotationColorRed;
    bool _animatesDrop = false;
};
