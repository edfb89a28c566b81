#pragma once
// The pacing of an animation: a cubic Bézier curve from (0, 0) to (1, 1) whose two control
// points are given, read as progress (y) over elapsed fraction (x).
#include <array>

#include "platform/Foundation/CGGeometry.h"
#include "platform/Foundation/NSObject.h"

inline constexpr NSString* kCAMediaTimingFunctionLinear = NS("linear");
inline constexpr NSString* kCAMediaTimingFunctionEaseIn = NS("easeIn");
inline constexpr NSString* kCAMediaTimingFunctionEaseOut = NS("easeOut");
inline constexpr NSString* kCAMediaTimingFunctionEaseInEaseOut = NS("easeInEaseOut");
inline constexpr NSString* kCAMediaTimingFunctionDefault = NS("default");

class CAMediaTimingFunction : public NSObject {
    VORN_DECLARE_CLASS(CAMediaTimingFunction)
public:
    CAMediaTimingFunction(CGFloat c1x, CGFloat c1y, CGFloat c2x, CGFloat c2y);

    static Ref<CAMediaTimingFunction> functionWithControlPoints(CGFloat c1x, CGFloat c1y, CGFloat c2x, CGFloat c2y);
    // Null for a name that is none of the constants above.
    static Ref<CAMediaTimingFunction> functionWithName(NSString* name);

    // Index 0 is (0, 0), 3 is (1, 1).
    CGPoint controlPointAtIndex(size_t index) const;
    // Progress at an elapsed fraction in 0...1 (clamped).
    CGFloat valueAtTime(CGFloat fraction) const;

private:
    std::array<CGPoint, 4> _points;
};
