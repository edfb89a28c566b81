/*
 * Turns a colour function into a gradient once, at creation, so that drawing needs only the stops
 * and the geometry. Both creators go through the same sampling and return null when it refuses its
 * input. An axial shading is stored in the same fields as a radial one, with both radii zero.
 */
#include "platform/CoreGraphics/CGShading.h"

#include "platform/CoreGraphics/CGColor.h"
#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(CGShading, NSObject)

namespace {

// Enough stops that neighbouring samples differ by less than one level of an 8-bit channel for
// the smooth functions that colour pickers draw.
constexpr int ShadingSamples = 256;

Ref<CGGradient> sampleFunction(CGColorSpaceRef space, CGFunctionRef function) {
    if (!space || !function || space->model() == kCGColorSpaceModelPattern)
        return nullptr;
    size_t colorComponents = space->numberOfComponents();
    std::vector<CGGradient::Stop> stops;
    for (int i = 0; i < ShadingSamples; ++i) {
        // Dividing by 255 rather than 256 makes the stops reach both ends: i = 0 gives 0, i = 51
        // gives 0.2 and i = 255 gives exactly 1.
        CGFloat t = CGFloat(i) / (ShadingSamples - 1);
        std::vector<CGFloat> outputs = function->evaluate(t);
        // Forces the count the colour needs, components plus alpha. With three components, a
        // fourth value is filled in as 1 when missing and a fifth is dropped; a function answering
        // only two values gets 1 for its third component as well as for alpha.
        outputs.resize(colorComponents + 1, 1);
        CGGradient::Stop stop{t, {}};
        // Each stop is converted to RGBA here, so the gradient no longer depends on the colour
        // space.
        make<CGColor>(space, outputs)->getRGBA(stop.rgba);
        stops.push_back(stop);
    }
    return make<CGGradient>(std::move(stops));
}

}  // namespace

CGShading::CGShading(bool radial, CGPoint start, CGFloat startRadius, CGPoint end, CGFloat endRadius,
                     Ref<CGGradient> samples, bool extendStart, bool extendEnd)
    : _radial(radial),
      _start(start),
      _startRadius(startRadius),
      _end(end),
      _endRadius(endRadius),
      _samples(std::move(samples)),
      _extendStart(extendStart),
      _extendEnd(extendEnd) {}

Ref<CGShading> CGShadingCreateAxial(CGColorSpaceRef space, CGPoint start, CGPoint end, CGFunctionRef function,
                                    bool extendStart, bool extendEnd) {
    Ref<CGGradient> samples = sampleFunction(space, function);
    return samples ? make<CGShading>(false, start, 0, end, 0, samples, extendStart, extendEnd) : nullptr;
}

Ref<CGShading> CGShadingCreateRadial(CGColorSpaceRef space, CGPoint start, CGFloat startRadius, CGPoint end,
                                     CGFloat endRadius, CGFunctionRef function, bool extendStart, bool extendEnd) {
    Ref<CGGradient> samples = sampleFunction(space, function);
    return samples ? make<CGShading>(true, start, startRadius, end, endRadius, samples, extendStart, extendEnd)
                   : nullptr;
}
