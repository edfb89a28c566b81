#pragma once
// A layer's transform boxed as a value, as key-value coding and animations of the "transform"
// key hand it around. Asked for a point, size or rectangle, the box answers its leading numbers.
#include <optional>

#include "platform/Foundation/NSValue.h"
#include "platform/QuartzCore/CATransform3D.h"

[[nodiscard]] Ref<NSValue> valueWithCATransform3D(CATransform3D transform);
// The transform the object boxes; none when it is no boxed transform.
std::optional<CATransform3D> boxedCATransform3D(NSObject* value);
