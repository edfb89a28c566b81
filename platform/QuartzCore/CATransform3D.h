#pragma once
// A layer's 4-by-4 transform in row-vector form: a point (x, y, z, 1) times the matrix. Drawing
// applies only its affine part (the rows and columns of x, y and the translation); the depth and
// perspective entries are kept for those who read them.
#include <array>

#include "platform/CoreGraphics/CGAffineTransform.h"

struct CATransform3D {
    CGFloat m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    CGFloat m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    CGFloat m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    CGFloat m41 = 0, m42 = 0, m43 = 0, m44 = 1;

    bool operator==(const CATransform3D&) const = default;
};

inline constexpr CATransform3D CATransform3DIdentity{};

inline bool CATransform3DIsIdentity(CATransform3D t) { return t == CATransform3DIdentity; }
inline bool CATransform3DEqualToTransform(CATransform3D a, CATransform3D b) { return a == b; }

inline CATransform3D CATransform3DMakeAffineTransform(CGAffineTransform t) {
    CATransform3D m;
    m.m11 = t.a, m.m12 = t.b, m.m21 = t.c, m.m22 = t.d, m.m41 = t.tx, m.m42 = t.ty;
    return m;
}

inline CGAffineTransform CATransform3DGetAffineTransform(CATransform3D m) {
    return CGAffineTransformMake(m.m11, m.m12, m.m21, m.m22, m.m41, m.m42);
}

inline CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz) {
    CATransform3D m;
    m.m11 = sx, m.m22 = sy, m.m33 = sz;
    return m;
}

namespace vorn_quartz {

// The sixteen entries row by row, and the transform of such entries.
using TransformEntries = std::array<CGFloat, 16>;
TransformEntries entriesOf(const CATransform3D& m);
CATransform3D transformOf(const TransformEntries& e);

}  // namespace vorn_quartz
