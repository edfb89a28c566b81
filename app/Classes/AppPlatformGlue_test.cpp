#include "app/Classes/AppPlatformGlue.h"

#include <filesystem>
#include <fstream>
#include <set>

#include "app/Classes/QuitAlertDelegate.h"
#include "app/Classes/SnippetExpansionController.h"
#include "app/TestSupport/AppFixture.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/AlertPresenter.h"
#include "platform/UIKit/UIAlertView.h"

namespace {

using vorn_test::TemporaryFolder;

void touch(const std::string& path) { std::ofstream(path) << "log"; }

TEST(AppPlatformGlue, OldBackgroundTaskLogsAreRemovedAndNothingElse) {
    TemporaryFolder folder("vornix-logs");
    for (const char* name : {"BackgroundTasks 2026-01-02.log", "BackgroundTasks .log", "BackgroundTasks 1.txt",
                             "BackgroundTasks.log", "Notes.log", "backgroundtasks 3.log"})
        touch(folder.path(name));
    AppRemoveOldBackgroundTaskLogs(NSString::stringWithUTF8String(folder.root()).get());

    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.root()))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"BackgroundTasks 1.txt", "BackgroundTasks.log", "Notes.log",
                                           "backgroundtasks 3.log"}));

    // A folder that cannot be listed gives no entries.
    AppRemoveOldBackgroundTaskLogs(NSString::stringWithUTF8String(folder.path("missing")).get());
}

TEST(AppPlatformGlue, TheSharedExpirationHandlerOnlyLogs) {
    testing::internal::CaptureStderr();
    AppSharedExpirationHandler()();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Background task expired; about to be terminated."),
              std::string::npos);
}

class QuitAlertTest : public vorn_test::AppFixture {
protected:
    ~QuitAlertTest() override { QuitAlertDelegate::setExitFunction(nullptr); }
};

TEST_F(QuitAlertTest, TheAlertsOneButtonEndsTheProcessWithStatusZero) {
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
    host.advance(0.5);
    EXPECT_EQ(status, 0);
}

TEST(AppPlatformGlue, SnippetExpansionWithoutAKitHandsBackTheDelegate) {
    Ref<NSObject> delegate = make<NSObject>();
    EXPECT_EQ(SnippetExpansionController::wrapperDelegateWithDelegate(delegate.get()), delegate.get());
    EXPECT_FALSE(SnippetExpansionController::isSnippetExpansionEnabled());
}

}  // namespace
