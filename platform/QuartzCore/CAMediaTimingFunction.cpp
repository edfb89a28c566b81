/*
 * Maps elapsed time to progress along a cubic Bézier curve with fixed ends at (0, 0) and (1, 1).
 * The curve is given by a parameter t, not by x, so valueAtTime first solves x(t) = fraction and
 * then evaluates y at that t. The constructor clamps the x of both control points but not their y,
 * so progress can leave 0...1 on the way.
 */
#include "platform/QuartzCore/CAMediaTimingFunction.h"

#include <algorithm>
#include <cmath>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(CAMediaTimingFunction, NSObject)

CAMediaTimingFunction::CAMediaTimingFunction(CGFloat c1x, CGFloat c1y, CGFloat c2x, CGFloat c2y)
    : _points{CGPointMake(0, 0), CGPointMake(std::clamp<CGFloat>(c1x, 0, 1), c1y),
              CGPointMake(std::clamp<CGFloat>(c2x, 0, 1), c2y), CGPointMake(1, 1)} {}

Ref<CAMediaTimingFunction> CAMediaTimingFunction::functionWithControlPoints(CGFloat c1x, CGFloat c1y, CGFloat c2x,
                                                                           CGFloat c2y) {
    return make<CAMediaTimingFunction>(c1x, c1y, c2x, c2y);
}

// The table holds the two inner control points for each name. Linear puts them on the ends, which
// makes x(t) and y(t) equal, so progress is the fraction itself.
Ref<CAMediaTimingFunction> CAMediaTimingFunction::functionWithName(NSString* name) {
    struct Named {
        NSString* name;
        CGFloat c1x, c1y, c2x, c2y;
    };
    static const Named named[] = {
        {kCAMediaTimingFunctionLinear, 0, 0, 1, 1},
        {kCAMediaTimingFunctionEaseIn, 0.42, 0, 1, 1},
        {kCAMediaTimingFunctionEaseOut, 0, 0, 0.58, 1},
        {kCAMediaTimingFunctionEaseInEaseOut, 0.42, 0, 0.58, 1},
        {kCAMediaTimingFunctionDefault, 0.25, 0.1, 0.25, 1},
    };
    for (const auto& entry : named)
        if (name && name->isEqualToString(entry.name))
            return functionWithControlPoints(entry.c1x, entry.c1y, entry.c2x, entry.c2y);
    return nullptr;
}

// Checked access: an index above 3 throws std::out_of_range.
CGPoint CAMediaTimingFunction::controlPointAtIndex(size_t index) const { return _points.at(index); }

namespace {

// One coordinate of the curve and its derivative at the curve parameter t.
CGFloat bezier(CGFloat p1, CGFloat p2, CGFloat t) {
    const CGFloat u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

CGFloat bezierSlope(CGFloat p1, CGFloat p2, CGFloat t) {
    // The derivative of bezier with the end values 0 and 1 already put in, so it must change
    // together with bezier.
    const CGFloat u = 1 - t;
    return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}

}  // namespace

CGFloat CAMediaTimingFunction::valueAtTime(CGFloat fraction) const {
    const CGFloat x = std::clamp<CGFloat>(fraction, 0, 1);
    const CGFloat x1 = _points[1].x, x2 = _points[2].x;
    // x(t) rises monotonically because both control x lie in 0...1: Newton's steps from a good
    // guess, then bisection where the slope is too flat for them.
    CGFloat t = x;
    for (int step = 0; step < 8; ++step) {
        const CGFloat error = bezier(x1, x2, t) - x;
        if (std::fabs(error) < 1e-9)
            return bezier(_points[1].y, _points[2].y, t);
        const CGFloat slope = bezierSlope(x1, x2, t);
        // Dividing by a slope near 0 would throw t far off. With x1 = 1 and x2 = 0 the slope at t
        // = 0.5 is 0.75 - 1.5 + 0.75 = 0.
        if (std::fabs(slope) < 1e-6)
            break;
        t = std::clamp<CGFloat>(t - error / slope, 0, 1);
    }
    // Starts afresh from the whole range, so wherever Newton's steps ended has no effect. The root
    // stays between low and high because x(t) does not fall; about 40 halvings bring the gap below
    // 1e-12.
    CGFloat low = 0, high = 1;
    t = x;
    for (int step = 0; step < 60 && high - low > 1e-12; ++step) {
        if (bezier(x1, x2, t) < x)
            low = t;
        else
            high = t;
        t = (low + high) / 2;
    }
    return bezier(_points[1].y, _points[2].y, t);
}
