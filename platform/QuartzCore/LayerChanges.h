#pragma once
// Counts the changes of the thread's layers: a property set, a display or a layout asked for.
// A host that keeps the count of its last picture learns whether a new one may differ, also
// when nothing animates and no input came (a change made by a timer or after a save).
#include <cstdint>

namespace vorn_quartz {

uint64_t layerChangeCount();
void noteLayerChange();

}  // namespace vorn_quartz
