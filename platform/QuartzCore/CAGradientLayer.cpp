/*
 * Draws an axial gradient as the content of a layer. The setters store a value between the two key
 * calls and then mark the layer for display; drawing later turns the stored arrays and unit points
 * into a gradient in bounds coordinates. Key-value access handles the four gradient keys here and
 * leaves other keys to the base class.
 */
#include "platform/QuartzCore/CAGradientLayer.h"

#include <vector>

#include "platform/CoreGraphics/CGGradient.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSValue.h"

VORN_DEFINE_CLASS(CAGradientLayer, CALayer)

// The gradient is the layer's content: it is drawn again whenever a gradient property changes.
CAGradientLayer::CAGradientLayer() { needsDisplayOnBoundsChange = true; }

void CAGradientLayer::setColors(NSArray* colors) {
    willChangeKey(NS("colors"));
    _colors = colors;
    didChangeKey(NS("colors"));
    setNeedsDisplay();
}

void CAGradientLayer::setLocations(NSArray* locations) {
    willChangeKey(NS("locations"));
    _locations = locations;
    didChangeKey(NS("locations"));
    setNeedsDisplay();
}

void CAGradientLayer::setStartPoint(CGPoint point) {
    willChangeKey(NS("startPoint"));
    _startPoint = point;
    didChangeKey(NS("startPoint"));
    setNeedsDisplay();
}

void CAGradientLayer::setEndPoint(CGPoint point) {
    willChangeKey(NS("endPoint"));
    _endPoint = point;
    didChangeKey(NS("endPoint"));
    setNeedsDisplay();
}

void CAGradientLayer::drawInContext(CGContextRef context) {
    if (!_colors || _colors->count() == 0)
        return;
    std::vector<CGFloat> stops;
    // Locations count only when there is one for each colour: 3 colours with 2 locations are drawn
    // as if no locations were set.
    const bool located = _locations && _locations->count() == _colors->count();
    for (NSUInteger i = 0; located && i < _locations->count(); ++i) {
        auto* number = cast<NSNumber>(_locations->objectAtIndex(i));
        stops.push_back(number ? number->doubleValue() : 0);
    }
    Ref<CGGradient> gradient =
        CGGradientCreateWithColors(CGColorSpaceCreateDeviceRGB().get(), _colors.get(), located ? stops.data() : nullptr);
    const CGRect b = bounds();
    // For bounds at (10, 20) of size 100 by 50, the unit point (0.5, 1) becomes (60, 70).
    auto place = [&b](CGPoint unit) {
        return CGPointMake(b.origin.x + unit.x * b.size.width, b.origin.y + unit.y * b.size.height);
    };
    // The end colours go on past both points, so bounds that reach beyond them are still filled.
    CGContextDrawLinearGradient(context, gradient.get(), place(_startPoint), place(_endPoint),
                                kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation);
}

// Fills the members directly, since the setters would report key changes and mark the copy for
// display. The arrays are shared with the original.
Ref<CALayer> CAGradientLayer::makeShallowCopy() const {
    auto copy = make<CAGradientLayer>();
    copyPropertiesTo(copy.get());
    copy->_colors = _colors;
    copy->_locations = _locations;
    copy->_startPoint = _startPoint;
    copy->_endPoint = _endPoint;
    return copy;
}

bool CAGradientLayer::readProperty(NSString* key, id* value) const {
    if (key->isEqualToString(NS("colors")))
        *value = id(_colors);
    else if (key->isEqualToString(NS("locations")))
        *value = id(_locations);
    else if (key->isEqualToString(NS("startPoint")))
        *value = id(NSValue::valueWithCGPoint(_startPoint));
    else if (key->isEqualToString(NS("endPoint")))
        *value = id(NSValue::valueWithCGPoint(_endPoint));
    else
        return CALayer::readProperty(key, value);
    return true;
}

bool CAGradientLayer::writeProperty(NSString* key, NSObject* value) {
    // Writes go through the setters, so they redraw the layer too. A point key given no NSValue
    // becomes (0, 0), not the default point.
    auto* box = cast<NSValue>(value);
    if (key->isEqualToString(NS("colors")))
        setColors(cast<NSArray>(value));
    else if (key->isEqualToString(NS("locations")))
        setLocations(cast<NSArray>(value));
    else if (key->isEqualToString(NS("startPoint")))
        setStartPoint(box ? box->CGPointValue() : CGPointZero);
    else if (key->isEqualToString(NS("endPoint")))
        setEndPoint(box ? box->CGPointValue() : CGPointZero);
    else
        return CALayer::writeProperty(key, value);
    return true;
}
