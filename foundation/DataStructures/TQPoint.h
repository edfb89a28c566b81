#pragma once
// An immutable point whose coordinates are single-precision floats, with a property-list form:
// a dictionary of the numbers "x" and "y". Style attributes that are points are kept and
// archived as these.
#include "platform/Foundation/CGGeometry.h"
#include "platform/Foundation/NSObject.h"

class NSDictionary;

class TQPoint : public NSObject {
    VORN_DECLARE_CLASS(TQPoint)
public:
    // The coordinates are narrowed to single precision.
    explicit TQPoint(CGPoint point = CGPointMake(0, 0));

    static Ref<TQPoint> pointWithPoint(CGPoint point) { return make<TQPoint>(point); }
    static Ref<TQPoint> initWithPoint(CGPoint point) { return make<TQPoint>(point); }
    // "{x, y}"; what cannot be read gives 0, 0.
    static Ref<TQPoint> initWithString(NSString* string);
    // "x" and "y" as doubles narrowed to single precision; a missing key reads as 0.
    static Ref<TQPoint> pointFromPropertyListRepresentation(NSDictionary* dictionary);

    CGPoint point() const { return CGPointMake(_x, _y); }
    Ref<NSDictionary> propertyListRepresentation() const;

    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    Ref<NSString> description() override;
    id copy() override { return this; }

private:
    float _x;
    float _y;
};
