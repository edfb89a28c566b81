// The application in the desktop window under a private X display: ImageMagick's import of the
// window against the headless host's picture of the same state (the placeholders under the
// first-run screen), and a click by xdotool on "Start without sync" against the same tap played
// in the headless host.
#include <filesystem>
#include <thread>

#include "app/Sync/FirstRunController.h"
#include "app/TestSupport/FirstRunRows.h"
#include "app/Classes/VornSplitViewController.h"
#include "app/Classes/AppController.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"
#include "platform/Foundation/NSURL.h"
#include "platform/ImageIO/CGImageSource.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKitHost/GoldenImage.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"

namespace {

// Where the first-run screen's button lies in the window, in points.
CGPoint startWithoutSyncPoint() { return vorn_test::FirstRunRowCenterInWindow(FirstRunController::StartWithoutSyncSection); }

// What the first-run screen did, as a trace.
std::vector<std::string> firstRunTrace(AppController* controller) {
    return {FirstRunController::currentFirstRunController() ? "first-run shown" : "first-run gone",
            controller->splitViewController()->modalViewController() ? "modal" : "no modal"};
}

// One launch of the application in a host: its picture before the tap and what the tap did.
struct LaunchResult {
    Ref<CGImage> picture;
    std::vector<std::string> before, after;
};

void sendLaunch(HostDelegate* bridge) {
    HostEvent launch;
    launch.type = HostEventType::Launch;
    bridge->hostDidReceiveEvent(launch);
}

TEST(AppDesktop_Integration, TheWindowShowsWhatTheHeadlessHostRendersAndAClickStartsWithoutSync) {
    vorn_test::YJIUseSourceTreeResources();
    vorn_test::TemporaryFolder container("app-desktop-home");
    vorn_test::ScopedEnvironment environment;
    environment.set("VORNIX_HOME", container.root().c_str());

    // The headless run: launch, picture, tap. Its host's virtual clock goes with it.
    LaunchResult headless;
    CGPoint button{};
    {
        Ref<UIApplication> application = make<UIApplication>();
        Ref<AppController> controller = make<AppController>();
        UIApplication::setSharedApplication(application.get());
        application->setDelegate(controller.get());
        ApplicationHostBridge bridge(application.get());
        HeadlessHost host(&bridge, 1000);
        sendLaunch(&bridge);
        host.advance(1);
        headless.picture = host.renderWindow();
        headless.before = firstRunTrace(controller.get());
        button = startWithoutSyncPoint();
        ASSERT_TRUE(host.runScript_baseFolder_error(
            NSString::stringWithUTF8String("touch 1 began " + std::to_string(button.x) + " " + std::to_string(button.y) +
                                           "\ntouch 1 ended " + std::to_string(button.x) + " " + std::to_string(button.y) +
                                           "\nadvance 1")
                .get(),
            NS("/"), nullptr));
        headless.after = firstRunTrace(controller.get());
        // The tap made the package on a worker; the desktop run starts again without one.
        while (controller->hasRunningWorkers()) {
            host.advance(0.01);
            std::this_thread::yield();
        }
        host.advance(0);
        controller->_closeDataStore();
        std::filesystem::remove_all(AppController::localDataStorePath()->UTF8String());
        application->setDelegate(nullptr);
        UIApplication::setSharedApplication(nullptr);
    }
    EXPECT_EQ(headless.before, (std::vector<std::string>{"first-run shown", "modal"}));
    EXPECT_EQ(headless.after, (std::vector<std::string>{"first-run gone", "no modal"}));

    // The desktop run: the same delegate in the SDL window, clicked by xdotool.
    Ref<UIApplication> application = make<UIApplication>();
    Ref<AppController> controller = make<AppController>();
    UIApplication::setSharedApplication(application.get());
    application->setDelegate(controller.get());
    ApplicationHostBridge bridge(application.get());
    vorn_test::DesktopSession session("app-desktop");
    ASSERT_TRUE(session.started()) << session.problem();
    vorn_test::TemporaryFolder folder("app-desktop-capture");
    const std::string capture = folder.path("window.png");
    LaunchResult desktop;
    // Launched before the window opens, as the main function does.
    sendLaunch(&bridge);
    session.playShell(
        &bridge,
        [&](const std::string& window) {
            return "import -window " + window + " png24:" + capture + " && xdotool mousemove --window " + window + " " +
                   std::to_string(int(button.x)) + " " + std::to_string(int(button.y)) + " click 1 && sleep 0.5";
        },
        [&] { desktop.before = firstRunTrace(controller.get()); });
    desktop.after = firstRunTrace(controller.get());
    EXPECT_EQ(desktop.before, headless.before);
    EXPECT_EQ(desktop.after, headless.after);

    Ref<CGImageSource> source =
        CGImageSourceCreateWithURL(NSURL::fileURLWithPath(NSString::stringWithUTF8String(capture).get()).get(), nullptr);
    Ref<CGImage> screen = source ? CGImageSourceCreateImageAtIndex(source.get(), 0, nullptr) : nullptr;
    ASSERT_TRUE(screen) << "no capture of the window";
    vorn_host::GoldenResult result =
        vorn_host::comparePictures(screen.get(), headless.picture.get(), "the headless picture", folder.path("diff.png"));
    EXPECT_TRUE(result.matches) << result.message;
    EXPECT_LE(result.largestDifference, 2) << "the same pixels, at most rounded differently";
    while (controller->hasRunningWorkers())
        NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::dateWithTimeIntervalSinceNow(0.01));
    NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast());
    if (controller->dataStore())
        controller->_closeDataStore();
    application->setDelegate(nullptr);
    UIApplication::setSharedApplication(nullptr);
}

}  // namespace
