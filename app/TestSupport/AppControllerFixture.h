#pragma once
// Tests of the application shell: an AppController as the delegate of the shared application,
// launched by the headless host in a container of the test's own (so whether the local package
// exists is the test's choice), with the fixture's own window hidden. Each launch starts on the
// first screens, whatever an earlier test of the program left in the preferences.
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/Classes/AppController.h"
#include "app/Classes/VornSplitViewController.h"
#include "app/TestSupport/AppFixture.h"
#include "app/TestSupport/NavigationPreferences.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/AlertPresenter.h"
#include "platform/UIKit/UIAlertView.h"
#include "platform/UIKitHost/HostEvent.h"
#include "sync/Manager/SyncManager.h"

namespace vorn_test {

class AppControllerFixture : public AppFixture {
protected:
    AppControllerFixture() {
        clearNavigationPreferences();
        environment.set("VORNIX_HOME", container.root().c_str());
        window->setHidden(true);
        application->setDelegate(controller.get());
    }
    ~AppControllerFixture() override {
        finishWorkers();
        if (controller->dataStore())
            controller->_closeDataStore();
        application->setDelegate(nullptr);
        clearNavigationPreferences();
    }

    // Lets the workers that a launch or "Start without sync" started (opening the package) end,
    // moving the host's clock meanwhile, since each of their saves waits for a date of its own,
    // then runs what they queued on the main thread.
    void finishWorkers() {
        while (controller->hasRunningWorkers()) {
            host.advance(0.01);
            std::this_thread::yield();
        }
        host.advance(0);
    }

    bool syncing() { return controller->syncManager() && controller->syncManager()->isSyncingNow(); }
    // Turns the main loop (and the host's clock) until the condition holds; false after a minute.
    bool waitUntil(const std::function<bool()>& condition) {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition() && std::chrono::steady_clock::now() < limit) {
            host.advance(0.01);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return condition();
    }
    // The visible alert nearest the top of the alerts' window, or null (a password alert's
    // keyboard stands above it).
    static UIAlertView* topAlert() {
        UIWindow* window = vorn_uikit::AlertPresenter::shared().window();
        if (!window)
            return nullptr;
        Ref<NSArray> views = window->subviews();
        UIAlertView* top = nullptr;
        for (const id& view : *views)
            if (auto* alert = cast<UIAlertView>(view.get()); alert && alert->isVisible())
                top = alert;
        return top;
    }

    // Makes the local package, as an earlier run that created the database would have left it.
    // A package that opens: a copy of the default document, one root holding the default projects.
    void makeLocalPackage() {
        std::filesystem::path package = AppController::localDataStorePath()->UTF8String();
        std::filesystem::create_directories(package.parent_path());
        std::filesystem::copy(VORNIX_SOURCE_DIR "/resources/Default.vornx", package,
                              std::filesystem::copy_options::recursive);
    }

    void launch() {
        HostEvent event;
        event.type = HostEventType::Launch;
        host.send(event);
        host.advance(0);
    }
    // Launches with a new database open and nothing in front of it.
    void launchWithNewDatabase() {
        launch();
        controller->createLocalDataStore();
        finishWorkers();
        ASSERT_TRUE(controller->dataStore());
        if (UIViewController* firstRun = controller->splitViewController()->modalViewController())
            firstRun->dismissModalViewControllerAnimated(false);
    }

    TemporaryFolder container{"vornix-shell"};
    ScopedEnvironment environment;
    Ref<AppController> controller = make<AppController>();
};

}  // namespace vorn_test
