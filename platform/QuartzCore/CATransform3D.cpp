/*
 * Flattens a transform into sixteen entries and rebuilds it in the same row order, so m41 sits at
 * index 12 both ways.
 */
#include "platform/QuartzCore/CATransform3D.h"

namespace vorn_quartz {

TransformEntries entriesOf(const CATransform3D& m) {
    return {m.m11, m.m12, m.m13, m.m14, m.m21, m.m22, m.m23, m.m24,
            m.m31, m.m32, m.m33, m.m34, m.m41, m.m42, m.m43, m.m44};
}

CATransform3D transformOf(const TransformEntries& e) {
    return {e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11], e[12], e[13], e[14], e[15]};
}

}  // namespace vorn_quartz
