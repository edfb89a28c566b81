/*
 * Draws a path as a layer's content, filled first and then stroked. The setters announce the
 * change under the property's key and mark the layer for display, and drawInContext later reads
 * the stored values. Key-value access goes through readProperty and writeProperty, which handle
 * the five shape keys and pass others on to CALayer.
 */
#include "platform/QuartzCore/CAShapeLayer.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(CAShapeLayer, CALayer)

CAShapeLayer::CAShapeLayer() {
    // A new shape is filled with opaque black unless the fill colour is set, to null for no fill.
    const CGFloat black[] = {0, 0, 0, 1};
    _fillColor = CGColorCreate(CGColorSpaceCreateDeviceRGB().get(), black);
}

// The shape is the layer's content: it is drawn again whenever a shape property changes.
#define VORN_SHAPE_SETTER(Setter, Type, member, key)                                                                   \
    void CAShapeLayer::Setter(Type value) {                                                                            \
        willChangeKey(NS(key));                                                                                        \
        member = value;                                                                                                \
        didChangeKey(NS(key));                                                                                         \
        setNeedsDisplay();                                                                                             \
    }

// The member is assigned between the two change calls, so that the old value can still be read at
// the first and the new one at the second.
VORN_SHAPE_SETTER(setPath, CGPathRef, _path, "path")
VORN_SHAPE_SETTER(setFillColor, CGColorRef, _fillColor, "fillColor")
VORN_SHAPE_SETTER(setStrokeColor, CGColorRef, _strokeColor, "strokeColor")
VORN_SHAPE_SETTER(setLineWidth, CGFloat, _lineWidth, "lineWidth")
VORN_SHAPE_SETTER(setFillRule, NSString*, _fillRule, "fillRule")

#undef VORN_SHAPE_SETTER

void CAShapeLayer::drawInContext(CGContextRef context) {
    if (!_path)
        return;
    if (_fillColor) {
        CGContextAddPath(context, _path.get());
        CGContextSetFillColorWithColor(context, _fillColor.get());
        // Any other rule name falls back to the nonzero winding rule.
        if (_fillRule->isEqualToString(kCAFillRuleEvenOdd))
            CGContextEOFillPath(context);
        else
            CGContextFillPath(context);
    }
    if (_strokeColor && _lineWidth > 0) {
        // Filling used up the context's current path, so it has to be added again. Stroking last
        // puts the line over the fill, half of its width inside the edge.
        CGContextAddPath(context, _path.get());
        CGContextSetStrokeColorWithColor(context, _strokeColor.get());
        CGContextSetLineWidth(context, _lineWidth);
        CGContextStrokePath(context);
    }
}

Ref<CALayer> CAShapeLayer::makeShallowCopy() const {
    auto copy = make<CAShapeLayer>();
    // Copies what belongs to CALayer; the shape's members follow by direct assignment, without the
    // setters' change calls. A null fill colour replaces the constructor's black as well.
    copyPropertiesTo(copy.get());
    copy->_path = _path;
    copy->_fillColor = _fillColor;
    copy->_strokeColor = _strokeColor;
    copy->_lineWidth = _lineWidth;
    copy->_fillRule = _fillRule;
    return copy;
}

// True means that the key is known, not that it has a value: an unset path still returns true. The
// line width is boxed as a number.
bool CAShapeLayer::readProperty(NSString* key, id* value) const {
    if (key->isEqualToString(NS("path")))
        *value = id(_path);
    else if (key->isEqualToString(NS("fillColor")))
        *value = id(_fillColor);
    else if (key->isEqualToString(NS("strokeColor")))
        *value = id(_strokeColor);
    else if (key->isEqualToString(NS("lineWidth")))
        *value = id(NSNumber::numberWithDouble(_lineWidth));
    else if (key->isEqualToString(NS("fillRule")))
        *value = id(_fillRule);
    else
        return CALayer::readProperty(key, value);
    return true;
}

// Writes through the setters, so a change by key is announced and redrawn like a direct one.
bool CAShapeLayer::writeProperty(NSString* key, NSObject* value) {
    auto* number = cast<NSNumber>(value);
    if (key->isEqualToString(NS("path")))
        setPath(cast<CGPath>(value));
    else if (key->isEqualToString(NS("fillColor")))
        setFillColor(cast<CGColor>(value));
    else if (key->isEqualToString(NS("strokeColor")))
        setStrokeColor(cast<CGColor>(value));
    else if (key->isEqualToString(NS("lineWidth")))
        setLineWidth(number ? number->doubleValue() : 0);
    else if (key->isEqualToString(NS("fillRule")))
        setFillRule(cast<NSString>(value));
    else
        return CALayer::writeProperty(key, value);
    return true;
}
