#pragma once
// The curve geometry shared by paths and contexts: arcs, tangent arcs and ellipses as cubic
// Bézier segments of at most a quarter turn, handed to whatever builds the path.
#include "platform/CoreGraphics/CGGeometry.h"

namespace vorn_cg {

class PathSink {
public:
    virtual ~PathSink() = default;
    virtual bool hasCurrentPoint() const = 0;
    virtual CGPoint currentPoint() const = 0;
    virtual void moveTo(CGPoint point) = 0;
    virtual void lineTo(CGPoint point) = 0;
    virtual void curveTo(CGPoint control1, CGPoint control2, CGPoint end) = 0;
    virtual void close() = 0;
};

// Angles in radians from the positive x axis towards the positive y axis; clockwise runs towards
// smaller angles. A sweep of a whole turn or more draws the whole circle once. With a current
// point the arc is joined to it by a line, else it starts a new subpath.
void appendArc(PathSink& sink, CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise);

// The arc of the radius tangent to the line from the current point to tangent1 and to the line
// from tangent1 to tangent2, joined to the current point by a line. Where no such arc exists
// (a zero radius, coinciding or collinear points) a line to tangent1 stands for it. Nothing
// without a current point.
void appendArcToPoint(PathSink& sink, CGPoint tangent1, CGPoint tangent2, CGFloat radius);

// The points where that arc touches the two lines, and its centre; false where no arc exists.
bool tangentArc(CGPoint start, CGPoint tangent1, CGPoint tangent2, CGFloat radius, CGPoint* touch1, CGPoint* touch2,
                CGPoint* center);

// A closed subpath: a move to the middle of the right edge, then four quarter curves
// counter-clockwise in a y-up space.
void appendEllipse(PathSink& sink, CGRect rect);

// A closed subpath: a move to the origin, then lines along the x edge first.
void appendRect(PathSink& sink, CGRect rect);

}  // namespace vorn_cg
