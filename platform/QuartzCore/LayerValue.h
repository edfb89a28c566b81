#pragma once
// Arithmetic on the values a layer animates: numbers, boxed points, sizes, rectangles and
// transforms, and colours. Values of other kinds (or mismatched kinds) do not blend: the first
// shows until the end, then the second.
#include "platform/Foundation/NSObject.h"
#include "platform/Foundation/CGGeometry.h"

namespace LayerValue {

id interpolate(NSObject* from, NSObject* to, CGFloat progress);
// Null when the kinds cannot be added (transforms are not).
id add(NSObject* a, NSObject* b);

}  // namespace LayerValue
