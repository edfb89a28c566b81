// The sidebar in the desktop window under a private X display: a package made in a first run,
// then opened once by the headless host and once in the SDL window, each turned on its side. ImageMagick's import of the
// window is compared with the headless picture (the home list and the inbox), and a click by
// xdotool on the Review row with the same tap in the headless host: both open the review list
// and the review screen.
#include <filesystem>
#include <thread>

#include "app/Classes/AppController.h"
#include "app/Classes/HomeController.h"
#include "app/Sync/FirstRunController.h"
#include "app/TestSupport/FirstRunRows.h"
#include "app/TestSupport/NavigationFixture.h"
#include "platform/Foundation/NSURL.h"
#include "platform/ImageIO/CGImageSource.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/GoldenImage.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

using Names = std::vector<std::string>;

void sendSidebarLaunch(HostDelegate* bridge) {
    HostEvent launch;
    launch.type = HostEventType::Launch;
    bridge->hostDidReceiveEvent(launch);
}

// One application with its delegate as the shared one, for the length of a run.
struct AppRun {
    AppRun() {
        UIApplication::setSharedApplication(application.get());
        application->setDelegate(controller.get());
    }
    ~AppRun() {
        if (controller->dataStore())
            controller->_closeDataStore();
        application->setDelegate(nullptr);
        UIApplication::setSharedApplication(nullptr);
        // Each run starts on the inbox, as a first open does.
        vorn_test::NavigationFixture::clearPreferences();
    }
    bool opened() { return !controller->hasRunningWorkers() && controller->_mainThreadCanUseDatabase(); }
    // The sidebar's stack, then the content's.
    Names stacks() {
        Names names = vorn_test::describeStack(
            controller->_sidebarContainerViewController()->interiorNavigationController()->viewControllers().get());
        for (const std::string& name : vorn_test::describeStack(controller->contentViewController()->viewControllers().get()))
            names.push_back("content " + name);
        return names;
    }
    // The middle of the home list's Review row, in the window.
    CGPoint reviewRow() {
        auto* home = cast<HomeController>(controller->_sidebarContainerViewController()->homeController());
        const NSUInteger row = home->orderedSidebarIdentifiers()->indexOfObject(NS("review"));
        UITableView* table = home->tableView();
        const CGRect rect = table->convertRect_toView(
            table->rectForRowAtIndexPath(indexPathForRow_inSection(NSInteger(row), 0).get()), nullptr);
        return CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect));
    }

    Ref<UIApplication> application = make<UIApplication>();
    Ref<AppController> controller = make<AppController>();
    ApplicationHostBridge bridge{application.get()};
};

std::string tapScript(CGPoint point) {
    const std::string at = std::to_string(point.x) + " " + std::to_string(point.y);
    return "touch 1 began " + at + "\ntouch 1 ended " + at + "\nadvance 1";
}

void waitForWorkers(AppRun& run, HeadlessHost& host) {
    while (run.controller->hasRunningWorkers()) {
        host.advance(0.01);
        std::this_thread::yield();
    }
    host.advance(1);
}

TEST(AppSidebarDesktop_Integration, TheWindowShowsTheHomeListAndAClickDrillsDownAsInTheHeadlessHost) {
    vorn_test::YJIUseSourceTreeResources();
    vorn_test::TemporaryFolder container("app-sidebar-desktop-home");
    vorn_test::ScopedEnvironment environment;
    environment.set("VORNIX_HOME", container.root().c_str());
    vorn_test::NavigationFixture::clearPreferences();

    {  // The first run makes the package through "Start without sync".
        AppRun run;
        HeadlessHost host(&run.bridge, 1000);
        sendSidebarLaunch(&run.bridge);
        host.advance(1);
        ASSERT_TRUE(host.runScript_baseFolder_error(
            NSString::stringWithUTF8String(vorn_test::FirstRunRowTapScript(FirstRunController::StartWithoutSyncSection))
                .get(),
            NS("/"), nullptr));
        waitForWorkers(run, host);
        ASSERT_TRUE(run.opened());
    }

    Ref<CGImage> headlessPicture;
    Names headlessBefore, headlessAfter;
    CGPoint review{};
    {
        AppRun run;
        HeadlessHost host(&run.bridge, 1000);
        sendSidebarLaunch(&run.bridge);
        waitForWorkers(run, host);
        ASSERT_TRUE(run.opened());
        // On its side, where the sidebar shows beside the content (F6 in the window).
        ASSERT_TRUE(host.runScript_baseFolder_error(NS("rotate landscape-left\nadvance 1"), NS("/"), nullptr));
        headlessPicture = host.renderWindow();
        headlessBefore = run.stacks();
        review = run.reviewRow();
        ASSERT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(tapScript(review)).get(), NS("/"),
                                                    nullptr));
        headlessAfter = run.stacks();
    }
    EXPECT_EQ(headlessBefore, (Names{"HomeController", "content InboxController"}));
    EXPECT_EQ(headlessAfter, (Names{"HomeController", "ReviewSidebarController", "content ReviewController"}));

    AppRun run;
    vorn_test::DesktopSession session("app-sidebar-desktop");
    ASSERT_TRUE(session.started()) << session.problem();
    vorn_test::TemporaryFolder folder("app-sidebar-desktop-capture");
    const std::string capture = folder.path("window.png");
    Names desktopBefore;
    sendSidebarLaunch(&run.bridge);
    session.playShell(
        &run.bridge,
        // Turned on its side the window grows past the display's right edge: it is moved to the
        // corner before the picture.
        [&](const std::string& window) {
            return "xdotool key --window " + window + " F6 && sleep 1 && xdotool windowmove " + window +
                   " 0 0 && sleep 1 && import -window " + window + " png24:" + capture + " && xdotool mousemove --window " + window + " " +
                   std::to_string(int(review.x)) + " " + std::to_string(int(review.y)) + " click 1 && sleep 1";
        },
        [&] {
            vorn_test::DesktopSession::runFor(&run.bridge, 30, [&] { return run.opened(); });
            vorn_test::DesktopSession::runFor(&run.bridge, 1, [] { return false; });
            desktopBefore = run.stacks();
        });
    EXPECT_EQ(desktopBefore, headlessBefore);
    EXPECT_EQ(run.stacks(), headlessAfter);

    Ref<CGImageSource> source =
        CGImageSourceCreateWithURL(NSURL::fileURLWithPath(NSString::stringWithUTF8String(capture).get()).get(), nullptr);
    Ref<CGImage> screen = source ? CGImageSourceCreateImageAtIndex(source.get(), 0, nullptr) : nullptr;
    ASSERT_TRUE(screen) << "no capture of the window";
    vorn_host::GoldenResult result =
        vorn_host::comparePictures(screen.get(), headlessPicture.get(), "the headless picture", folder.path("diff.png"));
    EXPECT_TRUE(result.matches) << result.message;
}

}  // namespace
