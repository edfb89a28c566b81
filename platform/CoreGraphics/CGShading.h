#pragma once
// An axial or radial blend whose colour at each parameter t in 0...1 comes from a function.
// Drawn by sampling the function into a gradient of many stops.
#include "platform/CoreGraphics/CGColorSpace.h"
#include "platform/CoreGraphics/CGFunction.h"
#include "platform/CoreGraphics/CGGradient.h"
#include "platform/CoreGraphics/CGGeometry.h"

class CGShading : public NSObject {
    VORN_DECLARE_CLASS(CGShading)
public:
    CGShading() = default;
    CGShading(bool radial, CGPoint start, CGFloat startRadius, CGPoint end, CGFloat endRadius, Ref<CGGradient> samples,
              bool extendStart, bool extendEnd);

    bool isRadial() const { return _radial; }
    CGPoint start() const { return _start; }
    CGPoint end() const { return _end; }
    CGFloat startRadius() const { return _startRadius; }
    CGFloat endRadius() const { return _endRadius; }
    CGGradient* samples() const { return _samples.get(); }
    bool extendStart() const { return _extendStart; }
    bool extendEnd() const { return _extendEnd; }

private:
    bool _radial = false;
    CGPoint _start;
    CGFloat _startRadius = 0;
    CGPoint _end;
    CGFloat _endRadius = 0;
    Ref<CGGradient> _samples;
    bool _extendStart = false;
    bool _extendEnd = false;
};

using CGShadingRef = CGShading*;

// The function answers the space's components plus alpha (alpha 1 when it answers fewer).
Ref<CGShading> CGShadingCreateAxial(CGColorSpaceRef space, CGPoint start, CGPoint end, CGFunctionRef function,
                                    bool extendStart, bool extendEnd);
Ref<CGShading> CGShadingCreateRadial(CGColorSpaceRef space, CGPoint start, CGFloat startRadius, CGPoint end,
                                     CGFloat endRadius, CGFunctionRef function, bool extendStart, bool extendEnd);
