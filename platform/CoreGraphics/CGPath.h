#pragma once
// Paths: subpaths of lines and quadratic and cubic Bézier curves, kept as the list of elements
// they were built from. Arcs and ellipses become cubic curves of at most a quarter turn each.
// Every adding operation takes an optional transform applied to the points it adds.
#include <vector>

#include "platform/CoreGraphics/CGAffineTransform.h"
#include "platform/Foundation/NSObject.h"

enum CGPathElementType : int32_t {
    kCGPathElementMoveToPoint = 0,
    kCGPathElementAddLineToPoint = 1,
    kCGPathElementAddQuadCurveToPoint = 2,
    kCGPathElementAddCurveToPoint = 3,
    kCGPathElementCloseSubpath = 4,
};

struct CGPathElement {
    CGPathElementType type;
    // One point for a move or a line, two for a quadratic curve, three for a cubic, none to close.
    CGPoint* points;
};

using CGPathApplierFunction = void (*)(void* info, const CGPathElement* element);

class CGPath : public NSObject {
    VORN_DECLARE_CLASS(CGPath)
public:
    struct Element {
        CGPathElementType type;
        CGPoint points[3];
    };

    const std::vector<Element>& elements() const { return _elements; }
    bool hasCurrentPoint() const { return _hasCurrentPoint; }
    CGPoint currentPoint() const { return _currentPoint; }
    bool isEqual(NSObject* other) override;

protected:
    std::vector<Element> _elements;
    CGPoint _currentPoint;
    CGPoint _subpathStart;
    bool _hasCurrentPoint = false;
};

class CGMutablePath : public CGPath {
    VORN_DECLARE_CLASS(CGMutablePath)
public:
    void moveTo(CGPoint point);
    void lineTo(CGPoint point);
    void quadCurveTo(CGPoint control, CGPoint end);
    void curveTo(CGPoint control1, CGPoint control2, CGPoint end);
    void close();
    void append(const CGPath* path, const CGAffineTransform* transform);
};

using CGPathRef = CGPath*;
using CGMutablePathRef = CGMutablePath*;

Ref<CGMutablePath> CGPathCreateMutable();
Ref<CGPath> CGPathCreateCopy(CGPathRef path);
Ref<CGMutablePath> CGPathCreateMutableCopy(CGPathRef path);
Ref<CGPath> CGPathCreateWithRect(CGRect rect, const CGAffineTransform* transform);
Ref<CGPath> CGPathCreateWithEllipseInRect(CGRect rect, const CGAffineTransform* transform);
// A rectangle with quarter-circle corners, the radius cut to half the shorter side; a plain
// rectangle for a radius of 0 or less.
Ref<CGPath> CGPathCreateWithRoundedRect(CGRect rect, CGFloat radius, const CGAffineTransform* transform);

void CGPathMoveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y);
// Lines and curves need a current point; without one they add nothing.
void CGPathAddLineToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y);
void CGPathAddQuadCurveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat cpx, CGFloat cpy, CGFloat x,
                               CGFloat y);
void CGPathAddCurveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x,
                           CGFloat cp2y, CGFloat x, CGFloat y);
void CGPathCloseSubpath(CGMutablePathRef path);
void CGPathAddRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect);
void CGPathAddRects(CGMutablePathRef path, const CGAffineTransform* m, const CGRect rects[], size_t count);
void CGPathAddLines(CGMutablePathRef path, const CGAffineTransform* m, const CGPoint points[], size_t count);
void CGPathAddEllipseInRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect);
// Angles in radians; "clockwise" runs towards smaller angles (clockwise on a y-up screen).
void CGPathAddArc(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y, CGFloat radius,
                  CGFloat startAngle, CGFloat endAngle, bool clockwise);
void CGPathAddArcToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x1, CGFloat y1, CGFloat x2,
                         CGFloat y2, CGFloat radius);
void CGPathAddPath(CGMutablePathRef path, const CGAffineTransform* m, CGPathRef other);

bool CGPathIsEmpty(CGPathRef path);
bool CGPathEqualToPath(CGPathRef a, CGPathRef b);
// CGPointZero when there is none.
CGPoint CGPathGetCurrentPoint(CGPathRef path);
// Of every point, control points included; CGRectNull for an empty path.
CGRect CGPathGetBoundingBox(CGPathRef path);
// Calls the function with each element in order.
void CGPathApply(CGPathRef path, void* info, CGPathApplierFunction function);
