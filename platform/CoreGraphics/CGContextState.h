#pragma once
// The part of a context's graphics state that Cairo does not keep itself (it keeps the clip
// path, line style and fill rule). For the files that implement CGContext.
#include <cairo.h>

#include <memory>

#include "platform/CoreGraphics/CGContext.h"

namespace vorn_cg {

inline cairo_matrix_t cairoMatrix(CGAffineTransform t) {
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return matrix;
}

// An 8-bit coverage surface of the device size, shared between saved states until changed.
using SharedMask = std::shared_ptr<cairo_surface_t>;
SharedMask makeMask(int width, int height);

}  // namespace vorn_cg

struct CGContext::GState {
    CGAffineTransform ctm = CGAffineTransformIdentity;
    Ref<CGColorSpace> fillSpace;
    Ref<CGColorSpace> strokeSpace;
    Ref<CGColor> fillColor;
    Ref<CGColor> strokeColor;
    CGFloat alpha = 1;
    CGBlendMode blendMode = kCGBlendModeNormal;
    CGSize shadowOffset{};
    CGFloat shadowBlur = 0;
    Ref<CGColor> shadowColor;
    CGInterpolationQuality interpolation = kCGInterpolationDefault;
    bool shouldAntialias = true;
    bool allowsAntialiasing = true;
    vorn_cg::SharedMask clipMask;
};
