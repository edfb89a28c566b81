#pragma once
// The preferences where the application keeps where its screens were: the sidebar's home list and
// the saved navigation state. A test program keeps one set of preferences for all its tests, so a
// test that starts the application on its first screens clears them before and after.
#include "app/Classes/AppController.h"
#include "app/Classes/HomeController.h"
#include "platform/Foundation/NSUserDefaults.h"

namespace vorn_test {

inline void clearNavigationPreferences() {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    for (NSString* key : {HomeSidebarArchiveKey, HomeSidebarOrderKey, AppControllerSavedNavigationStateKey,
                          EnableSignificantLocationDebugScreenKey})
        defaults->removeObjectForKey(key);
}

}  // namespace vorn_test
