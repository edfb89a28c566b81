#pragma once
// Tests of the application shell: an AppController as the delegate of the shared application,
// launched by the headless host in a container of the test's own (so whether the local package
// exists is the test's choice), with the fixture's own window hidden.
#include <filesystem>

#include "app/Classes/AppController.h"
#include "app/TestSupport/AppFixture.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKitHost/HostEvent.h"

namespace vorn_test {

class AppControllerFixture : public AppFixture {
protected:
    AppControllerFixture() {
        environment.set("VORNIX_HOME", container.root().c_str());
        window->setHidden(true);
        application->setDelegate(controller.get());
    }
    ~AppControllerFixture() override { application->setDelegate(nullptr); }

    // Makes the local package, as an earlier run that created the database would have left it.
    void makeLocalPackage() { std::filesystem::create_directories(AppController::localDataStorePath()->UTF8String()); }

    void launch() {
        HostEvent event;
        event.type = HostEventType::Launch;
        host.send(event);
        host.advance(0);
    }

    TemporaryFolder container{"vornix-shell"};
    ScopedEnvironment environment;
    Ref<AppController> controller = make<AppController>();
};

}  // namespace vorn_test
