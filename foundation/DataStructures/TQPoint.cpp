/*
 * Keeps a point as two floats and derives its equality, hash, text and property-list form from
 * them. Points read from a string or a dictionary pass through the same narrowing constructor.
 */
#include "foundation/DataStructures/TQPoint.h"

#include <functional>

#include "foundation/OpenStepExtensions/NSDictionary+TQExtensions.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(TQPoint, NSObject)

TQPoint::TQPoint(CGPoint point) : _x(static_cast<float>(point.x)), _y(static_cast<float>(point.y)) {}

Ref<TQPoint> TQPoint::initWithString(NSString* string) { return make<TQPoint>(CGPointFromString(string)); }

Ref<TQPoint> TQPoint::pointFromPropertyListRepresentation(NSDictionary* dictionary) {
    return pointWithPoint(CGPointMake(static_cast<float>(doubleForKey_defaultValue(dictionary, NS("x"), 0)),
                                      static_cast<float>(doubleForKey_defaultValue(dictionary, NS("y"), 0))));
}

// Widening a float to double loses nothing, so a point read back from this dictionary equals the
// one written, unless a coordinate is NaN.
Ref<NSDictionary> TQPoint::propertyListRepresentation() const {
    return NSDictionary::dictionaryWithPairs({{NS("x"), NSNumber::numberWithDouble(_x)},
                                              {NS("y"), NSNumber::numberWithDouble(_y)}});
}

bool TQPoint::isEqual(NSObject* other) {
    auto* point = cast<TQPoint>(other);
    return point && point->_x == _x && point->_y == _y;
}

NSUInteger TQPoint::hash() {
    // 0 and -0 are equal coordinates and must hash alike.
    auto coordinateHash = [](float value) { return std::hash<float>{}(value == 0 ? 0.0f : value); };
    // The factor 31 makes the order of the coordinates count, so (1, 2) and (2, 1) do not collide
    // merely by being swapped.
    return static_cast<NSUInteger>(coordinateHash(_x) * 31 + coordinateHash(_y));
}

Ref<NSString> TQPoint::description() { return NSStringFromCGPoint(point()); }
