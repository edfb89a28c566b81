// The desktop host in a real window on a private Xvfb display: its picture captured by
// ImageMagick's import against the headless host's picture of the same scene, and input made by
// xdotool arriving through the run loop.
#include <SDL2/SDL_events.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/CoreGraphics/TestSupport/RGBABitmap.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/ImageIO/CGImageSource.h"
#include "platform/UIKitHost/GoldenImage.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/SDLHost.h"
#include "platform/UIKitHost/TestSupport/BareDesktop.h"
#include "platform/UIKitHost/SceneScript.h"
#include "platform/UIKitHost/TestSupport/XvfbDisplay.h"
#include "platform/UIKitHost/WindowRenderer.h"

namespace {

const char* const Scene = R"(
    fill 0 0 768 1024 #ffffff
    gradient 0 20 768 44 #f7f7f7 #cdcdcd
    label 0 31 768 30 20 #202020 center "Inbox"
    fill 20 84 728 120 #fff4cc
    label 30 94 708 100 17 #303030 left "Call the plumber about the kitchen tap before the weekend"
    ellipse 40 240 80 80 #d04040
    line 160 240 260 320 #2070d0 4
)";

// The colour (0xRRGGBB) of every pixel of the picture, or a value out of that range when they
// differ.
uint32_t uniformColour(CGImageRef picture) {
    const size_t width = CGImageGetWidth(picture), height = CGImageGetHeight(picture);
    vorn_test::RGBABitmap bitmap(width, height);
    CGContextDrawImage(bitmap.context(), CGRectMake(0, 0, CGFloat(width), CGFloat(height)), picture);
    auto colour = [&](size_t x, size_t y) {
        const vorn_test::RGBA p = bitmap.at(x, y);
        return uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | uint32_t(p.b);
    };
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x)
            if (colour(x, y) != colour(0, 0))
                return 0xffffffffu;
    return colour(0, 0);
}

// The scene, counting the times the window was drawn.
class CountingScene : public SceneScript {
public:
    void hostDrawWindow(CGContextRef context, CGSize windowSize) override {
        ++draws;
        SceneScript::hostDrawWindow(context, windowSize);
    }
    int draws = 0;
};

// The scene in the desktop host's window on a private display of the given size.
class DesktopWindowTest : public testing::Test {
protected:
    DesktopWindowTest(int displayWidth, int displayHeight) : _display(displayWidth, displayHeight) {}
    void SetUp() override {
        ASSERT_TRUE(_display.started()) << _display.problem();
        vorn_test::useBareDesktop(_environment, _display.name(), _folder.path("no-bus"));
        HeadlessHost headless(&_scene);
        ASSERT_TRUE(headless.runScript_baseFolder_error(NSString::stringWithUTF8String(Scene).get(), nullptr, nullptr));
        _headless = headless.renderWindow();
        Ref<NSError> error;
        ASSERT_TRUE(_host.open_error(&error)) << error->description()->UTF8String();
        char id[32];
        std::snprintf(id, sizeof id, "%lu", _host.nativeWindow());
        _window = id;
    }
    void TearDown() override { _host.close(); }

    // Runs the thread's run loop, as the application would, until the condition holds.
    bool runUntil(const std::function<bool()>& condition, NSTimeInterval seconds = 10) {
        return NSRunLoop::currentRunLoop()->runMode_untilCondition_beforeDate(
            NSDefaultRunLoopMode, condition, NSDate::dateWithTimeIntervalSinceNow(seconds).get());
    }
    void runFor(NSTimeInterval seconds) {
        NSRunLoop::currentRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(seconds).get());
    }
    std::string x(const std::string& command) {
        return vorn_test::commandOutput("DISPLAY=" + _display.name() + " " + command);
    }

    // One value of the window's geometry in pixels (X, Y, WIDTH, HEIGHT), as the display has it.
    std::string geometry(const std::string& name) {
        const std::string shell = x("xdotool getwindowgeometry --shell " + _window);
        const size_t at = shell.find(name + "=");
        return at == std::string::npos
                   ? std::string("?")
                   : shell.substr(at + name.size() + 1, shell.find('\n', at) - at - name.size() - 1);
    }
    std::string windowSize() { return geometry("WIDTH") + "x" + geometry("HEIGHT"); }
    // Where the window's right edge lies on the display.
    int windowRight() { return std::atoi(geometry("X").c_str()) + std::atoi(geometry("WIDTH").c_str()); }

    vorn_test::XvfbDisplay _display;
    vorn_test::TemporaryFolder _folder{"sdl-host"};
    vorn_test::ScopedEnvironment _environment;
    CountingScene _scene;
    SDLHost _host{&_scene};
    std::string _window;
    Ref<CGImage> _headless;
};

class SDLHost_Integration : public DesktopWindowTest {
protected:
    SDLHost_Integration() : DesktopWindowTest(1100, 1100) {}
};

// A desktop wide enough for the landscape window but too low for either whole.
class SDLHostOnALowDesktop_Integration : public DesktopWindowTest {
protected:
    SDLHostOnALowDesktop_Integration() : DesktopWindowTest(1024, 700) {}
};

// Each orientation is shrunk only as much as it must be to fit the desktop's height.
TEST_F(SDLHostOnALowDesktop_Integration, TheTurnedWindowIsAsLargeAsTheDesktopLetsItBe) {
    ASSERT_TRUE(runUntil([&] { return windowSize() == "525x700"; })) << windowSize();
    x("xdotool key --window " + _window + " F6");
    EXPECT_TRUE(runUntil([&] { return windowSize() == "933x700"; })) << windowSize();
    // Widened where it stood, the window would run off the desktop's right edge: it moves back.
    EXPECT_TRUE(runUntil([&] { return windowRight() <= 1024; })) << geometry("X") << " + " << geometry("WIDTH");
    x("xdotool key --window " + _window + " F6");
    EXPECT_TRUE(runUntil([&] { return windowSize() == "525x700"; })) << windowSize();
}

// A window the window system gives another shape is not asked back: the picture is scaled to
// fit it whole, beside a plain margin, and input is read at that scale.
TEST_F(SDLHost_Integration, AWindowResizedFromOutsideShowsThePictureScaledToFitIt) {
    ASSERT_TRUE(runUntil([&] { return windowSize() == "768x1024"; })) << windowSize();
    // 900 by 800 pixels: the picture fits at 800 / 1024 of its points, 600 pixels wide.
    x("xdotool windowsize --sync " + _window + " 900 800");
    ASSERT_TRUE(runUntil([&] { return CGRectEqualToRect(_host.lastPresentedPixels(), CGRectMake(0, 0, 600, 800)); }))
        << "the picture was not drawn at the window's new size";
    runFor(0.3);
    EXPECT_EQ(windowSize(), "900x800");

    const std::string path = _folder.path("resized.png");
    x("import -window " + _window + " png24:" + path);
    Ref<CGImageSource> source =
        CGImageSourceCreateWithURL(NSURL::fileURLWithPath(NSString::stringWithUTF8String(path).get()).get(), nullptr);
    Ref<CGImage> screen = CGImageSourceCreateImageAtIndex(source.get(), 0, nullptr);
    ASSERT_TRUE(screen);
    ASSERT_EQ(CGImageGetWidth(screen.get()), 900u);
    vorn_host::WindowFrames frames;
    CGRect changed;
    Ref<CGImage> fitted = CGBitmapContextCreateImage(vorn_host::updateWindowForDisplay(
        &_scene, frames, CGSizeMake(768, 1024), 1, 800.0 / 1024, CGRectNull, true, &changed));
    ASSERT_EQ(CGImageGetWidth(fitted.get()), 600u);
    Ref<CGImage> picture = CGImageCreateWithImageInRect(screen.get(), CGRectMake(0, 0, 600, 800));
    vorn_host::GoldenResult result =
        vorn_host::comparePictures(picture.get(), fitted.get(), "the picture at the fitting scale", _folder.path("diff.png"));
    EXPECT_TRUE(result.matches) << result.message;
    EXPECT_LE(result.largestDifference, 2);
    Ref<CGImage> margin = CGImageCreateWithImageInRect(screen.get(), CGRectMake(600, 0, 300, 800));
    EXPECT_EQ(uniformColour(margin.get()), SDLWindow::MarginColour);

    const size_t seen = _scene.events().size();
    x("xdotool mousemove --window " + _window + " 300 400 click 1");
    ASSERT_TRUE(runUntil([&] {
        return std::any_of(_scene.events().begin() + long(seen), _scene.events().end(),
                           [](const HostEvent& e) { return e.type == HostEventType::Touch && e.phase == UITouchPhaseEnded; });
    }));
    const auto began = std::find_if(_scene.events().begin() + long(seen), _scene.events().end(), [](const HostEvent& e) {
        return e.type == HostEventType::Touch && e.phase == UITouchPhaseBegan;
    });
    ASSERT_NE(began, _scene.events().end());
    EXPECT_TRUE(CGPointEqualToPoint(began->location, CGPointMake(384, 512)))
        << began->location.x << "," << began->location.y;
}

// Turned to landscape and then made larger from outside, the window shows the picture beside a
// margin. A finger, which SDL places as a fraction of the whole window, touches where the mouse
// does at the same pixel: read against the picture alone, it would land short of it.
TEST_F(SDLHost_Integration, InALandscapeWindowWithAMarginAFingerTouchesWhereTheMouseDoes) {
    ASSERT_TRUE(runUntil([&] { return windowSize() == "768x1024"; })) << windowSize();
    x("xdotool key --window " + _window + " F6");
    ASSERT_TRUE(runUntil([&] { return windowSize() == "1024x768"; })) << windowSize();
    // 1100 by 700 pixels: the picture fits at 700 / 768 of its points, with 167 pixels beside it.
    x("xdotool windowsize --sync " + _window + " 1100 700");
    ASSERT_TRUE(runUntil([&] { return _host.lastPresentedPixels().size.height == 700; }))
        << "the picture was not drawn at the window's new size";
    auto touchBegan = [&](size_t from) -> const HostEvent* {
        for (size_t i = from; i < _scene.events().size(); ++i)
            if (_scene.events()[i].type == HostEventType::Touch && _scene.events()[i].phase == UITouchPhaseBegan)
                return &_scene.events()[i];
        return nullptr;
    };
    const CGPoint pixel = CGPointMake(700, 350);
    size_t seen = _scene.events().size();
    x("xdotool mousemove --window " + _window + " 700 350 click 1");
    ASSERT_TRUE(runUntil([&] { return touchBegan(seen) != nullptr; })) << "the press never arrived";
    const CGPoint pressed = touchBegan(seen)->location;
    EXPECT_NEAR(pressed.x, pixel.x * 768 / 700, 1e-6);

    seen = _scene.events().size();
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 1;
    finger.tfinger.x = float(pixel.x / 1100);
    finger.tfinger.y = float(pixel.y / 700);
    ASSERT_EQ(SDL_PushEvent(&finger), 1) << SDL_GetError();
    ASSERT_TRUE(runUntil([&] { return touchBegan(seen) != nullptr; })) << "the finger never arrived";
    const CGPoint touched = touchBegan(seen)->location;
    EXPECT_NEAR(touched.x, pressed.x, 1e-3);
    EXPECT_NEAR(touched.y, pressed.y, 1e-3);
}

TEST_F(SDLHost_Integration, TheWindowOnTheDisplayShowsWhatTheHeadlessHostRenders) {
    int drawsBefore = _scene.draws;
    ASSERT_TRUE(runUntil([&] { return _scene.draws > drawsBefore; })) << "the window was never drawn";
    // Time for the window to be mapped and drawn again on its exposure.
    runFor(0.5);
    std::string path = _folder.path("screen.png");
    x("import -window " + _window + " png24:" + path);
    Ref<CGImageSource> source =
        CGImageSourceCreateWithURL(NSURL::fileURLWithPath(NSString::stringWithUTF8String(path).get()).get(), nullptr);
    Ref<CGImage> screen = CGImageSourceCreateImageAtIndex(source.get(), 0, nullptr);
    ASSERT_TRUE(screen);
    vorn_host::GoldenResult result =
        vorn_host::comparePictures(screen.get(), _headless.get(), "the headless picture", _folder.path("diff.png"));
    EXPECT_TRUE(result.matches) << result.message;
    EXPECT_LE(result.largestDifference, 2) << "the same pixels, at most rounded differently";
}

TEST_F(SDLHost_Integration, MouseAndKeyboardReachTheApplicationThroughTheRunLoop) {
    runFor(0.3);
    size_t seen = _scene.events().size();
    x("xdotool windowfocus " + _window + " mousemove --window " + _window + " 100 200 mousedown 1 mousemove --window " +
      _window + " 150 260 mouseup 1 type hi");
    auto found = [&](auto matches) {
        for (size_t i = seen; i < _scene.events().size(); ++i)
            if (matches(_scene.events()[i]))
                return &_scene.events()[i];
        return static_cast<const HostEvent*>(nullptr);
    };
    auto touch = [&](UITouchPhase phase) {
        return found([=](const HostEvent& e) { return e.type == HostEventType::Touch && e.phase == phase; });
    };
    auto typed = [&](const char* text) {
        return found([=](const HostEvent& e) { return e.type == HostEventType::Text && e.text->UTF8String() == text; });
    };
    ASSERT_TRUE(runUntil([&] { return typed("i") != nullptr; })) << "the typing never arrived";

    // The window took the focus when it was shown or when xdotool gave it.
    EXPECT_TRUE(std::any_of(_scene.events().begin(), _scene.events().end(),
                            [](const HostEvent& e) { return e.type == HostEventType::BecomeActive; }));
    const HostEvent* began = touch(UITouchPhaseBegan);
    const HostEvent* ended = touch(UITouchPhaseEnded);
    ASSERT_TRUE(began && ended && touch(UITouchPhaseMoved));
    EXPECT_TRUE(CGPointEqualToPoint(began->location, CGPointMake(100, 200)));
    EXPECT_TRUE(CGPointEqualToPoint(ended->location, CGPointMake(150, 260)));
    EXPECT_EQ(began->touchID, ended->touchID);
    EXPECT_LT(began, ended);
    EXPECT_LT(ended, typed("h"));
    EXPECT_TRUE(found([](const HostEvent& e) { return e.type == HostEventType::Key && e.key == "H" && e.keyDown; }));
    // Stamped with the clock's time as they were read.
    EXPECT_GT(began->timestamp, 0);
    EXPECT_LE(began->timestamp, ended->timestamp);
}

}  // namespace
