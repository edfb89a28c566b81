#pragma once
// A layer that draws an axial gradient over its bounds: colours at locations (evenly spread
// when none are given) from the start point to the end point, in unit coordinates of the bounds.
#include "platform/QuartzCore/CALayer.h"

class CAGradientLayer : public CALayer {
    VORN_DECLARE_CLASS(CAGradientLayer)
public:
    CAGradientLayer();

    // Of CGColor.
    NSArray* colors() const { return _colors.get(); }
    void setColors(NSArray* colors);
    // Of NSNumber, one for each colour.
    NSArray* locations() const { return _locations.get(); }
    void setLocations(NSArray* locations);
    CGPoint startPoint() const { return _startPoint; }
    void setStartPoint(CGPoint point);
    CGPoint endPoint() const { return _endPoint; }
    void setEndPoint(CGPoint point);

    void drawInContext(CGContextRef context) override;

protected:
    Ref<CALayer> makeShallowCopy() const override;
    bool readProperty(NSString* key, id* value) const override;
    bool writeProperty(NSString* key, NSObject* value) override;

private:
    Ref<NSArray> _colors;
    Ref<NSArray> _locations;
    CGPoint _startPoint = CGPointMake(0.5, 0);
    CGPoint _endPoint = CGPointMake(0.5, 1);
};
