// A picture picked from the library grid by xdotool in the desktop window on a private Xvfb
// display, and a cancel; the touches the desktop host handed over, played again by the
// headless host, give the same delegate calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/ImagePickerGridController.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImagePickerController.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UIWindow.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "platform/UIKitHost/TestSupport/TouchRecording.h"

namespace {

using Trace = std::vector<std::string>;

// Keeps the delegate calls in the order they arrive, as text, so that a live run and a replayed
// one can be compared as plain lists.
struct Picks : UIImagePickerControllerDelegate {
    Trace trace;
    void imagePickerController_didFinishPickingMediaWithInfo(UIImagePickerController*, NSDictionary* info) override {
        auto* picture = cast<UIImage>(info->objectForKey(UIImagePickerControllerOriginalImage));
        // The width stands for the picture, so the one made with i = 3 gives "picked 30". Neither
        // this call nor the cancel takes the picker down, so one picker can serve both clicks.
        trace.push_back("picked " + std::to_string(int(picture->size().width)));
    }
    void imagePickerControllerDidCancel(UIImagePickerController*) override { trace.push_back("cancelled"); }
};

struct PickerApplication {
    // The members are already built when this body runs; the application is made the shared one
    // before the window becomes key.
    PickerApplication() {
        UIApplication::setSharedApplication(application.get());
        window->makeKeyAndVisible();
        picker->setImagePickerDelegate(&picks);
        window->setRootViewController(picker.get());
    }
    // Runs before the members are released, so the shared pointer is cleared while the application
    // still lives.
    ~PickerApplication() { UIApplication::setSharedApplication(nullptr); }
    // Gives window coordinates, which the null target view stands for. The grid must be the
    // picker's top controller.
    CGPoint centreOfThumbnail(NSUInteger index) {
        auto* grid = cast<ImagePickerGridController>(picker->topViewController());
        const CGRect frame = grid->view()->convertRect_toView(grid->thumbnailFrame(index), nullptr);
        return CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
    }
    CGPoint centreOfCancel() {
        UIView* cancel = picker->navigationBar()->leftButtonView();
        const CGRect frame = cancel->convertRect_toView(cancel->bounds(), nullptr);
        return CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
    }

    // Members are built in this order, and the bridge takes the application's pointer, so the
    // application has to stay declared before it.
    Ref<UIApplication> application = make<UIApplication>();
    vorn_test::TouchRecordingBridge bridge{application.get()};
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    Ref<UIImagePickerController> picker = make<UIImagePickerController>();
    Picks picks;
};

// Pictures 10, 20, ... 50 points wide, so the trace tells which one was picked.
void fillLibrary() {
    Ref<NSString> library = UIImagePickerController::folderForSourceType(UIImagePickerControllerSourceTypePhotoLibrary);
    std::filesystem::create_directories(library->UTF8String());
    for (int i = 1; i <= 5; ++i) {
        // A scale of 1 makes one pixel of each point, so the third file is 30 by 30 pixels.
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(10 * i, 30), true, 1);
        UIColor::blueColor()->setFill();
        CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 10 * i, 30));
        Ref<UIImage> picture = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        (void)UIImagePNGRepresentation(picture.get())
            ->writeToFile_options_error(NSString::stringWithFormat(NS("%@/%d.png"), library.get(), i).get(), 0, nullptr);
    }
}

TEST(ImagePickerReplay_Integration, APicturePickedInTheDesktopWindowIsPickedAgainByItsReplay) {
    vorn_test::TemporaryFolder home("picker-replay");
    vorn_test::ScopedEnvironment environment;
    // Set before the library is filled and before either application is built, so that all of them
    // run under the same home folder.
    environment.set("VORNIX_HOME", home.root().c_str());
    fillLibrary();
    vorn_test::DesktopSession desktop("picker-replay");
    ASSERT_TRUE(desktop.started()) << desktop.problem();

    std::vector<HostEvent> recorded;
    Trace live;
    {
        // The block ends this application before the second one is built, as both set the shared
        // application; the touches and trace are copied out first.
        PickerApplication app;
        desktop.play(
            &app.bridge,
            [&](const std::string& window) {
                // Index 2 is the third thumbnail, 30 points wide. Both points are worked out
                // before either click is sent.
                const CGPoint third = app.centreOfThumbnail(2), cancel = app.centreOfCancel();
                return "windowfocus --sync " + window + vorn_test::xdotoolClick(window, third.x, third.y) +
                       vorn_test::xdotoolClick(window, cancel.x, cancel.y);
            },
            [&] { app.bridge.touches.clear(); });
        recorded = app.bridge.touches;
        live = app.picks.trace;
    }
    // Checks the live run against fixed text first, so the comparison at the end cannot pass on
    // two empty traces.
    EXPECT_EQ(live, (Trace{"picked 30", "cancelled"}));

    PickerApplication app;
    HeadlessHost host(&app.bridge, 1000);
    Ref<NSError> error;
    // The message reads the error only when the assertion fails, as its streamed part is not
    // evaluated otherwise.
    ASSERT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(vorn_test::touchReplayScript(recorded, 1.5)).get(),
                                                nullptr, &error))
        << error->description()->UTF8String();
    EXPECT_EQ(app.picks.trace, live);
}

}  // namespace
