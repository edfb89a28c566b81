// An application in a real window on a private Xvfb display: a window where nothing changes is
// not drawn and its display ticks slowly; a change made by a timer, with no input, is drawn, in
// its own area only, and the window then shows what drawing it whole shows.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/ImageIO/CGImageSource.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UIWindow.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/GoldenImage.h"
#include "platform/UIKitHost/SDLHost.h"
#include "platform/UIKitHost/TestSupport/BareDesktop.h"
#include "platform/UIKitHost/TestSupport/XvfbDisplay.h"
#include "platform/UIKitHost/WindowRenderer.h"

namespace {

class IdleWindowTest : public testing::Test {
protected:
    IdleWindowTest(int displayWidth, int displayHeight) : _display(displayWidth, displayHeight) {}
    void SetUp() override {
        ASSERT_TRUE(_display.started()) << _display.problem();
        vorn_test::useBareDesktop(_environment, _display.name(), _folder.path("no-bus"));
        UIApplication::setSharedApplication(_application.get());
        _window->setBackgroundColor(UIColor::whiteColor().get());
        _window->makeKeyAndVisible();
        _label->setText(NS("Before"));
        _window->addSubview(_label.get());
        Ref<NSError> error;
        ASSERT_TRUE(_host.open_error(&error)) << error->description()->UTF8String();
    }
    void TearDown() override {
        _host.close();
        UIApplication::setSharedApplication(nullptr);
    }

    bool runUntil(const std::function<bool()>& condition, NSTimeInterval seconds = 10) {
        return NSRunLoop::currentRunLoop()->runMode_untilCondition_beforeDate(
            NSDefaultRunLoopMode, condition, NSDate::dateWithTimeIntervalSinceNow(seconds).get());
    }
    void runFor(NSTimeInterval seconds) {
        NSRunLoop::currentRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(seconds).get());
    }
    Ref<CGImage> screen() {
        char id[32];
        std::snprintf(id, sizeof id, "%lu", _host.nativeWindow());
        const std::string path = _folder.path("screen.png");
        vorn_test::commandOutput("DISPLAY=" + _display.name() + " import -window " + id + " png24:" + path);
        Ref<CGImageSource> source = CGImageSourceCreateWithURL(
            NSURL::fileURLWithPath(NSString::stringWithUTF8String(path).get()).get(), nullptr);
        return CGImageSourceCreateImageAtIndex(source.get(), 0, nullptr);
    }

    // Waits for the window to come to rest, then has a timer change the label; the pixels the
    // change drew, once the window is at rest again.
    CGRect timersChange() {
        EXPECT_TRUE(runUntil([&] { return _host.isIdle(); })) << "the window never came to rest";
        // The window manager's last word on the new window (an exposure) may come a little later.
        runFor(0.5);
        EXPECT_TRUE(runUntil([&] { return _host.isIdle(); }));
        const uint64_t drawn = _host.presentCount();
        runFor(1);
        EXPECT_EQ(_host.presentCount(), drawn) << "an idle second drew the window";
        EXPECT_TRUE(_host.isIdle());

        Ref<NSTimer> timer = NSTimer::scheduledTimerWithTimeInterval_repeats_block(
            0.2, false, [&](NSTimer*) { _label->setText(NS("After the timer")); });
        EXPECT_TRUE(runUntil([&] { return _host.presentCount() > drawn; }, 3)) << "the label's change was not drawn";
        const CGRect pixels = _host.lastPresentedPixels();
        EXPECT_TRUE(runUntil([&] { return _host.isIdle(); }));
        return pixels;
    }
    // The window on the display against the whole window drawn and shown at the scale.
    void expectScreenShowsTheWholeDrawing(CGFloat shownScale) {
        Ref<CGImage> shown = screen();
        ASSERT_TRUE(shown);
        const CGSize size = UIDeviceProfile::shared().windowSize(UIInterfaceOrientationPortrait);
        vorn_host::WindowFrames frames;
        CGRect changed;
        Ref<CGImage> whole = CGBitmapContextCreateImage(vorn_host::updateWindowForDisplay(
            &_bridge, frames, size, UIDeviceProfile::shared().scale(), shownScale, CGRectNull, true, &changed));
        vorn_host::GoldenResult result = vorn_host::comparePictures(shown.get(), whole.get(), "the whole window drawn",
                                                                    _folder.path("diff.png"));
        EXPECT_TRUE(result.matches) << result.message;
        EXPECT_LE(result.largestDifference, 2);
    }

    vorn_test::XvfbDisplay _display;
    vorn_test::TemporaryFolder _folder{"idle-window"};
    vorn_test::ScopedEnvironment _environment;
    Ref<UIApplication> _application = make<UIApplication>();
    Ref<UIWindow> _window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    Ref<UILabel> _label = make<UILabel>(CGRectMake(100, 300, 200, 40));
    ApplicationHostBridge _bridge{_application.get()};
    SDLHost _host{&_bridge};
};

class IdleWindow_Integration : public IdleWindowTest {
protected:
    IdleWindow_Integration() : IdleWindowTest(1100, 1100) {}
};

// A desktop 700 pixels high: the window is shown at 700 / 1024 of its pixels, resampled.
class IdleResampledWindow_Integration : public IdleWindowTest {
protected:
    IdleResampledWindow_Integration() : IdleWindowTest(1024, 700) {}
};

TEST_F(IdleWindow_Integration, AnIdleWindowIsNotDrawnAndATimersChangeDrawsItsAreaAlone) {
    const CGRect pixels = timersChange();
    EXPECT_TRUE(CGRectContainsRect(CGRectMake(98, 298, 204, 44), pixels))
        << "drew " << pixels.origin.x << "," << pixels.origin.y << " " << pixels.size.width << "x" << pixels.size.height;
    expectScreenShowsTheWholeDrawing(UIDeviceProfile::shared().scale());
}

// A small change to a resampled window (a caret's blink) is resampled near it alone, in the
// 128-pixel tiles the picture is made in, and the window shows what resampling it whole shows.
TEST_F(IdleResampledWindow_Integration, ATimersChangeIsResampledInItsAreaAlone) {
    const CGRect pixels = timersChange();
    const CGFloat scale = 700.0 / 1024;
    const CGRect label = CGRectMake(100 * scale, 300 * scale, 200 * scale, 40 * scale);
    EXPECT_TRUE(CGRectContainsRect(CGRectInset(label, -136, -136), pixels))
        << "drew " << pixels.origin.x << "," << pixels.origin.y << " " << pixels.size.width << "x" << pixels.size.height;
    EXPECT_LE(pixels.size.width * pixels.size.height, 525 * 700 / 4) << "a quarter of the window at most";
    expectScreenShowsTheWholeDrawing(scale);
}

}  // namespace
