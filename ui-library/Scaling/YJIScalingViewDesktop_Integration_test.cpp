// One drag of a tiled scaling view played twice: by the headless host on its virtual clock, and
// by xdotool into the desktop window on a private Xvfb display. Either way the scroll view
// announces the same scrolling, and ImageMagick's import of the window shows what the headless
// host draws.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKitHost/GoldenImage.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/CapturedPicture.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "ui-library/Scaling/TestSupport/ScalingScene.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

using Trace = std::vector<std::string>;

// A tiled canvas of 2000 points square in a scroll view filling the window, at scale 1, with
// the scroll notifications it posts written down.
struct DragApplication {
    DragApplication() {
        vorn_test::YJIUseSourceTreeResources();
        UIApplication::setSharedApplication(application.get());
        window->makeKeyAndVisible();
        scene = std::make_unique<vorn_test::ScalingScene>(CGRectMake(0, 0, 768, 1004), window->bounds(), tiled,
                                                          CGSizeMake(2000, 2000));
        window->addSubview(scene->controller->view());
        scene->controller->adjustScaleToExactly(1);
        NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
        for (NSString* name : {YJIScrollingWillBeginNotification, YJIScrollingDidEndNotification})
            center->addObserver_selector_name_object(
                recorder.get(), [this](NSNotification* n) { trace.push_back(n->name()->UTF8String()); }, name,
                scene->scrollView.get());
    }
    ~DragApplication() {
        NSNotificationCenter::defaultCenter()->removeObserver(recorder.get());
        scene = nullptr;
        UIApplication::setSharedApplication(nullptr);
    }

    Ref<UIApplication> application = make<UIApplication>();
    ApplicationHostBridge bridge{application.get()};
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    Ref<vorn_test::CheckeredView<YJITiledScalingView>> tiled = make<vorn_test::CheckeredView<YJITiledScalingView>>();
    std::unique_ptr<vorn_test::ScalingScene> scene;
    Ref<NSObject> recorder = make<NSObject>();
    Trace trace;
};

// Down, up by 300 points in steps, a rest so that lifting throws nothing, and up.
const double Path[] = {700, 650, 600, 550, 500, 450, 400};

std::string headlessScript() {
    std::ostringstream out;
    out << "touch 1 began 400 " << Path[0] << "\nadvance 0.05\n";
    for (double y : Path)
        out << "touch 1 moved 400 " << y << "\nadvance 0.05\n";
    out << "advance 0.5\ntouch 1 ended 400 " << Path[std::size(Path) - 1] << "\nadvance 1.5\n";
    return out.str();
}

TEST(ScalingViewDesktop_Integration, ADragAnnouncesAndShowsTheSameInTheDesktopWindow) {
    vorn_test::DesktopSession desktop("scaling-view-drag");
    ASSERT_TRUE(desktop.started()) << desktop.problem();

    Trace headless;
    Ref<CGImage> headlessPicture;
    CGPoint headlessOffset{};
    {
        DragApplication app;
        HeadlessHost host(&app.bridge, 1000);
        Ref<NSError> error;
        ASSERT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(headlessScript()).get(), nullptr, &error));
        headless = app.trace;
        headlessOffset = app.scene->scrollView->contentOffset();
        headlessPicture = host.renderWindow();
    }
    EXPECT_EQ(headless, (Trace{"YJIScrollingWillBeginNotification", "YJIScrollingDidEndNotification"}));
    // The pan takes over once the finger has gone past its slop, from the next move on.
    EXPECT_EQ(headlessOffset.y, 250);

    vorn_test::TemporaryFolder folder("scaling-view-capture");
    const std::string capture = folder.path("window.png");
    Trace desktopTrace;
    CGPoint desktopOffset{};
    {
        DragApplication app;
        desktop.playShell(
            &app.bridge,
            [&](const std::string& window) {
                std::ostringstream out;
                out << "xdotool windowfocus --sync " << window << " mousemove --window " << window << " 400 " << Path[0]
                    << " mousedown 1 sleep 0.05";
                for (double y : Path)
                    out << " mousemove --window " << window << " 400 " << y << " sleep 0.05";
                out << " sleep 0.5 mouseup 1 sleep 1.5 && import -window " << window << " png24:" << capture;
                return out.str();
            },
            [&] { app.trace.clear(); });
        desktopTrace = app.trace;
        desktopOffset = app.scene->scrollView->contentOffset();
    }
    EXPECT_EQ(desktopTrace, headless);
    EXPECT_EQ(desktopOffset.y, headlessOffset.y);

    Ref<CGImage> screen = vorn_test::readCapturedPicture(capture);
    ASSERT_TRUE(screen) << "no capture of the window";
    vorn_host::GoldenResult result =
        vorn_host::comparePictures(screen.get(), headlessPicture.get(), "the headless picture", folder.path("diff.png"));
    EXPECT_TRUE(result.matches) << result.message;
}

}  // namespace
