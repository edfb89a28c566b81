#pragma once
// The application as the benchmarks of its screens run it: launched by the headless host in a
// home of its own, its first-run screen put away and a new local database open, ready for the
// main thread (or, asked for none, no database yet, as on a device about to be set up for sync).
#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/Classes/AppController.h"
#include "app/Classes/VornSplitViewController.h"
#include "model/TQMEditingContext.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UIKit.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/HostEvent.h"
#include "sync/XMLData/XMLDataStore.h"

namespace vorn_bench {

class LaunchedApplication {
public:
    explicit LaunchedApplication(const char* homeName, bool withDatabase = true) : _home(homeName) {
        TQMUseSourceTreeResources();
        UIApplication::setSharedApplication(application.get());
        application->setDelegate(controller.get());
        HostEvent launch;
        launch.type = HostEventType::Launch;
        host.send(launch);
        host.advance(0);
        if (UIViewController* firstRun = controller->splitViewController()->modalViewController())
            firstRun->dismissModalViewControllerAnimated(false);
        if (!withDatabase)
            return;
        controller->createLocalDataStore();
        waitUntilReady();
    }
    ~LaunchedApplication() {
        if (controller->dataStore())
            controller->_closeDataStore();
        application->setDelegate(nullptr);
        UIApplication::setSharedApplication(nullptr);
    }
    LaunchedApplication(const LaunchedApplication&) = delete;
    LaunchedApplication& operator=(const LaunchedApplication&) = delete;

    bool ready() const { return _ready && controller->dataStore() != nullptr; }

    // Turns the main loop, a pass at a time, until the worker that opens the database has handed
    // it over; a database not ready after a minute leaves the application not ready. The loop
    // never waits in a pass: its dates are the host's stopped clock, so a wait for a date would
    // end only with the next input.
    void waitUntilReady() {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!controller->_mainThreadCanUseDatabase() || controller->hasRunningWorkers()) {
            if (std::chrono::steady_clock::now() > limit) {
                _ready = false;
                return;
            }
            host.advance(0);
            std::this_thread::yield();
        }
        _ready = true;
    }

    // Turns the main loop a pass at a time, as it turns after an event, until the open database
    // has no unsaved change (the event's undo group closes before the loop would wait, and the
    // delegate saves). The passes it took; 0 when ten were not enough.
    int runPassesUntilSaved() {
        TQMEditingContext* context = controller->dataStore()->editingContext();
        for (int passes = 1; passes <= 10; ++passes) {
            NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast());
            if (!context->hasChanges())
                return passes;
        }
        return 0;
    }

private:
    // The home is named before the members below are made: the delegate reads its preferences as
    // it is made, and without the name they would be the user's own.
    struct Home {
        explicit Home(const char* name) : folder(name) { setenv("VORNIX_HOME", folder.root().c_str(), 1); }
        vorn_test::TemporaryFolder folder;
    } _home;
    bool _ready = false;

public:
    Ref<UIApplication> application = make<UIApplication>();
    Ref<AppController> controller = make<AppController>();
    ApplicationHostBridge bridge{application.get()};
    HeadlessHost host{&bridge, 1000};
};

}  // namespace vorn_bench
