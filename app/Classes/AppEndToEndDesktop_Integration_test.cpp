// The application from end to end in the window of its own program (the one scripts/run.sh
// starts) under a private X display, driven by xdotool as a person would: the first launch starts
// without sync; "+" adds an action whose name is typed, Done; a click on its row opens it and the
// name is edited; its check box completes it; the toolbar's undo button takes that back and Redo
// in the button's menu does it again; then the gear menu's Sync Setup, the WebDAV address typed,
// Sync, and the user name and password typed into the password alert. The same walk is played
// first by the headless host through the same delegate, each press landing where its control
// lies, on an empty home and an empty server folder of its own.
//
// After each step Python reads the program's package: the same transactions as the headless run
// had, each edit one more; after each step that shows something (the others only lead to the
// next), ImageMagick's import of the window matches the headless picture of the same moment. At the end
// the private WebDAV server holds the program's transactions, as curl lists them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/Classes/Editors/ItemEditor.h"
#include "app/Classes/Editors/ItemEditorNameEditField.h"
#include "app/Classes/Editors/OptionPickerController.h"
#include "app/Classes/SidebarContainerViewController.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Controllers/ActionCell.h"
#include "app/Controllers/InboxController.h"
#include "app/Sync/SetUpSyncManuallyController.h"
#include "app/Sync/SetUpWebDAVSyncController.h"
#include "app/TestSupport/AppSyncFixture.h"
#include "app/TestSupport/ApplicationProcess.h"
#include "app/TestSupport/DesktopAppRun.h"
#include "app/TestSupport/PackageOracle.h"
#include "app/TestSupport/ShownAlert.h"
#include "model/TQMTask.h"
#include "platform/UIKit/BarButtonView.h"
#include "platform/UIKit/UINavigationController.h"
#include "sync/XMLData/XMLDataStore.h"
#include "ui-toolkit/Alerts/YJIPasswordAlert.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"
#include "ui-toolkit/Undo/YJIUndoBarButtonItem.h"
#include "ui-toolkit/Undo/YJIUndoButtonController.h"

namespace {

namespace fs = std::filesystem;
using dav_test::ApacheServer;
using vorn_test::DesktopAppRun;
using vorn_test::DesktopStep;

// Each step's quiet after what it waits for: more than a second, as transaction names carry
// their date to the second.
constexpr double Settle = 1.2;

// What a step waits for before its quiet: the database opened, the password alert up, or the
// first sync ended.
enum class Until { Quiet, Opened, PasswordAlert, Synced };

// After a looked-at step both runs' frames are compared; the steps between only lead to the next.
struct WalkStep {
    DesktopStep step;
    Until until = Until::Quiet;
    bool looked = false;
};

// Where controls lie in the headless run.

CGPoint centre(UIView* view) { return view ? vorn_test::centreInWindow(view) : CGPointZero; }

VornContentViewController* content(DesktopAppRun& run) { return run.controller->contentViewController(); }

InboxController* inbox(DesktopAppRun& run) { return cast<InboxController>(content(run)->topViewController()); }

// The inbox's row showing the action named so, laid out.
ActionCell* rowNamed(DesktopAppRun& run, const char* name) {
    InboxController* list = inbox(run);
    if (!list)
        return nullptr;
    list->tableView()->layoutIfNeeded();
    Ref<NSArray> cells = list->tableView()->visibleCells();
    for (const id& object : *cells) {
        auto* row = cast<ActionCell>(object.get());
        auto* title = row ? cast<NSString>(row->action()->valueForKey(NS("name")).get()) : nullptr;
        if (title && title->UTF8String() == name)
            return row;
    }
    return nullptr;
}

// The sheet the sync set-up screens came up in.
UINavigationController* setUpSheet(DesktopAppRun& run) {
    return cast<UINavigationController>(content(run)->presentedViewController());
}

template <class Screen>
Screen* setUpScreen(DesktopAppRun& run) {
    UINavigationController* sheet = setUpSheet(run);
    return sheet ? cast<Screen>(sheet->topViewController()) : nullptr;
}

YJIPasswordAlert* passwordAlert() {
    UIAlertView* alert = vorn_test::shownAlert(true);
    return alert ? dynamic_cast<YJIPasswordAlert*>(alert->delegate()) : nullptr;
}

CGPoint editorDone(DesktopAppRun&) {
    ItemEditor* editor = ItemEditor::currentItemEditor();
    UIBarButtonItem* done = editor ? editor->navigationItem()->rightBarButtonItem() : nullptr;
    return centre(done ? done->barView() : nullptr);
}

CGPoint editorName(DesktopAppRun&) {
    ItemEditor* editor = ItemEditor::currentItemEditor();
    return centre(editor ? editor->nameEditField() : nullptr);
}

CGPoint gearButton(DesktopAppRun& run) {
    return centre(run.controller->_sidebarContainerViewController()->gearButton());
}

CGPoint undoButton(DesktopAppRun& run) { return centre(content(run)->undoButtonItem()->button()); }

std::vector<WalkStep> walk(const std::string& address) {
    const char* const added = "Buy paint";
    const char* const edited = "Buy paint today";
    return {
        {{"Start without sync", DesktopStep::Press,
          [](DesktopAppRun&) {
              return vorn_test::FirstRunRowCenterInWindow(FirstRunController::StartWithoutSyncSection);
          }},
         Until::Opened,
         true},
        {{"turned", DesktopStep::Turn}},
        {{"plus", DesktopStep::Press,
          [](DesktopAppRun& run) { return centre(inbox(run) ? inbox(run)->plusItem()->customView() : nullptr); }}},
        {{"name typed", DesktopStep::Type, nullptr, 0.1, added, 0.004}, Until::Quiet, true},
        {{"Done", DesktopStep::Press, editorDone}, Until::Quiet, true},
        {{"row", DesktopStep::Press,
          [added](DesktopAppRun& run) {
              ActionCell* row = rowNamed(run, added);
              return row ? row->convertPoint_toView(CGPointMake(40, CGRectGetMidY(row->bounds())), nullptr)
                         : CGPointZero;
          }}},
        {{"name field", DesktopStep::Press, editorName, 0.1, "", 0.004}},
        {{"end of the name", DesktopStep::Key, nullptr, 0.1, "End", 0.004}},
        {{"name edited", DesktopStep::Type, nullptr, 0.1, " today", 0.004}, Until::Quiet, true},
        {{"Done again", DesktopStep::Press, editorDone}, Until::Quiet, true},
        {{"check box", DesktopStep::Press,
          [edited](DesktopAppRun& run) {
              ActionCell* row = rowNamed(run, edited);
              return centre(row ? row->checkboxButton() : nullptr);
          }},
         Until::Quiet,
         true},
        {{"undo", DesktopStep::Press, undoButton}, Until::Quiet, true},
        {{"undo menu", DesktopStep::Press, undoButton, 0.8}, Until::Quiet, true},
        {{"redo", DesktopStep::Press,
          [](DesktopAppRun& run) {
              YJIUndoButtonController* menu = content(run)->undoButtonItem()->buttonController();
              return centre(menu && menu->isMenuVisible() ? menu->redoButton() : nullptr);
          }},
         Until::Quiet,
         true},
        // The first press outside the undo menu only closes it.
        {{"undo menu closed", DesktopStep::Press, gearButton}},
        {{"gear", DesktopStep::Press, gearButton}},
        {{"Sync Setup", DesktopStep::Press,
          [](DesktopAppRun& run) {
              UIPopoverController* menu = content(run)->gearMenuPopover();
              auto* picker = menu ? cast<OptionPickerController>(menu->contentViewController()) : nullptr;
              return vorn_test::rowCentreInWindow(picker ? picker->tableView() : nullptr, 0, 4);
          }}},
        {{"WebDAV", DesktopStep::Press,
          [](DesktopAppRun& run) {
              auto* chooser = setUpScreen<SetUpSyncManuallyController>(run);
              return vorn_test::rowCentreInWindow(chooser ? chooser->tableView() : nullptr,
                                                  SetUpSyncManuallyController::MethodsSection, 2);
          }}},
        {{"address field", DesktopStep::Press,
          [](DesktopAppRun& run) {
              auto* screen = setUpScreen<SetUpWebDAVSyncController>(run);
              return centre(screen ? screen->locationField() : nullptr);
          },
          0.1, "", 0.004}},
        {{"address typed", DesktopStep::Type, nullptr, 0.1, address, 0.004}, Until::Quiet, true},
        {{"Sync", DesktopStep::Press,
          [](DesktopAppRun& run) {
              auto* screen = setUpScreen<SetUpWebDAVSyncController>(run);
              return centre(screen ? screen->syncBarButtonItem()->barView() : nullptr);
          },
          0.1, "", 0.004},
         Until::PasswordAlert,
         true},
        {{"user name field", DesktopStep::Press,
          [](DesktopAppRun&) { return centre(passwordAlert() ? passwordAlert()->usernameTextField() : nullptr); }, 0.1,
          "", 0.004}},
        {{"user name typed", DesktopStep::Type, nullptr, 0.1, "sync", 0.004}},
        {{"password field", DesktopStep::Press,
          [](DesktopAppRun&) { return centre(passwordAlert() ? passwordAlert()->passwordTextField() : nullptr); }, 0.1,
          "", 0.004}},
        {{"password typed", DesktopStep::Type, nullptr, 0.1, "s3cret", 0.004}, Until::Quiet, true},
        {{"return", DesktopStep::Key, nullptr, 0.1, "Return"}, Until::Synced, true},
    };
}

std::set<std::string> transactionsOf(const std::string& home) {
    return sync_test::transactionNamesIn(fs::path(home) / "Documents" /
                                         AppControllerLocalDataStoreFileName->UTF8String());
}

// The headless run's account of each step: where its press landed, the package after it and
// the picture of the window.
struct HeadlessWalk {
    std::vector<CGPoint> points;
    std::vector<std::string> packages;
    std::vector<Ref<CGImage>> pictures;
};

class AppEndToEndDesktop_Integration : public ::testing::Test {
protected:
    AppEndToEndDesktop_Integration() {
        vorn_test::YJIUseSourceTreeResources();
        // Passwords go to the owner-only file of the home, never to a desktop's keyring.
        environment.set("DBUS_SESSION_BUS_ADDRESS", nullptr);
        startServerFolderAfresh();
    }
    ~AppEndToEndDesktop_Integration() override {
        fs::remove_all(ApacheServer::shared().root() / "basic" / folder);
        vorn_test::AppSyncFixture::forgetSyncSettings();
    }

    // The server folder the walk syncs into, empty, in the area that asks for the password.
    void startServerFolderAfresh() {
        fs::remove_all(ApacheServer::shared().root() / "basic" / folder);
        sync_test::DeviceRun made =
            sync_test::runCommand("curl -s -f -u sync:s3cret -X MKCOL " + sync_test::shellQuoted(address + "/"));
        ASSERT_EQ(made.status, 0) << made.output;
    }
    fs::path serverDatabase() const { return ApacheServer::shared().root() / "basic" / folder / "Vornix.vornx"; }

    HeadlessWalk playHeadless(const std::vector<WalkStep>& steps);

    vorn_test::ScopedEnvironment environment;
    const std::string folder = "end-to-end-window-" + std::to_string(getpid());
    const std::string address = ApacheServer::shared().url("/basic/" + folder);
};

HeadlessWalk AppEndToEndDesktop_Integration::playHeadless(const std::vector<WalkStep>& steps) {
    HeadlessWalk walked;
    vorn_test::TemporaryFolder home("end-to-end-headless-home");
    environment.set("VORNIX_HOME", home.root().c_str());
    vorn_test::NavigationFixture::clearPreferences();
    DesktopAppRun run;
    // The program draws its status bar over the windows; so does this run.
    run.bridge.setShowsStatusBar(true);
    HeadlessHost host(&run.bridge, NSDate::date()->timeIntervalSinceReferenceDate());
    vorn_test::sendLaunch(&run.bridge);
    host.advance(1);
    auto advanceUntil = [&](const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!done() && std::chrono::steady_clock::now() < limit) {
            host.advance(0.01);
            std::this_thread::yield();
        }
        EXPECT_TRUE(done()) << "the headless run waited in vain";
    };
    for (const WalkStep& walkStep : steps) {
        const DesktopStep& step = walkStep.step;
        const CGPoint point = step.kind == DesktopStep::Press ? step.where(run) : CGPointZero;
        if (step.kind == DesktopStep::Press)
            EXPECT_GT(point.x, 0) << step.name << ": nothing to press";
        Ref<NSError> error;
        EXPECT_TRUE(host.runScript_baseFolder_error(
            NSString::stringWithUTF8String(vorn_test::headlessStepScript(step, point)).get(), nullptr, &error))
            << step.name << ": " << (error ? error->description()->UTF8String() : "");
        switch (walkStep.until) {
        case Until::Quiet: break;
        case Until::Opened: run.waitForWorkers(host); break;
        case Until::PasswordAlert: advanceUntil([] { return passwordAlert() != nullptr; }); break;
        case Until::Synced:
            advanceUntil([&] {
                SyncManager* sync = run.controller->syncManager();
                return sync && !sync->isSyncingNow() && !sync_test::transactionNamesIn(serverDatabase()).empty();
            });
            break;
        }
        host.advance(Settle);
        walked.points.push_back(point);
        walked.packages.push_back(vorn_test::homePackageOutput(home.root()));
        walked.pictures.push_back(walkStep.looked ? host.renderWindow() : nullptr);
        if (::testing::Test::HasFailure())
            break;
    }
    // Before the home goes: the preferences are written there.
    vorn_test::AppSyncFixture::forgetSyncSettings();
    return walked;
}

TEST_F(AppEndToEndDesktop_Integration, TheProgramsWindowAddsEditsCompletesUndoesRedoesAndSyncsAsTheHeadlessHostDoes) {
    const std::vector<WalkStep> steps = walk(address);
    const HeadlessWalk headless = playHeadless(steps);
    ASSERT_FALSE(HasFailure()) << "the headless walk went wrong; the window's would tell nothing";
    ASSERT_NO_FATAL_FAILURE(startServerFolderAfresh());

    // The program, on a home of its own, first launched.
    vorn_test::TemporaryFolder home("end-to-end-window-home");
    vorn_test::TemporaryFolder frames("end-to-end-window-frames");
    std::vector<vorn_test::PackageReading> packages;
    {
        vorn_test::ApplicationProcess program(home.root(), "end-to-end-window");
        ASSERT_TRUE(program.started()) << program.problem();
        ASSERT_TRUE(program.play("xdotool windowfocus --sync $WINDOW && sleep 1.5"));
        for (size_t index = 0; index < steps.size(); ++index) {
            const WalkStep& walkStep = steps[index];
            ASSERT_TRUE(program.play(vorn_test::windowStepScript(walkStep.step, headless.points[index], "$WINDOW")))
                << walkStep.step.name;
            // The package comes to hold what the headless run's held after the same step; the
            // first sync ends with the server holding every transaction of the program.
            auto settled = [&] {
                if (vorn_test::homePackageOutput(home.root()) != headless.packages[index])
                    return false;
                return walkStep.until != Until::Synced ||
                       sync_test::transactionNamesIn(serverDatabase()) == transactionsOf(home.root());
            };
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!settled() && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::this_thread::sleep_for(std::chrono::duration<double>(Settle));
            packages.push_back(vorn_test::packageReadingOf(vorn_test::homePackageOutput(home.root())));
            EXPECT_EQ(packages.back().output, headless.packages[index]) << walkStep.step.name;
            if (walkStep.looked)
                ASSERT_TRUE(program.captureSettled(frames.path("frame-" + std::to_string(index) + ".png")));
        }
    }
    for (size_t index = 0; index < steps.size(); ++index)
        if (steps[index].looked)
            vorn_test::expectSameFrame(frames.path("frame-" + std::to_string(index) + ".png"),
                                       headless.pictures[index].get(), "end to end " + steps[index].step.name,
                                       {.mismatchedShare = steps[index].step.mismatchedShare});

    // Each edit is one more transaction; the zips and the cache agree on the action.
    auto at = [&](const char* name) -> const vorn_test::PackageReading& {
        for (size_t index = 0; index < steps.size(); ++index)
            if (steps[index].step.name == name)
                return packages[index];
        static const vorn_test::PackageReading none;
        return none;
    };
    auto zips = [](const vorn_test::PackageReading& package) {
        const std::vector<std::string> found = package.after("zips ");
        return found.empty() ? -1 : std::stoi(found.front());
    };
    auto expectAction = [](const vorn_test::PackageReading& package, const std::string& name, bool completed) {
        EXPECT_TRUE(package.has("task|" + name)) << package.output;
        EXPECT_TRUE(package.has("cache-task " + name)) << package.output;
        EXPECT_EQ(package.has("completed|" + name), completed) << package.output;
        EXPECT_EQ(package.has("cache-completed " + name), completed) << package.output;
    };
    const int opened = zips(at("Start without sync"));
    EXPECT_GT(opened, 0) << at("Start without sync").output;
    EXPECT_EQ(zips(at("Done")), opened + 1);
    expectAction(at("Done"), "Buy paint", false);
    EXPECT_EQ(zips(at("Done again")), opened + 2);
    expectAction(at("Done again"), "Buy paint today", false);
    EXPECT_FALSE(at("Done again").has("task|Buy paint")) << at("Done again").output;
    EXPECT_EQ(zips(at("check box")), opened + 3);
    expectAction(at("check box"), "Buy paint today", true);
    EXPECT_EQ(zips(at("undo")), opened + 4);
    expectAction(at("undo"), "Buy paint today", false);
    EXPECT_EQ(zips(at("undo menu")), opened + 4) << "opening the menu changes nothing";
    EXPECT_EQ(zips(at("redo")), opened + 5);
    expectAction(at("redo"), "Buy paint today", true);

    // The server holds the program's transactions, as its folder and curl's listing say.
    const std::set<std::string> local = transactionsOf(home.root());
    EXPECT_FALSE(local.empty());
    EXPECT_EQ(sync_test::transactionNamesIn(serverDatabase()), local);
    EXPECT_EQ(vorn_test::AppSyncFixture::propfindTransactions(address + "/Vornix.vornx/"), local);
}

}  // namespace
