#pragma once
// What the two editors of a context's alert distance report to the location editor that opened
// them: a radius in metres, or one of the three fixed region sizes.
#include "platform/Foundation/NSObject.h"

class ContextLocationNotificationRadiusController;
class ContextLocationNotificationRegionSizeController;

class LocationNotificationRadiusEditorDelegate {
public:
    virtual ~LocationNotificationRadiusEditorDelegate() = default;
    virtual void locationNotificationRadiusEditor_didChangeRadius(ContextLocationNotificationRadiusController* editor,
                                                                  float metres) = 0;
    virtual void locationNotificationRegionSizeEditor_didChangeRegionSize(
        ContextLocationNotificationRegionSizeController* editor, NSInteger size) = 0;
};
