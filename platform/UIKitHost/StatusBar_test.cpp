// The status bar the host draws over the application's windows, in each style.
#include <gtest/gtest.h>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/Foundation/NSTimeZone.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UIKit.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/GoldenImage.h"
#include "platform/UIKitHost/HeadlessHost.h"

namespace {

// The grey level of the pixel at a point of the window (scale 1).
int greyAt(CGImage* image, int x, int y) {
    // Draws the whole image into a one-pixel bitmap, shifted so that the wanted pixel lands on it.
    // Core Graphics counts y upwards, hence the sum: for a picture 1024 high and y 10 the origin
    // is -1013, the top edge lies at 11, and the row ten below the top covers 0 to 1.
    Ref<CGContext> context = CGBitmapContextCreate(nullptr, 1, 1, 8, 4, CGColorSpaceCreateDeviceRGB().get(),
                                                   kCGImageAlphaPremultipliedLast);
    CGContextDrawImage(context.get(), CGRectMake(-x, y + 1 - CGFloat(CGImageGetHeight(image)), CGFloat(CGImageGetWidth(image)),
                                                 CGFloat(CGImageGetHeight(image))),
                       image);
    // Byte 1 is green in this red, green, blue, alpha layout; for a grey pixel the three colours
    // are equal, so one is enough.
    return static_cast<const uint8_t*>(CGBitmapContextGetData(context.get()))[1];
}

}  // namespace

TEST(StatusBar, TheHostDrawsItInTheApplicationsStyleAcrossTheTop) {
    // The default zone is shared by the whole process and decides which hour the clock shows, so
    // it is kept here and put back at the end.
    Ref<NSTimeZone> zone = NSTimeZone::defaultTimeZone();
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(NS("UTC")).get());
    auto application = make<UIApplication>();
    UIApplication::setSharedApplication(application.get());
    auto window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    window->setBackgroundColor(UIColor::whiteColor().get());
    window->makeKeyAndVisible();
    ApplicationHostBridge bridge(application.get());
    bridge.setShowsStatusBar(true);
    // 2026-03-10 09:41 UTC.
    HeadlessHost host(&bridge, 794828460);

    // The window behind is white. Grey 0.85 of 255 gives 217, half-transparent black over white
    // gives 128, opaque black gives 0, and a hidden bar leaves the window's 255.
    const struct {
        UIStatusBarStyle style;
        bool hidden;
        int bar;
    } cases[] = {{UIStatusBarStyleDefault, false, 217},
                 {UIStatusBarStyleBlackTranslucent, false, 128},
                 {UIStatusBarStyleBlackOpaque, false, 0},
                 {UIStatusBarStyleBlackOpaque, true, 255}};
    for (const auto& c : cases) {
        application->setStatusBarStyle(c.style);
        application->setStatusBarHidden(c.hidden);
        Ref<CGImage> picture = host.renderWindow();
        // x 5 keeps clear of the clock text in the middle; the tolerance of 2 takes in rounding
        // when colours are blended.
        EXPECT_NEAR(greyAt(picture.get(), 5, 10), c.bar, 2) << c.style << " hidden " << c.hidden;
        EXPECT_EQ(greyAt(picture.get(), 5, 25), 255) << "below the bar the window shows";
        // One style is compared as a whole picture, which also covers the clock's text; that is
        // why the host's time and the zone are fixed above.
        if (c.style == UIStatusBarStyleBlackOpaque && !c.hidden) {
            vorn_test::TemporaryFolder folder("status-bar");
            vorn_host::GoldenResult result = vorn_host::compareWithGolden(
                picture.get(), VORNIX_SOURCE_DIR "/platform/UIKitHost/goldens/status-bar.png", folder.path("diff.png"));
            EXPECT_TRUE(result.matches) << result.message;
        }
    }
    // The shared pointer is cleared before the local application goes out of scope.
    UIApplication::setSharedApplication(nullptr);
    NSTimeZone::setDefaultTimeZone(zone.get());
}
