/*
 * Drives a HeadlessHost with short scripts and checks what comes out of it: the events a
 * SceneScript recorded, the display ticks, the error messages and the rendered PNG. Each test
 * makes its own host, so the virtual clock and the orientation start afresh. The device profile is
 * shared between tests instead, which is why the fixture resets it after each one. Scripts reach
 * the host through the fixture's run, which makes the temporary folder the base for relative file
 * names.
 */
#include <gtest/gtest.h>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/ImageIO/CGImageSource.h"
#include "platform/UIKitHost/DisplayTick.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/SceneScript.h"

namespace {

class HeadlessHostTest : public testing::Test {
protected:
    // A script's "device scale 2" or a direct setScale changes the shared profile, and without the
    // reset the next test would start with that scale.
    void TearDown() override { UIDeviceProfile::shared().reset(); }
    bool run(HeadlessHost& host, const char* script, Ref<NSError>* error = nullptr) {
        return host.runScript_baseFolder_error(NSString::stringWithUTF8String(script).get(),
                                               NSString::stringWithUTF8String(_folder.root()).get(), error);
    }
    vorn_test::TemporaryFolder _folder{"headless"};
};

// The sizes are in points and swap with the orientation. The refused scale 3 comes first, then 2
// is accepted, and the landscape pixel size follows from it: 1024 x 2 by 768 x 2.
TEST_F(HeadlessHostTest, TheProfileIsATabletWithAConfigurableScaleAndVersion) {
    UIDeviceProfile& profile = UIDeviceProfile::shared();
    EXPECT_TRUE(profile.systemVersion()->isEqualToString(NS("6.1")));
    EXPECT_EQ(profile.idiom(), UIUserInterfaceIdiomPad);
    EXPECT_EQ(profile.statusBarHeight(), 20);
    EXPECT_TRUE(CGSizeEqualToSize(profile.windowSize(UIInterfaceOrientationPortrait), CGSizeMake(768, 1024)));
    EXPECT_TRUE(CGSizeEqualToSize(profile.windowSize(UIInterfaceOrientationLandscapeLeft), CGSizeMake(1024, 768)));
    EXPECT_FALSE(profile.setScale(3));
    EXPECT_TRUE(profile.setScale(2));
    EXPECT_TRUE(CGSizeEqualToSize(profile.pixelSize(UIInterfaceOrientationLandscapeRight), CGSizeMake(2048, 1536)));
}

TEST_F(HeadlessHostTest, ScriptsDeliverEventsInOrderAtTheVirtualClocksTimes) {
    SceneScript scene;
    HeadlessHost host(&scene, 1000);
    ASSERT_TRUE(run(host, R"(
        # a drag with two fingers, then typing and the application's life
        touch 1 began 100 200
        touch 2 began 300 400
        advance 0.25
        touch 1 moved 110.5 205
        touch 1 ended 110.5 205
        touch 2 cancelled 300 400
        wheel 50 60 0 -2.5
        key Return down
        text "café \"quoted\""
        rotate landscape-left
        resign-active
        background
        memory-warning
        foreground
        activate
    )"));
    // Fifteen commands give fourteen events, as "advance" only moves the clock; the blank lines
    // and the "#" line give none.
    const std::vector<HostEvent>& events = scene.events();
    ASSERT_EQ(events.size(), 14u);
    EXPECT_EQ(events[0].type, HostEventType::Touch);
    EXPECT_EQ(events[0].phase, UITouchPhaseBegan);
    EXPECT_EQ(events[1].touchID, 2);
    EXPECT_EQ(events[1].timestamp, 1000);
    // The second touch came before the advance and keeps the start time of 1000; this one came
    // after it. The clock gets there in frame steps, so the comparison allows for rounding.
    EXPECT_DOUBLE_EQ(events[2].timestamp, 1000.25);
    EXPECT_EQ(events[2].location.x, 110.5);
    EXPECT_EQ(events[4].phase, UITouchPhaseCancelled);
    EXPECT_EQ(events[5].type, HostEventType::Wheel);
    EXPECT_EQ(events[5].location.y, 60);
    EXPECT_EQ(events[5].wheelLines.y, -2.5);
    EXPECT_EQ(events[6].key, "Return");
    EXPECT_TRUE(events[7].text->isEqualToString(NSString::stringWithUTF8String("café \"quoted\"").get()));
    EXPECT_EQ(events[8].orientation, UIInterfaceOrientationLandscapeLeft);
    EXPECT_TRUE(CGSizeEqualToSize(host.windowSize(), CGSizeMake(1024, 768)));
    // The five changes of the application's situation follow the rotation, at places 9 to 13.
    const HostEventType order[] = {HostEventType::ResignActive, HostEventType::EnterBackground,
                                   HostEventType::MemoryWarning, HostEventType::EnterForeground,
                                   HostEventType::BecomeActive};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(events[9 + i].type, order[i]);
}

TEST_F(HeadlessHostTest, AdvancingTimeRunsOneDisplayFramePerSixtiethOfASecond) {
    HeadlessHost host(nullptr, 50);
    std::vector<NSTimeInterval> frames;
    // The tick's block writes to frames by reference, so frames is declared first and outlives it.
    DisplayTick tick([&](NSTimeInterval now) { frames.push_back(now); });
    tick.start();
    host.advance(0.5);
    // Half a second at 60 frames a second is 30 ticks, the last at 50 + 0.5.
    EXPECT_EQ(frames.size(), 30u);
    EXPECT_NEAR(frames.back(), 50.5, 1e-9);
    // Once stopped, the tick must stay silent through the six further frames that 0.1 seconds
    // holds.
    tick.stop();
    host.advance(0.1);
    EXPECT_EQ(frames.size(), 30u);
}

TEST_F(HeadlessHostTest, BadLinesStopTheScriptWithTheirLineNumber) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"touch 1 began 10 20\ntuoch 1 ended 10 20", "line 2: unknown command \"tuoch\""},
        {"touch 1 lifted 10 20", "line 1: \"touch\" takes a touch number, a phase and a point"},
        {"wheel 10 20 down", "line 1: \"wheel\" takes a point and the lines turned across and down"},
        {"advance -1", "line 1: \"advance\" takes a number of seconds, not negative"},
        {"text \"unclosed", "line 1: an unterminated quote"},
        {"fill 0 0 10 10 #12345", "line 1: \"fill\" takes a box and a colour"},
        {"device scale 3", "line 1: \"device\" takes scale 1 or 2, version TEXT, or idiom pad or phone"},
        {"image 0 0 10 10 missing.png", "line 1: no image can be read from missing.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        SceneScript scene;
        HeadlessHost host(&scene);
        Ref<NSError> error;
        EXPECT_FALSE(run(host, c.script, &error));
        // Ends the test here when no error was set, since the next lines read through it.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), HostScriptLineError);
        EXPECT_EQ(cast<NSString>(error->userInfo()->objectForKey(NSLocalizedDescriptionKey))->UTF8String(), c.message);
    }
}

TEST_F(HeadlessHostTest, RendersTheWindowAtTheProfilesScaleInTheCurrentOrientation) {
    SceneScript scene(NSString::stringWithUTF8String(_folder.root()).get());
    HeadlessHost host(&scene);
    // The box is given before the turn and drawn after it, so it must appear at the top-left of
    // the landscape window, whose 1024 by 768 points become 2048 by 1536 pixels at scale 2.
    ASSERT_TRUE(run(host, R"(
        device scale 2
        fill 0 0 100 50 #ff0000
        rotate landscape-right
        render window.png
    )"));
    Ref<CGImageSource> source = CGImageSourceCreateWithURL(
        NSURL::fileURLWithPath(NSString::stringWithUTF8String(_folder.path("window.png")).get()).get(), nullptr);
    Ref<CGImage> image = CGImageSourceCreateImageAtIndex(source.get(), 0, nullptr);
    ASSERT_TRUE(image);
    EXPECT_EQ(CGImageGetWidth(image.get()), 2048u);
    EXPECT_EQ(CGImageGetHeight(image.get()), 1536u);
    // The red box at the top-left, 200 by 100 pixels, black beyond it.
    Ref<NSData> data = CGDataProviderCopyData(CGImageGetDataProvider(image.get()));
    const uint8_t* bytes = data->bytes();
    // Rows may be padded, so a pixel is found with the image's own bytes per row rather than width
    // times pixel size.
    size_t row = CGImageGetBytesPerRow(image.get()), pixel = CGImageGetBitsPerPixel(image.get()) / 8;
    // Counting from 0, the box's last pixel is column 199 of row 99. One row down or one column
    // across is already outside, so an edge off by a single pixel fails here.
    EXPECT_EQ(bytes[99 * row + 199 * pixel], 255);
    EXPECT_EQ(bytes[100 * row + 199 * pixel], 0);
    EXPECT_EQ(bytes[99 * row + 200 * pixel], 0);

    Ref<NSError> error;
    EXPECT_FALSE(run(host, "render missing-folder/window.png", &error));
    // The command itself is well formed and only its folder is missing, so the code is the write
    // error, not the line error.
    EXPECT_EQ(error->code(), HostScriptWriteError);
}

}  // namespace
