#pragma once
// The free motion of one axis of a scroll view once the finger has lifted, as a function of the
// time since it began, so that where it stands at a frame does not depend on when the frames
// before it fell (a real display and a virtual clock show the same offsets at the same times).
//
// Inside the range the velocity decays geometrically: by the deceleration rate every
// millisecond, v(t) = v0 * rate^(1000 t), until it falls below MinimumVelocity. Past an edge (or
// from the moment the decay reaches one, when the view bounces) a critically damped spring pulls
// the position back to the edge; without bouncing the motion stops at the edge.
#include "platform/Foundation/CGGeometry.h"
#include "platform/Foundation/NSTypes.h"

namespace vorn_uikit {

class AxisMotion {
public:
    // Points per second below which a decaying motion stops.
    static constexpr CGFloat MinimumVelocity = 20;
    // The spring's rate, per second: the larger, the stiffer.
    static constexpr CGFloat SpringRate = 12;
    // How close to the edge the spring must come (after its farthest point) to stop there.
    static constexpr CGFloat SpringRest = 0.5;

    AxisMotion() = default;
    // From position p0 at velocity v0 (points per second) within [low, high] (high >= low).
    AxisMotion(CGFloat p0, CGFloat v0, CGFloat low, CGFloat high, CGFloat rate, bool bounces);
    // The decay that comes to rest exactly at `to` (held within [low, high]): it starts at the
    // velocity whose decay covers the way there, (|to - p0| * -1000 ln rate + MinimumVelocity),
    // so a turn of the wheel glides as a flick does and stops where the turn says. From beyond
    // an edge it springs back to the edge instead.
    static AxisMotion glidingTo(CGFloat p0, CGFloat to, CGFloat low, CGFloat high, CGFloat rate);

    CGFloat positionAt(NSTimeInterval t) const;
    bool isFinishedAt(NSTimeInterval t) const { return t >= _end; }
    NSTimeInterval duration() const { return _end; }
    CGFloat restingPosition() const { return _rest; }
    // Whether the motion moves at all (a still axis inside its range does not).
    bool moves() const { return _end > 0; }

private:
    CGFloat decayAt(NSTimeInterval t) const;
    CGFloat springAt(NSTimeInterval tau) const;
    void startSpring(NSTimeInterval at, CGFloat edge, CGFloat displacement, CGFloat velocity);

    CGFloat _p0 = 0, _v0 = 0, _rate = 0.998;
    // The decay lasts until _decayEnd; the spring (if any) starts then, from _edge.
    NSTimeInterval _decayEnd = 0;
    bool _spring = false;
    CGFloat _edge = 0, _springDisplacement = 0, _springVelocity = 0;
    NSTimeInterval _end = 0;
    CGFloat _rest = 0;
};

}  // namespace vorn_uikit
