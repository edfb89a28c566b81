/*
 * Tells whether the application may stay in the background; a missing exit flag counts as not set.
 */
#include "app/Classes/UIDevice+Extensions.h"

#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/UIKit/UIDevice.h"

bool isMultitaskingEnabled(UIDevice* self) {
    // The first caller's device settles the answer for later calls.
    static const bool enabled = [self] {
        auto* exits = cast<NSNumber>(NSBundle::mainBundle()->objectForInfoDictionaryKey(NS("UIApplicationExitsOnSuspend")));
        return self->isMultitaskingSupported() && !(exits && exits->boolValue());
    }();
    return enabled;
}
