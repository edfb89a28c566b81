/*
 * Declares a layer whose picture depends on a stored path, two colours, a line width and a fill
 * rule. The getters return pointers still owned by the layer's own references. Drawing, copying
 * and access by key override CALayer's hooks, so code that knows just the base class reaches the
 * shape's state too.
 */
#pragma once
// A layer that fills and strokes a path given in its bounds coordinates.
#include "platform/CoreGraphics/CGPath.h"
#include "platform/QuartzCore/CALayer.h"

inline constexpr NSString* kCAFillRuleNonZero = NS("non-zero");
inline constexpr NSString* kCAFillRuleEvenOdd = NS("even-odd");

class CAShapeLayer : public CALayer {
    VORN_DECLARE_CLASS(CAShapeLayer)
public:
    CAShapeLayer();

    CGPathRef path() const { return _path.get(); }
    void setPath(CGPathRef path);
    // Black by default; null fills nothing.
    CGColorRef fillColor() const { return _fillColor.get(); }
    void setFillColor(CGColorRef color);
    // Null by default: no stroke.
    CGColorRef strokeColor() const { return _strokeColor.get(); }
    void setStrokeColor(CGColorRef color);
    CGFloat lineWidth() const { return _lineWidth; }
    void setLineWidth(CGFloat width);
    NSString* fillRule() const { return _fillRule.get(); }
    void setFillRule(NSString* rule);

    void drawInContext(CGContextRef context) override;

protected:
    Ref<CALayer> makeShallowCopy() const override;
    bool readProperty(NSString* key, id* value) const override;
    bool writeProperty(NSString* key, NSObject* value) override;

private:
    Ref<CGPath> _path;
    Ref<CGColor> _fillColor;
    Ref<CGColor> _strokeColor;
    CGFloat _lineWidth = 1;
    // With this rule two nested loops running the same way leave no hole; even-odd would cut one.
    Ref<NSString> _fillRule = kCAFillRuleNonZero;
};
