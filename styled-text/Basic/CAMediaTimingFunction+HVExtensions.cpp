/*
 * Hands out shared timing functions that are built once, on the first request, and detached from
 * their owning references, so callers get plain pointers that stay valid and are not theirs to
 * release.
 */
#include "styled-text/Basic/CAMediaTimingFunction+HVExtensions.h"

#include <array>

CAMediaTimingFunction* functionCompatibleWithDefault() {
    static CAMediaTimingFunction* const function =
        CAMediaTimingFunction::functionWithControlPoints(0.25, 0.1, 0.25, 1.0).leakRef();
    return function;
}

CAMediaTimingFunction* mediaTimingFunctionForUIViewAnimationCurve(NSInteger curve) {
    static const std::array<CAMediaTimingFunction*, 4> functions = {
        CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut).leakRef(),
        CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseIn).leakRef(),
        CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut).leakRef(),
        CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear).leakRef(),
    };
    // The range test runs on the signed value before the cast to size_t, so -1 or 4 gets the
    // linear entry instead of indexing outside the array.
    if (curve < 0 || curve >= static_cast<NSInteger>(functions.size()))
        return functions[3];
    return functions[static_cast<size_t>(curve)];
}
