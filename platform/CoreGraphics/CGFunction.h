#pragma once
// A function from a domain of inputs to a range of outputs, evaluated by a callback; shadings
// read their colours from one.
#include <vector>

#include "platform/Foundation/NSObject.h"

using CGFunctionEvaluateCallback = void (*)(void* info, const CGFloat* inputs, CGFloat* outputs);
using CGFunctionReleaseInfoCallback = void (*)(void* info);

struct CGFunctionCallbacks {
    unsigned int version;
    CGFunctionEvaluateCallback evaluate;
    CGFunctionReleaseInfoCallback releaseInfo;
};

class CGFunction : public NSObject {
    VORN_DECLARE_CLASS(CGFunction)
public:
    CGFunction() = default;
    CGFunction(void* info, std::vector<CGFloat> domain, size_t rangeDimension, std::vector<CGFloat> range,
               const CGFunctionCallbacks& callbacks);
    ~CGFunction() override;

    size_t rangeDimension() const { return _rangeDimension; }
    // The outputs for one input, the input clipped to the domain and the outputs to the range.
    std::vector<CGFloat> evaluate(CGFloat input) const;

private:
    void* _info = nullptr;
    std::vector<CGFloat> _domain;
    size_t _rangeDimension = 0;
    std::vector<CGFloat> _range;
    CGFunctionCallbacks _callbacks{};
};

using CGFunctionRef = CGFunction*;

// domain: domainDimension pairs of bounds (or null); range: rangeDimension pairs (or null).
Ref<CGFunction> CGFunctionCreate(void* info, size_t domainDimension, const CGFloat* domain, size_t rangeDimension,
                                 const CGFloat* range, const CGFunctionCallbacks* callbacks);
