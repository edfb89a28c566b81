#include "platform/UIKit/ScrollMotion.h"

#include <algorithm>
#include <cmath>

namespace vorn_uikit {

namespace {

CGFloat usableRate(CGFloat rate) { return std::clamp<CGFloat>(rate, 0.5, 0.9999); }

}  // namespace

AxisMotion::AxisMotion(CGFloat p0, CGFloat v0, CGFloat low, CGFloat high, CGFloat rate, bool bounces)
    : _p0(p0), _v0(v0), _rate(usableRate(rate)) {
    high = std::max(low, high);
    if (p0 < low || p0 > high) {
        const CGFloat edge = p0 < low ? low : high;
        if (bounces) {
            startSpring(0, edge, p0 - edge, v0);
        } else {
            _rest = edge;
            _end = 0;
        }
        return;
    }
    const CGFloat speed = std::fabs(v0);
    if (speed <= MinimumVelocity) {
        _rest = p0;
        return;
    }
    const CGFloat logRate = 1000 * std::log(_rate);
    _decayEnd = std::log(MinimumVelocity / speed) / logRate;
    // Where the decay would carry it: does it reach the edge it moves towards first?
    const CGFloat edge = v0 > 0 ? high : low;
    // p0 + v0 (r^(1000 t) - 1) / logRate = edge  =>  r^(1000 t) = 1 + (edge - p0) logRate / v0.
    const CGFloat reach = 1 + (edge - p0) * logRate / v0;
    if (reach > 0 && reach <= 1) {
        const NSTimeInterval hit = std::log(reach) / logRate;
        if (hit < _decayEnd) {
            _decayEnd = hit;
            if (bounces) {
                startSpring(hit, edge, 0, v0 * std::pow(_rate, 1000 * hit));
                return;
            }
            _rest = edge;
            _end = hit;
            return;
        }
    }
    _rest = decayAt(_decayEnd);
    _end = _decayEnd;
}

AxisMotion AxisMotion::glidingTo(CGFloat p0, CGFloat to, CGFloat low, CGFloat high, CGFloat rate) {
    high = std::max(low, high);
    if (p0 < low || p0 > high)
        return AxisMotion(p0, 0, low, high, rate, true);
    to = std::clamp(to, low, high);
    const CGFloat way = to - p0;
    if (way == 0)
        return AxisMotion(p0, 0, low, high, rate, false);
    // The decay from v0 down to the minimum velocity covers (|v0| - MinimumVelocity) / -logRate.
    const CGFloat speed = std::fabs(way) * -1000 * std::log(usableRate(rate)) + MinimumVelocity;
    AxisMotion motion(p0, way > 0 ? speed : -speed, low, high, rate, false);
    // The decay's end is `to` but for rounding; rest where the turn said, not a hair beside it.
    motion._rest = to;
    return motion;
}

CGFloat AxisMotion::decayAt(NSTimeInterval t) const {
    const CGFloat logRate = 1000 * std::log(_rate);
    return _p0 + _v0 * (std::pow(_rate, 1000 * t) - 1) / logRate;
}

// x(tau) = edge + (d0 + (v0 + w d0) tau) e^(-w tau): the critically damped spring.
CGFloat AxisMotion::springAt(NSTimeInterval tau) const {
    const CGFloat w = SpringRate;
    return _edge + (_springDisplacement + (_springVelocity + w * _springDisplacement) * tau) * std::exp(-w * tau);
}

void AxisMotion::startSpring(NSTimeInterval at, CGFloat edge, CGFloat displacement, CGFloat velocity) {
    _spring = true;
    _decayEnd = at;
    _edge = edge;
    _springDisplacement = displacement;
    _springVelocity = velocity;
    _rest = edge;
    // Rather than solve for the moment it settles, step milliseconds from the start: it is done
    // once it heads back to the edge and comes within the rest distance (from its farthest point
    // on, its displacement only shrinks).
    NSTimeInterval tau = 0;
    CGFloat previous = std::fabs(displacement);
    bool turned = false;
    for (int step = 1; step <= 20000; ++step) {
        tau = step / 1000.0;
        const CGFloat now = std::fabs(springAt(tau) - edge);
        if (now < previous)
            turned = true;
        previous = now;
        if (turned && now <= SpringRest)
            break;
    }
    _end = at + tau;
}

CGFloat AxisMotion::positionAt(NSTimeInterval t) const {
    if (t >= _end)
        return _rest;
    if (t < _decayEnd || !_spring)
        return decayAt(std::max<NSTimeInterval>(0, t));
    return springAt(t - _decayEnd);
}

}  // namespace vorn_uikit
