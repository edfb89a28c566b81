#pragma once
// Tests of the application's views: the source tree's resources as the main bundle, a shared
// application with its window and headless host, and goldens beside the application's tests.
#include "app/Classes/AppController.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace vorn_test {

class AppFixture : public ToolkitFixture {
protected:
    using ToolkitFixture::ToolkitFixture;
    // The lists' view styles and sort order are preferences of the whole process that any
    // controller's setters write: left changed, a later test's inbox would show what this one
    // picked (completed actions staying listed under "all", say).
    ~AppFixture() override {
        for (TQPreference* preference :
             {AppController::inboxViewStylePreference(), AppController::projectViewStylePreference(),
              AppController::contextViewStylePreference(), AppController::actionsInContextSortOrderPreference()})
            preference->restoreDefaultValue();
    }

    void expectAppGolden(const std::string& name) { expectGoldenIn(name, "/app/goldens/"); }

private:
    // The process's preferences are kept in the container of the moment they are first used.
    // Made here, before a fixture moves the container to a folder of one test's own, they stay in
    // the program's container rather than in a folder removed when that test ends.
    [[maybe_unused]] NSUserDefaults* const _programPreferences = NSUserDefaults::standardUserDefaults();
};

}  // namespace vorn_test
