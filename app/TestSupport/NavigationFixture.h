#pragma once
// Tests of the sidebars and the saved navigation state: the delegate of TaskQueryFixture (a
// store handed to it) with its split view, sidebar and content controllers made in the
// fixture's window, the sidebar container in place, the application's defaults registered, and
// the preferences these screens keep removed before and after each test.
#include "app/Classes/AppController.h"
#include "app/Classes/HomeController.h"
#include "app/Classes/InteriorNavigationController.h"
#include "app/Classes/LibraryController.h"
#include "app/Classes/SidebarContainerViewController.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Classes/VornSidebarViewController.h"
#include "app/TestSupport/NavigationPreferences.h"
#include "app/TestSupport/TaskQueryFixture.h"
#include "app/Controllers/OutlineController.h"
#include "foundation/Preferences/TQBundleRegistry.h"
#include "model/TQMObject+Names.h"
#include "platform/Foundation/NSUserDefaults.h"

namespace vorn_test {

// "Class" or "Class:target name" for each screen of the stack, bottom first.
inline std::vector<std::string> describeStack(NSArray* controllers) {
    std::vector<std::string> names;
    for (const id& object : *controllers) {
        std::string name = object->objectClass()->name();
        NSObject* target = nullptr;
        if (auto* library = cast<LibraryController>(object.get()))
            target = library->topLevelObject();
        else if (auto* outline = cast<OutlineController>(object.get()))
            target = outline->topLevelObject();
        if (Ref<NSString> title = cast<VYVObject>(target) ? TQMNameOrEmptyNameString(target) : nullptr)
            name += std::string(":") + title->UTF8String();
        names.push_back(name);
    }
    return names;
}

class NavigationFixture : public TaskQueryFixture {
protected:
    NavigationFixture() {
        // The application's registered defaults (the home list's default order among them) stay
        // registered for the rest of the process once any test has launched the application;
        // registering them here makes these tests read the same defaults whichever ran before.
        TQBundleRegistry::registerKnownBundles();
        clearPreferences();
        controller->setWindow(window.get());
        controller->_createViewsIfNeeded();
        host.advance(0);
    }
    ~NavigationFixture() override { clearPreferences(); }

public:
    static void clearPreferences() { clearNavigationPreferences(); }

protected:
    // The sidebar container, its view loaded.
    SidebarContainerViewController* container() {
        SidebarContainerViewController* sidebar = controller->_sidebarContainerViewController();
        sidebar->view();
        return sidebar;
    }
    InteriorNavigationController* interior() { return container()->interiorNavigationController(); }
    VornContentViewController* content() { return controller->contentViewController(); }

};

}  // namespace vorn_test
