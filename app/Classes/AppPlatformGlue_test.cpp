/*
 * Runs the log sweep on real temporary folders, then checks the shared expiration handler, the
 * quit alert and the snippet wrapper. The sweep tests create files, call the sweep and compare the
 * names left on disk. The quit alert test puts a recording function in place of the process exit,
 * finds the alert in the presenter's window and dismisses it by its button. That function is
 * shared static state, so the fixture clears it after the test.
 */
#include "app/Classes/AppPlatformGlue.h"

#include <filesystem>
#include <fstream>
#include <set>

#include "app/Classes/QuitAlertDelegate.h"
#include "app/Classes/SnippetExpansionController.h"
#include "app/TestSupport/AppFixture.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/AlertPresenter.h"
#include "platform/UIKit/UIAlertView.h"

namespace {

using vorn_test::TemporaryFolder;

void touch(const std::string& path) { std::ofstream(path) << "log"; }

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(AppPlatformGlue, OldBackgroundTaskLogsAreRemovedAndNothingElse) {
    TemporaryFolder folder("vornix-logs");
    // The sweep wants the prefix with its trailing space and the suffix, both in exact case.
    // "BackgroundTasks .log" meets both with nothing between them and goes; "BackgroundTasks.log"
    // lacks the space and stays.
    for (const char* name : {"BackgroundTasks 2026-01-02.log", "BackgroundTasks .log", "BackgroundTasks 1.txt",
                             "BackgroundTasks.log", "Notes.log", "backgroundtasks 3.log"})
        touch(folder.path(name));
    // A folder that happens to match the pattern holds someone's files, not a log.
    std::filesystem::create_directory(folder.path("BackgroundTasks kept.log"));
    touch(folder.path("BackgroundTasks kept.log/inside"));
    AppRemoveOldBackgroundTaskLogs(NSString::stringWithUTF8String(folder.root()).get());

    // Of seven entries two go and five stay. Comparing the whole set catches a log left behind as
    // well as a file wrongly removed.
    EXPECT_EQ(namesIn(folder.root()), (std::set<std::string>{"BackgroundTasks 1.txt", "BackgroundTasks kept.log",
                                                             "BackgroundTasks.log", "Notes.log",
                                                             "backgroundtasks 3.log"}));
    EXPECT_TRUE(std::filesystem::exists(folder.path("BackgroundTasks kept.log/inside")));

    // A folder that cannot be listed gives no entries.
    AppRemoveOldBackgroundTaskLogs(NSString::stringWithUTF8String(folder.path("missing")).get());
}

TEST(AppPlatformGlue, TheDefaultSweepStaysInsideTheApplicationsContainer) {
    TemporaryFolder home("vornix-user-home");
    TemporaryFolder container("vornix-container");
    vorn_test::ScopedEnvironment environment;
    environment.set("HOME", home.root().c_str());
    environment.set("VORNIX_HOME", container.root().c_str());
    // The same log lies under both roots, so the sweep's choice of folder alone decides which copy
    // disappears.
    for (const TemporaryFolder* root : {&home, &container}) {
        std::filesystem::create_directory(root->path("Documents"));
        touch(root->path("Documents/BackgroundTasks 1.log"));
    }
    AppRemoveOldBackgroundTaskLogs();

    EXPECT_EQ(namesIn(home.path("Documents")), std::set<std::string>{"BackgroundTasks 1.log"});
    EXPECT_EQ(namesIn(container.path("Documents")), std::set<std::string>{});
}

TEST(AppPlatformGlue, TheSharedExpirationHandlerOnlyLogs) {
    // Capturing has to begin before the handler runs, since its one visible effect is the logged
    // line.
    testing::internal::CaptureStderr();
    AppSharedExpirationHandler()();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Background task expired; about to be terminated."),
              std::string::npos);
}

class QuitAlertTest : public vorn_test::AppFixture {
protected:
    // The test's function holds a reference to a local variable, so it must not stay installed
    // once the test has returned.
    ~QuitAlertTest() override { QuitAlertDelegate::setExitFunction(nullptr); }
};

TEST_F(QuitAlertTest, TheAlertsOneButtonEndsTheProcessWithStatusZero) {
    // Starts at -1 so that a function never called cannot pass for exit status 0.
    int status = -1;
    QuitAlertDelegate::setExitFunction([&](int code) { status = code; });
    QuitAlertDelegate::quitWithMessage_description(NS("Database damaged"), NS("Vornix must quit."));
    UIWindow* alerts = vorn_uikit::AlertPresenter::shared().window();
    ASSERT_NE(alerts, nullptr);
    UIAlertView* alert = nullptr;
    Ref<NSArray> subviews = alerts->subviews();
    for (const auto& view : *subviews)
        if (auto* found = cast<UIAlertView>(view.get()))
            alert = found;
    ASSERT_NE(alert, nullptr);
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0)->UTF8String(), "Quit");
    alert->dismissWithClickedButtonIndex_animated(0, false);
    // The status is read only after the host's clock has moved on, which leaves time for work that
    // follows the dismissal.
    host.advance(0.5);
    EXPECT_EQ(status, 0);
}

TEST(AppPlatformGlue, SnippetExpansionWithoutAKitHandsBackTheDelegate) {
    Ref<NSObject> delegate = make<NSObject>();
    // Compares addresses: the very same object must come back, not a wrapper around it.
    EXPECT_EQ(SnippetExpansionController::wrapperDelegateWithDelegate(delegate.get()), delegate.get());
    EXPECT_FALSE(SnippetExpansionController::isSnippetExpansionEnabled());
}

}  // namespace
