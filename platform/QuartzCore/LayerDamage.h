#pragma once
// What changed in the thread's layer trees since a host last took it, so that the host draws
// only there: for each layer changed, added or removed, the area it (with its sublayers) covered
// before its first change and the area it covers when taken, each in the space of the root layer
// of its tree at that moment. Until a host first takes it, and whenever more layers changed than
// the log keeps, it only says that everything may have changed; threads that never draw so pay
// nothing for it.
#include <vector>

#include "platform/CoreGraphics/CGGeometry.h"
#include "platform/Foundation/NSObject.h"

class CALayer;

namespace vorn_quartz {

struct LayerDamageArea {
    Ref<CALayer> root;
    CGRect rect;
};

struct LayerDamageReport {
    bool everything = false;
    std::vector<LayerDamageArea> areas;
};

// Hands over what changed and starts a new log.
LayerDamageReport takeLayerDamage();

}  // namespace vorn_quartz
