#pragma once
// Every change a slice makes to the inspected objects runs between the inspector's will-begin
// and did-end notices; the did-end brings every slice up to date. A slice outside an inspector
// changes its objects without them.
#include <functional>

#include "ui-library/iPad/Inspectors/YJIInspector.h"

inline void YJIChangeInspectedObjects(YJIInspector* inspector, const std::function<void()>& change) {
    Ref<YJIInspector> hold = inspector;
    if (inspector)
        inspector->willBeginChangingInspectedObjects();
    change();
    if (inspector)
        inspector->didEndChangingInspectedObjects();
}
