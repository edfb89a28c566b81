// Sync set-up in the desktop window under a private X display, against the private Apache server:
// on a device without a database, the first-run sheet's "Set Up Sync", the chooser's WebDAV row,
// the address typed into its field and the Sync button. The headless host plays the taps first,
// each landing where its control lies; xdotool then clicks the same points and types the same
// address in the SDL window, on a device and a server folder as empty as before. Both runs end
// with the first sync done, the same database on the server as on the device, the same screens
// and the same picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Sync/FirstRunController.h"
#include "app/Sync/SetUpSyncBaseController.h"
#include "app/Sync/SetUpSyncManuallyController.h"
#include "app/Sync/SetUpWebDAVSyncController.h"
#include "app/TestSupport/DesktopAppRun.h"
#include "file-store/TestSupport/ApacheServer.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/UIKit/BarButtonView.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UINavigationController.h"
#include "sync/Manager/SyncManager.h"
#include "sync/Manager/XMLSyncManager.h"
#include "sync/XMLSync/TestSupport/SyncDeviceProcesses.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

namespace fs = std::filesystem;
using dav_test::ApacheServer;
using vorn_test::DesktopAppRun;
using vorn_test::Names;

void forgetSyncSettings() {
    for (NSString* key : {XMLSyncRemoteDatabaseURIPreference, XMLSyncLastSyncClientStatePreference,
                          XMLSyncLastSyncDatePreference, XMLSyncLastSyncErrorPreference, LastSyncWebDAVURLPreferenceKey})
        TQPreference::preferenceForKey(key)->restoreDefaultValue();
}

UINavigationController* sheet() {
    FirstRunController* firstRun = FirstRunController::currentFirstRunController();
    return firstRun ? firstRun->navigationController() : nullptr;
}

std::string tapScript(CGPoint point) {
    const std::string at = std::to_string(point.x) + " " + std::to_string(point.y);
    return "touch 1 began " + at + "\nadvance 0.1\ntouch 1 ended " + at + "\nadvance 1.5";
}

bool firstSyncDone(DesktopAppRun& run) {
    AppController* controller = run.controller.get();
    const bool syncing = controller->syncManager() && controller->syncManager()->isSyncingNow();
    return controller->dataStore() && !syncing && run.opened();
}

// What a run ends with: the screens, the sync's outcome and whether the server holds the
// device's transactions.
Names stateOf(DesktopAppRun& run, const fs::path& serverFolder) {
    Names state = run.stacks();
    state.push_back(std::string("first-run sheet ") + (FirstRunController::currentFirstRunController() ? "shown" : "gone"));
    state.push_back("sync type " + std::to_string(XMLSyncManager::syncType()));
    Ref<NSError> error = run.controller->lastSyncError();
    state.push_back("sync error " + (error ? std::string(error->description()->UTF8String()) : std::string("none")));
    const std::set<std::string> device = sync_test::transactionNamesIn(run.controller->dataStoreURL()->path()->UTF8String());
    const std::set<std::string> server = sync_test::transactionNamesIn(serverFolder);
    state.push_back(std::string("server ") + (!device.empty() && device == server ? "holds the device's transactions"
                                                                                   : "differs from the device"));
    return state;
}

TEST(SyncSetUpDesktop_Integration, WebDAVSetUpFromTheFirstRunSheetSyncsInTheWindowAsInTheHeadlessHost) {
    vorn_test::YJIUseSourceTreeResources();
    vorn_test::ScopedEnvironment environment;
    environment.set("DBUS_SESSION_BUS_ADDRESS", nullptr);
    const std::string folder = "desktop-setup-" + std::to_string(getpid());
    const fs::path serverFolder = ApacheServer::shared().root() / folder / "Vornix.vornx";
    const std::string address = ApacheServer::shared().url("/" + folder);
    vorn_test::TemporaryFolder container("sync-setup-desktop-home");
    environment.set("VORNIX_HOME", container.root().c_str());
    // Each run starts on an empty device, an empty server folder and no sync settings.
    auto startAfresh = [&] {
        for (const auto& entry : fs::directory_iterator(container.root()))
            fs::remove_all(entry.path());
        fs::remove_all(ApacheServer::shared().root() / folder);
        ASSERT_EQ(sync_test::runCommand("curl -s -f -X MKCOL " + sync_test::shellQuoted(address + "/")).status, 0);
        forgetSyncSettings();
        vorn_test::NavigationFixture::clearPreferences();
    };

    ASSERT_NO_FATAL_FAILURE(startAfresh());
    CGPoint setUpSync{}, webDAVRow{}, field{}, syncButton{};
    Names headless;
    Ref<CGImage> headlessPicture;
    {
        DesktopAppRun run;
        HeadlessHost host(&run.bridge, NSDate::date()->timeIntervalSinceReferenceDate());
        vorn_test::sendLaunch(&run.bridge);
        host.advance(1);
        auto play = [&](const std::string& script) {
            Ref<NSError> error;
            ASSERT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(script).get(), nullptr, &error))
                << error->description()->UTF8String();
        };
        ASSERT_NE(sheet(), nullptr) << "a device without a database greets with the first-run sheet";
        setUpSync = vorn_test::FirstRunRowCenterInWindow(FirstRunController::SetUpSyncSection);
        play(tapScript(setUpSync));
        auto* chooser = cast<SetUpSyncManuallyController>(sheet()->topViewController());
        ASSERT_NE(chooser, nullptr);
        webDAVRow = vorn_test::rowCentreInWindow(chooser->tableView(), SetUpSyncManuallyController::MethodsSection, 2);
        play(tapScript(webDAVRow));
        auto* screen = cast<SetUpWebDAVSyncController>(sheet()->topViewController());
        ASSERT_NE(screen, nullptr);
        field = vorn_test::centreInWindow(screen->locationField());
        play(tapScript(field) + "\ntext \"" + address + "\"\nadvance 1");
        ASSERT_NE(screen->syncBarButtonItem()->barView(), nullptr);
        syncButton = vorn_test::centreInWindow(screen->syncBarButtonItem()->barView());
        play(tapScript(syncButton));
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!firstSyncDone(run) && std::chrono::steady_clock::now() < limit) {
            host.advance(0.01);
            std::this_thread::yield();
        }
        host.advance(2);
        headless = stateOf(run, serverFolder);
        headlessPicture = host.renderWindow();
    }
    EXPECT_EQ(Names(headless.end() - 4, headless.end()),
              (Names{"first-run sheet gone", "sync type 3", "sync error none", "server holds the device's transactions"}))
        << ::testing::PrintToString(headless);

    ASSERT_NO_FATAL_FAILURE(startAfresh());
    vorn_test::TemporaryFolder frames("sync-setup-desktop-frames");
    const std::string synced = frames.path("synced");
    const std::string picture = frames.path("window.png");
    Names desktop;
    {
        DesktopAppRun run;
        // Tells the script on the display when the first sync has ended, so that its picture
        // comes after it.
        Ref<NSTimer> watch = NSTimer::timerWithTimeInterval_repeats_block(0.05, true, [&](NSTimer*) {
            if (firstSyncDone(run) && !fs::exists(synced))
                std::ofstream(synced).put('\n');
        });
        NSRunLoop::currentRunLoop()->addTimer_forMode(watch.get(), NSRunLoopCommonModes);
        vorn_test::DesktopSession session("sync-setup-desktop");
        ASSERT_TRUE(session.started()) << session.problem();
        vorn_test::sendLaunch(&run.bridge);
        // Each input goes once the program has handled the one before and the quiet that follows
        // it in the headless run has passed on the program's clock: a loaded machine that builds
        // the next screen late delays the script instead of taking a press meant for it.
        vorn_test::PacedSignals pace(session);
        run.bridge.pace = &pace;
        auto settled = [&](const std::string& name) {
            return " && " + session.awaitSignal(name, vorn_test::DesktopSignalLimit);
        };
        auto click = [&](const std::string& window, CGPoint point, const std::string& name) {
            pace.raiseAfter(name, vorn_test::PacedSignals::touches(UITouchPhaseEnded), 1, 1.5);
            return " && xdotool mousemove --window " + window + " " + std::to_string(int(point.x)) + " " +
                   std::to_string(int(point.y)) + " mousedown 1 sleep 0.1 mouseup 1" + settled(name);
        };
        auto type = [&](const std::string& text) {
            pace.raiseAfter("typed", vorn_test::PacedSignals::typedUnits(), text.size(), 1);
            return " && xdotool type --delay 40 '" + text + "'" + settled("typed");
        };
        constexpr double FirstSyncLimit = 60;
        session.playShell(
            &run.bridge,
            [&](const std::string& window) {
                return "xdotool windowfocus --sync " + window + click(window, setUpSync, "set-up") +
                       click(window, webDAVRow, "webdav") + click(window, field, "field") + type(address) +
                       click(window, syncButton, "sync") + " && for i in $(seq " +
                       std::to_string(int(FirstSyncLimit * 10)) + "); do [ -e " + synced +
                       " ] && break; sleep 0.1; done && sleep 2 && import -window " + window + " png24:" + picture;
            },
            [&] { vorn_test::DesktopSession::runFor(&run.bridge, 10, [] { return sheet() != nullptr; }); },
            5 * vorn_test::DesktopSignalLimit + FirstSyncLimit);
        run.bridge.pace = nullptr;
        watch->invalidate();
        desktop = stateOf(run, serverFolder);
    }
    EXPECT_EQ(desktop, headless);
    vorn_test::expectSameFrame(picture, headlessPicture.get(), "sync set-up first sync");
    fs::remove_all(ApacheServer::shared().root() / folder);
    forgetSyncSettings();
}

}  // namespace
