/*
 * Boxes a point, size or rectangle as a shape tag plus four numbers, and prints, compares and
 * hashes boxes from those two fields. A point or size fills the first two numbers and leaves zeros
 * behind them, so equality and hash can take in all four whatever the shape.
 */
#include "platform/Foundation/NSValue.h"

#include <functional>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(NSValue, NSObject)

Ref<NSValue> NSValue::valueWithCGPoint(CGPoint point) {
    return make<NSValue>(Shape::Point, std::array<CGFloat, 4>{point.x, point.y, 0, 0});
}

Ref<NSValue> NSValue::valueWithCGSize(CGSize size) {
    return make<NSValue>(Shape::Size, std::array<CGFloat, 4>{size.width, size.height, 0, 0});
}

Ref<NSValue> NSValue::valueWithCGRect(CGRect rect) {
    return make<NSValue>(Shape::Rect,
                         std::array<CGFloat, 4>{rect.origin.x, rect.origin.y, rect.size.width, rect.size.height});
}

Ref<NSString> NSValue::description() {
    switch (_shape) {
    case Shape::Point: return NSString::stringWithFormat(NS("NSPoint: %@"), NSStringFromCGPoint(CGPointValue()));
    case Shape::Size: return NSString::stringWithFormat(NS("NSSize: %@"), NSStringFromCGSize(CGSizeValue()));
    case Shape::Rect: break;
    }
    return NSString::stringWithFormat(NS("NSRect: %@"), NSStringFromCGRect(CGRectValue()));
}

bool NSValue::isEqual(NSObject* other) {
    auto* value = cast<NSValue>(other);
    // A subclass boxes more than the numbers kept here.
    return value && value->objectClass() == objectClass() && value->_shape == _shape && value->_numbers == _numbers;
}

// Equal boxes hash alike, since only the shape and numbers that isEqual compares go in. Each step
// multiplies by 31, so the order of the numbers counts: 1, 2 and 2, 1 mix differently.
NSUInteger NSValue::hash() {
    size_t hash = size_t(_shape);
    for (CGFloat number : _numbers)
        hash = hash * 31 + std::hash<CGFloat>{}(number);
    return NSUInteger(hash);
}
