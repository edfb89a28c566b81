/*
 * Checks which elements the path functions record and where their points lie. Paths are read back
 * through CGPathApply into a plain list, which the tests compare with coordinates worked out
 * separately by trigonometry or by hand. Curves are checked by sampling them against the circle
 * they stand for. The last test draws one outline through a bitmap context and through the path
 * functions and expects the same elements from both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/CoreGraphics/CGPath.h"

namespace {

struct Recorded {
    CGPathElementType type;
    std::vector<CGPoint> points;
};

std::vector<Recorded> elementsOf(CGPathRef path) {
    std::vector<Recorded> out;
    // The applier is a plain function pointer, so the lambda captures nothing and the output list
    // travels through the info argument.
    CGPathApply(path, &out, [](void* info, const CGPathElement* element) {
        static constexpr int Counts[] = {1, 1, 2, 3, 0};
        auto* list = static_cast<std::vector<Recorded>*>(info);
        // The points are copied out here because the element handed to the callback is only lent
        // for the call.
        list->push_back({element->type, std::vector<CGPoint>(element->points, element->points + Counts[element->type])});
    });
    return out;
}

void expectNear(CGPoint actual, CGPoint expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

double distance(CGPoint a, CGPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The cubic Bézier polynomial written out: t = 0 gives p0, t = 1 gives p3, and the weights add up
// to 1 in between.
CGPoint bezierAt(CGPoint p0, CGPoint p1, CGPoint p2, CGPoint p3, double t) {
    double u = 1 - t;
    return {u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
            u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y};
}

// Every curve of the path from `start` stays on the circle within a small fraction of the radius.
void expectOnCircle(const std::vector<Recorded>& elements, size_t first, CGPoint start, CGPoint center, double radius) {
    // A curve element does not hold its own starting point, so the end of the previous one is
    // carried along, beginning with the point before the first curve.
    CGPoint previous = start;
    for (size_t i = first; i < elements.size(); ++i) {
        ASSERT_EQ(elements[i].type, kCGPathElementAddCurveToPoint);
        const std::vector<CGPoint>& p = elements[i].points;
        // The usual cubic for a quarter circle strays by roughly 0.027% of the radius, which fits
        // just inside 3e-4. One curve stretched over a half turn would be off by about 1.7% at t =
        // 0.25 and fail.
        for (double t : {0.0, 0.25, 0.5, 0.75, 1.0})
            EXPECT_NEAR(distance(bezierAt(previous, p[0], p[1], p[2], t), center), radius, radius * 3e-4);
        previous = p[2];
    }
}

TEST(CGPath, RectanglesAndEllipsesAreClosedSubpathsInTheirElementOrder) {
    Ref<CGMutablePath> path = CGPathCreateMutable();
    CGPathAddRect(path.get(), nullptr, CGRectMake(1, 2, 10, 20));
    std::vector<Recorded> elements = elementsOf(path.get());
    // One move, three lines and a close: the fourth side has no line of its own, as the close
    // draws it.
    ASSERT_EQ(elements.size(), 5u);
    EXPECT_EQ(elements[0].type, kCGPathElementMoveToPoint);
    expectNear(elements[0].points[0], {1, 2});
    expectNear(elements[1].points[0], {11, 2});
    expectNear(elements[2].points[0], {11, 22});
    expectNear(elements[3].points[0], {1, 22});
    EXPECT_EQ(elements[4].type, kCGPathElementCloseSubpath);
    // The last point added was (1, 22), so this shows that closing takes the current point back to
    // the start of the subpath.
    EXPECT_TRUE(CGPointEqualToPoint(CGPathGetCurrentPoint(path.get()), CGPointMake(1, 2)));

    Ref<CGPath> ellipse = CGPathCreateWithEllipseInRect(CGRectMake(0, 0, 20, 20), nullptr);
    elements = elementsOf(ellipse.get());
    // A move, four quarter turns and a close.
    ASSERT_EQ(elements.size(), 6u);
    expectNear(elements[0].points[0], {20, 10});
    // Counter-clockwise in a y-up space: the first quarter ends at the top.
    expectNear(elements[1].points[2], {10, 20});
    // The closing element is cut off because the helper accepts nothing but curves from the given
    // index on.
    expectOnCircle(std::vector<Recorded>(elements.begin(), elements.end() - 1), 1, {20, 10}, {10, 10}, 10);
    // The box covers control points too, yet stays 20 by 20, because the control points of quarter
    // turns that start on the axes lie on the sides of that box.
    EXPECT_TRUE(CGRectEqualToRect(CGPathGetBoundingBox(ellipse.get()), CGRectMake(0, 0, 20, 20)));
}

TEST(CGPath, ArcsRunTheRequestedWayInQuarterTurnCurves) {
    struct Case {
        double start, end;
        bool clockwise;
        double sweep;  // signed, as the arc should turn
    };
    const double pi = std::numbers::pi;
    // The direction decides the sweep, not the shorter way: from 0 to a quarter turn clockwise
    // goes the long way round, three quarters. A difference of exactly one turn stays a full
    // circle, and the clockwise arc to 5 pi is expected to make a single full turn.
    const Case cases[] = {
        {0, pi / 2, false, pi / 2},     {0, pi / 2, true, -3 * pi / 2}, {0, -pi / 2, false, 3 * pi / 2},
        {pi, 0, true, -pi},             {0, 2 * pi, false, 2 * pi},     {0, 5 * pi, true, -2 * pi},
        {0.3, 0.3 + 0.1, false, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end << (c.clockwise ? " clockwise" : ""));
        Ref<CGMutablePath> path = CGPathCreateMutable();
        CGPathAddArc(path.get(), nullptr, 5, 7, 3, c.start, c.end, c.clockwise);
        std::vector<Recorded> elements = elementsOf(path.get());
        ASSERT_GE(elements.size(), 2u);
        // A fresh path has no current point, so the arc opens with a move rather than a joining
        // line.
        EXPECT_EQ(elements[0].type, kCGPathElementMoveToPoint);
        CGPoint start{5 + 3 * std::cos(c.start), 7 + 3 * std::sin(c.start)};
        expectNear(elements[0].points[0], start);
        // The sweep is counted in quarter turns and rounded up: 3 pi / 2 needs 3 curves and 0.1
        // needs 1. The small subtraction keeps a rounding error from turning an exact 3 into 4.
        size_t expectedCurves = static_cast<size_t>(std::ceil(std::fabs(c.sweep) / (pi / 2) - 1e-9));
        EXPECT_EQ(elements.size() - 1, expectedCurves);
        double endAngle = c.start + c.sweep;
        expectNear(elements.back().points[2], {5 + 3 * std::cos(endAngle), 7 + 3 * std::sin(endAngle)});
        expectOnCircle(elements, 1, start, {5, 7}, 3);
        // The first control point leaves the start along the direction of turning.
        CGPoint leave{elements[1].points[0].x - start.x, elements[1].points[0].y - start.y};
        // The cross product of the outward radius and the leaving direction is positive for a
        // counter-clockwise start. At angle 0 it is simply the y part of that direction.
        double turning = std::cos(c.start) * leave.y - std::sin(c.start) * leave.x;
        EXPECT_EQ(turning > 0, c.sweep > 0);
    }
}

TEST(CGPath, AnArcAfterACurrentPointJoinsItWithALine) {
    Ref<CGMutablePath> path = CGPathCreateMutable();
    CGPathMoveToPoint(path.get(), nullptr, 0, 0);
    // The arc starts at pi on a circle of radius 2 around (10, 0), which is (8, 0); the line from
    // the origin must end there.
    CGPathAddArc(path.get(), nullptr, 10, 0, 2, std::numbers::pi, 0, true);
    std::vector<Recorded> elements = elementsOf(path.get());
    ASSERT_EQ(elements[1].type, kCGPathElementAddLineToPoint);
    expectNear(elements[1].points[0], {8, 0});
    // Clockwise from the left over the top of a y-up circle.
    expectNear(elements[2].points[2], {10, 2});
}

// The tangent points found here by a different route: intersecting each line with the circle's
// foot point, the centre taken from the bisector through the angle's half-tangent.
TEST(CGPath, ArcToPointTouchesBothLinesAtTheirTangentPoints) {
    struct Case {
        CGPoint start, corner, end;
        double radius;
    };
    const Case cases[] = {
        {{0, 0}, {10, 0}, {10, 10}, 5},     // a right angle
        {{0, 0}, {10, 0}, {0, 10}, 2},      // an acute angle, turning back
        {{-5, 3}, {4, 1}, {20, 12}, 7},     // an obtuse angle, turning left
        {{0, 10}, {0, 0}, {10, 0}, 3},      // turning the other way
        {{1, 1}, {6, 8}, {-3, 9}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "corner " << c.corner.x << "," << c.corner.y);
        Ref<CGMutablePath> path = CGPathCreateMutable();
        CGPathMoveToPoint(path.get(), nullptr, c.start.x, c.start.y);
        CGPathAddArcToPoint(path.get(), nullptr, c.corner.x, c.corner.y, c.end.x, c.end.y, c.radius);
        std::vector<Recorded> elements = elementsOf(path.get());
        // A move, the line to the first tangent point and at least one curve; the checks below
        // index into all three.
        ASSERT_GE(elements.size(), 3u);

        double a1 = std::atan2(c.start.y - c.corner.y, c.start.x - c.corner.x);
        double a2 = std::atan2(c.end.y - c.corner.y, c.end.x - c.corner.x);
        // The remainder brings the difference of the two directions into the range from -pi to pi,
        // so a pair on either side of the atan2 jump still gives the angle between the lines.
        double half = std::fabs(std::remainder(a2 - a1, 2 * std::numbers::pi)) / 2;
        // The distance from the corner to each tangent point is the radius over the tangent of the
        // half angle. In the first case that is 5 / tan 45° = 5, giving (5, 0) and (10, 5).
        double along = c.radius * std::cos(half) / std::sin(half);
        CGPoint touch1{c.corner.x + along * std::cos(a1), c.corner.y + along * std::sin(a1)};
        CGPoint touch2{c.corner.x + along * std::cos(a2), c.corner.y + along * std::sin(a2)};
        // Adding unit vectors avoids averaging the angles themselves, where 170° and -170° would
        // give 0° instead of 180°. In the first case the bisector points at 135° and the centre
        // lies 7.07 from the corner, at (5, 5).
        double bisector = std::atan2(std::sin(a1) + std::sin(a2), std::cos(a1) + std::cos(a2));
        double hypotenuse = std::hypot(along, c.radius);
        CGPoint center{c.corner.x + hypotenuse * std::cos(bisector), c.corner.y + hypotenuse * std::sin(bisector)};

        EXPECT_EQ(elements[1].type, kCGPathElementAddLineToPoint);
        expectNear(elements[1].points[0], touch1, 1e-9);
        expectNear(elements.back().points[2], touch2, 1e-9);
        expectOnCircle(elements, 2, touch1, center, c.radius);
    }
}

TEST(CGPath, ArcToPointWithoutAnArcDrawsALineOrNothing) {
    struct Case {
        const char* what;
        bool move;
        CGPoint corner, end;
        double radius;
        size_t elements;
    };
    // Where no arc fits, a line to the corner is expected, also when the corner is the current
    // point and the line has no length. Without a current point nothing is recorded.
    const Case cases[] = {
        {"collinear points", true, {5, 0}, {10, 0}, 2, 2},
        {"zero radius", true, {5, 0}, {5, 5}, 0, 2},
        {"corner at the current point", true, {0, 0}, {5, 5}, 2, 2},
        {"no current point", false, {5, 0}, {5, 5}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<CGMutablePath> path = CGPathCreateMutable();
        if (c.move)
            CGPathMoveToPoint(path.get(), nullptr, 0, 0);
        CGPathAddArcToPoint(path.get(), nullptr, c.corner.x, c.corner.y, c.end.x, c.end.y, c.radius);
        std::vector<Recorded> elements = elementsOf(path.get());
        ASSERT_EQ(elements.size(), c.elements);
        if (c.elements == 2) {
            EXPECT_EQ(elements[1].type, kCGPathElementAddLineToPoint);
            // The line stops at the corner; the end point only gives a direction and is not
            // reached.
            expectNear(elements[1].points[0], c.corner);
        }
    }
}

TEST(CGPath, TransformsApplyToTheGeometryTheyAreGivenWith) {
    // The scale acts first and the shift second, so x becomes 2x + 100 and y is unchanged.
    CGAffineTransform m = CGAffineTransformScale(CGAffineTransformMakeTranslation(100, 0), 2, 1);
    Ref<CGMutablePath> path = CGPathCreateMutable();
    CGPathMoveToPoint(path.get(), &m, 0, 0);
    CGPathAddArcToPoint(path.get(), &m, 10, 0, 10, 10, 5);
    std::vector<Recorded> elements = elementsOf(path.get());
    // The tangent points of the untransformed corner, then stretched.
    expectNear(elements[1].points[0], {110, 0});
    // Untransformed, the arc touches at (5, 0) and (10, 5), which map to (110, 0) and (120, 5).
    // Had the radius been applied after the transform, the first touch would be at (115, 0).
    expectNear(elements.back().points[2], {120, 5});

    Ref<CGMutablePath> copy = CGPathCreateMutable();
    CGAffineTransform shift = CGAffineTransformMakeTranslation(0, 1);
    CGPathAddPath(copy.get(), &shift, path.get());
    CGRect box = CGPathGetBoundingBox(copy.get()), original = CGPathGetBoundingBox(path.get());
    EXPECT_NEAR(box.origin.y, original.origin.y + 1, 1e-12);
    EXPECT_NEAR(box.size.height, original.size.height, 1e-12);
    // The shifted path has the same shape but other points, and equality compares points exactly;
    // the plain copy below therefore has to reproduce each coordinate.
    EXPECT_FALSE(CGPathEqualToPath(copy.get(), path.get()));
    EXPECT_TRUE(CGPathEqualToPath(CGPathCreateCopy(path.get()).get(), path.get()));
}

TEST(CGPath, LinesAndCurvesNeedACurrentPoint) {
    // With no move before them, the line, the curve and the close must all leave the list empty,
    // and an empty list has a null box rather than a zero one.
    Ref<CGMutablePath> path = CGPathCreateMutable();
    CGPathAddLineToPoint(path.get(), nullptr, 1, 1);
    CGPathAddCurveToPoint(path.get(), nullptr, 1, 1, 2, 2, 3, 3);
    CGPathCloseSubpath(path.get());
    EXPECT_TRUE(CGPathIsEmpty(path.get()));
    EXPECT_TRUE(CGRectIsNull(CGPathGetBoundingBox(path.get())));
}

// The context builds its path with the same geometry, through its transform; Cairo keeps device
// coordinates in 24.8 fixed point.
TEST(CGPath, AContextPathHoldsTheSameElementsInUserSpace) {
    Ref<CGContext> context = CGBitmapContextCreate(nullptr, 4, 4, 8, 0, CGColorSpaceCreateDeviceRGB().get(),
                                                   kCGImageAlphaPremultipliedLast);
    // The scale makes device coordinates differ from user ones, so the comparison fails unless the
    // copied path is mapped back.
    CGContextScaleCTM(context.get(), 2, 2);
    CGContextMoveToPoint(context.get(), 1, 1);
    CGContextAddArcToPoint(context.get(), 10, 1, 10, 10, 3);
    CGContextAddArc(context.get(), 4, 4, 2, 0, 1, 0);
    CGContextAddQuadCurveToPoint(context.get(), 0, 0, 3, 3);
    CGContextClosePath(context.get());

    Ref<CGMutablePath> expected = CGPathCreateMutable();
    CGPathMoveToPoint(expected.get(), nullptr, 1, 1);
    CGPathAddArcToPoint(expected.get(), nullptr, 10, 1, 10, 10, 3);
    CGPathAddArc(expected.get(), nullptr, 4, 4, 2, 0, 1, false);
    CGPathCloseSubpath(expected.get());

    Ref<CGPath> actual = CGContextCopyPath(context.get());
    std::vector<Recorded> got = elementsOf(actual.get()), want = elementsOf(expected.get());
    ASSERT_EQ(got.size(), want.size() + 1);  // the quadratic curve, as a cubic
    // Indices agree only ahead of the extra curve, so the loop stays short of the end. One
    // fixed-point step of 1/256 in device space is 1/512 in user space under the scale of 2, which
    // the tolerance covers.
    for (size_t i = 0; i + 2 < want.size(); ++i)
        for (size_t p = 0; p < want[i].points.size(); ++p)
            expectNear(got[i].points[p], want[i].points[p], 1.0 / 256);
    EXPECT_EQ(got.back().type, kCGPathElementCloseSubpath);
    // The start (1, 1) is (2, 2) in device space, which fixed point holds exactly, so the tight
    // tolerance applies here.
    expectNear(CGContextGetPathCurrentPoint(context.get()), {1, 1}, 1e-9);
}

}  // namespace
