/*
 * Reduces arcs, tangent arcs, ellipses and rectangles to the moves, lines and cubics of a
 * PathSink. An arc becomes a start angle and a signed sweep, which appendSweep cuts into equal
 * pieces and appendSegment emits as curves. Those two emit no starting point, so the sink must
 * already stand at the start of the arc when they are called.
 */
#include "platform/CoreGraphics/PathGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorn_cg {

namespace {

constexpr CGFloat FullTurn = 2 * std::numbers::pi;

CGPoint onCircle(CGPoint center, CGFloat radius, CGFloat angle) {
    return {center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
}

// One cubic segment of the circle from angle a0 over sweep (at most a quarter turn).
void appendSegment(PathSink& sink, CGPoint center, CGFloat radius, CGFloat a0, CGFloat sweep) {
    CGFloat a1 = a0 + sweep;
    // The handle length that makes the cubic meet the circle at its middle; a quarter turn gives
    // about 0.5523 of the radius. It takes the sign of the sweep, so negative sweeps need no case
    // of their own.
    CGFloat handle = 4.0 / 3.0 * std::tan(sweep / 4) * radius;
    CGPoint p0 = onCircle(center, radius, a0), p3 = onCircle(center, radius, a1);
    // The handles lie along the circle's tangents at both ends. For a unit circle at the origin,
    // from angle 0 over a quarter turn, c1 is (1, 0.552) and c2 is (0.552, 1).
    CGPoint c1{p0.x - handle * std::sin(a0), p0.y + handle * std::cos(a0)};
    CGPoint c2{p3.x + handle * std::sin(a1), p3.y - handle * std::cos(a1)};
    sink.curveTo(c1, c2, p3);
}

void appendSweep(PathSink& sink, CGPoint center, CGFloat radius, CGFloat start, CGFloat sweep) {
    // A sweep of 100 degrees gives 1.11 quarters, so two pieces of 50 degrees. The small
    // subtraction stops rounding noise from adding a piece to an exact multiple of a quarter, and
    // the maximum keeps at least one piece for a tiny sweep.
    int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    CGFloat step = sweep / segments;
    for (int i = 0; i < segments; ++i)
        appendSegment(sink, center, radius, start + i * step, step);
}

CGPoint minus(CGPoint a, CGPoint b) { return {a.x - b.x, a.y - b.y}; }
CGFloat length(CGPoint v) { return std::hypot(v.x, v.y); }

}  // namespace

void appendArc(PathSink& sink, CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise) {
    CGPoint start = onCircle(center, radius, startAngle);
    if (sink.hasCurrentPoint())
        sink.lineTo(start);
    else
        sink.moveTo(start);
    CGFloat sweep = endAngle - startAngle;
    // Tested before the fmod below, which would turn an exact full turn into 0 and lose the
    // circle.
    if (std::fabs(sweep) >= FullTurn) {
        sweep = clockwise ? -FullTurn : FullTurn;
    } else if (clockwise) {
        // fmod keeps the sign of the sweep, so a wrong direction is corrected by one turn: from 0
        // to a quarter turn clockwise becomes minus three quarters.
        sweep = std::fmod(sweep, FullTurn);
        if (sweep > 0)
            sweep -= FullTurn;
    } else {
        sweep = std::fmod(sweep, FullTurn);
        if (sweep < 0)
            sweep += FullTurn;
    }
    if (sweep != 0 && radius != 0)
        appendSweep(sink, center, radius, startAngle, sweep);
}

bool tangentArc(CGPoint start, CGPoint tangent1, CGPoint tangent2, CGFloat radius, CGPoint* touch1, CGPoint* touch2,
                CGPoint* center) {
    CGPoint toStart = minus(start, tangent1), toEnd = minus(tangent2, tangent1);
    CGFloat startLength = length(toStart), endLength = length(toEnd);
    if (radius <= 0 || startLength == 0 || endLength == 0)
        return false;
    CGPoint u{toStart.x / startLength, toStart.y / startLength}, v{toEnd.x / endLength, toEnd.y / endLength};
    // The sine of the angle between the two sides. Near zero the points are collinear, and the
    // divisions below would be by a vanishing tangent or a vanishing bisector.
    CGFloat cross = u.x * v.y - u.y * v.x;
    if (std::fabs(cross) < 1e-12)
        return false;
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
    CGFloat angle = std::acos(std::clamp(u.x * v.x + u.y * v.y, -1.0, 1.0));
    // The corner, a touch point and the centre form a right triangle with half the angle at the
    // corner. For a right angle and radius 10, the touch points lie 10 from the corner and the
    // centre 14.14 along the bisector.
    CGFloat distance = radius / std::tan(angle / 2);
    *touch1 = {tangent1.x + u.x * distance, tangent1.y + u.y * distance};
    *touch2 = {tangent1.x + v.x * distance, tangent1.y + v.y * distance};
    CGPoint bisector{u.x + v.x, u.y + v.y};
    CGFloat bisectorLength = length(bisector);
    CGFloat centerDistance = radius / std::sin(angle / 2);
    *center = {tangent1.x + bisector.x / bisectorLength * centerDistance,
               tangent1.y + bisector.y / bisectorLength * centerDistance};
    return true;
}

void appendArcToPoint(PathSink& sink, CGPoint tangent1, CGPoint tangent2, CGFloat radius) {
    if (!sink.hasCurrentPoint())
        return;
    CGPoint touch1, touch2, center;
    if (!tangentArc(sink.currentPoint(), tangent1, tangent2, radius, &touch1, &touch2, &center)) {
        sink.lineTo(tangent1);
        return;
    }
    sink.lineTo(touch1);
    CGFloat a0 = std::atan2(touch1.y - center.y, touch1.x - center.x);
    CGFloat a1 = std::atan2(touch2.y - center.y, touch2.x - center.x);
    // Picks the short way round, since a tangent arc spans less than half a turn: from 170 to -170
    // degrees the difference of -340 becomes 20.
    CGFloat sweep = std::remainder(a1 - a0, FullTurn);
    appendSweep(sink, center, radius, a0, sweep);
}

void appendEllipse(PathSink& sink, CGRect rect) {
    // A negative width or height would otherwise make a radius negative, which moves the starting
    // point or reverses the direction.
    rect = CGRectStandardize(rect);
    CGFloat rx = rect.size.width / 2, ry = rect.size.height / 2;
    CGFloat cx = rect.origin.x + rx, cy = rect.origin.y + ry;
    // The same 0.5523 as a quarter turn in appendSegment, because the tangent of an eighth of pi
    // is the square root of 2 less 1.
    CGFloat kx = rx * 4.0 / 3.0 * (std::numbers::sqrt2 - 1), ky = ry * 4.0 / 3.0 * (std::numbers::sqrt2 - 1);
    sink.moveTo({cx + rx, cy});
    sink.curveTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    sink.curveTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    sink.curveTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    sink.curveTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    sink.close();
}

void appendRect(PathSink& sink, CGRect rect) {
    // The rectangle is used as given: a negative width or height alone makes the subpath run the
    // other way round.
    sink.moveTo(rect.origin);
    sink.lineTo({rect.origin.x + rect.size.width, rect.origin.y});
    sink.lineTo({rect.origin.x + rect.size.width, rect.origin.y + rect.size.height});
    sink.lineTo({rect.origin.x, rect.origin.y + rect.size.height});
    sink.close();
}

}  // namespace vorn_cg
