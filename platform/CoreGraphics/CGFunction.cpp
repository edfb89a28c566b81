/*
 * Wraps a caller's callback as a function of one input and one or more outputs. Creation copies
 * the bounds and the callback table, and evaluation clamps the input, runs the callback, then
 * clamps the outputs. The info pointer goes back through releaseInfo on destruction.
 */
#include "platform/CoreGraphics/CGFunction.h"

#include <algorithm>

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(CGFunction, NSObject)

CGFunction::CGFunction(void* info, std::vector<CGFloat> domain, size_t rangeDimension, std::vector<CGFloat> range,
                       const CGFunctionCallbacks& callbacks)
    : _info(info),
      _domain(std::move(domain)),
      _rangeDimension(rangeDimension),
      _range(std::move(range)),
      _callbacks(callbacks) {}

CGFunction::~CGFunction() {
    if (_callbacks.releaseInfo)
        _callbacks.releaseInfo(_info);
}

std::vector<CGFloat> CGFunction::evaluate(CGFloat input) const {
    // Bounds may come in either order: with a domain of 1, 0 an input of 1.5 becomes 1.
    if (_domain.size() >= 2)
        input = std::clamp(input, std::min(_domain[0], _domain[1]), std::max(_domain[0], _domain[1]));
    std::vector<CGFloat> outputs(_rangeDimension, 0);
    if (_callbacks.evaluate)
        _callbacks.evaluate(_info, &input, outputs.data());
    // Output i is held between entries 2i and 2i + 1; without a range the outputs stay as the
    // callback left them.
    for (size_t i = 0; i < _rangeDimension && 2 * i + 1 < _range.size(); ++i)
        outputs[i] = std::clamp(outputs[i], _range[2 * i], _range[2 * i + 1]);
    return outputs;
}

Ref<CGFunction> CGFunctionCreate(void* info, size_t domainDimension, const CGFloat* domain, size_t rangeDimension,
                                 const CGFloat* range, const CGFunctionCallbacks* callbacks) {
    // On rejection releaseInfo is not called, so info stays with the caller.
    if (!callbacks || !callbacks->evaluate || domainDimension != 1 || rangeDimension == 0)
        return nullptr;
    std::vector<CGFloat> domainBounds = domain ? std::vector<CGFloat>(domain, domain + 2) : std::vector<CGFloat>{};
    std::vector<CGFloat> rangeBounds =
        range ? std::vector<CGFloat>(range, range + 2 * rangeDimension) : std::vector<CGFloat>{};
    return make<CGFunction>(info, std::move(domainBounds), rangeDimension, std::move(rangeBounds), *callbacks);
}
