/*
 * Checks the picture comparison in two ways: a scene of text and shapes is held against stored
 * goldens at two scales, and plain fills probe the tolerance itself. Each picture comes from a
 * short script run through a HeadlessHost with a SceneScript as its delegate. The device scale and
 * the update variable are process-wide, so a test that changes one puts it back before going on.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKitHost/GoldenImage.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/SceneScript.h"

namespace {

const std::string Goldens = std::string(VORNIX_SOURCE_DIR) + "/platform/UIKitHost/goldens/";

// Every truncation and wrapping mode the string drawing offers, with shapes around them.
const char* const TextScene = R"(
    fill 0 0 768 1024 #ffffff
    gradient 0 0 768 44 #f4f4f4 #c8c8c8
    label 0 11 768 30 20 #202020 center "Inbox"
    stroke 20 60 300 30 #3060c0 1
    label 20 65 300 25 17 #000000 left "Tail: call the plumber about the kitchen tap"
    stroke 20 100 300 30 #3060c0 1
    label 20 105 300 25 17 #000000 right "Right: call the plumber"
    fill 20 140 300 70 #fff0c0
    label 20 140 300 45 15 #303030 left "Two lines at most: pick up the dry cleaning, buy stamps, post the parcel to the office and book the car"
    ellipse 340 60 60 60 #e04040
    line 340 140 400 200 #208020 3
    label 420 60 320 200 24 #000080 left "A longer note wraps at words across the lines of its box"
)";

// The host passes commands it does not know, such as fill or label, on to the scene, which is how
// they get drawn. A script error is reported with EXPECT, so the window is still rendered and the
// caller still reaches its clean-up.
Ref<CGImage> render(const char* script) {
    SceneScript scene;
    HeadlessHost host(&scene);
    Ref<NSError> error;
    EXPECT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(script).get(), nullptr, &error))
        << (error ? error->description()->UTF8String() : "");
    return host.renderWindow();
}

std::string diffPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / (name + "-diff.png")).string();
}

TEST(GoldenImage, TextAndShapesDrawAsTheGoldenAtScaleOne) {
    vorn_host::GoldenResult result = vorn_host::compareWithGolden(render(TextScene).get(), Goldens + "text-scene.png",
                                                                  diffPath("text-scene"));
    EXPECT_TRUE(result.matches) << result.message;
}

// At scale 2 every edge falls on other pixels: the golden guards pixel alignment.
TEST(GoldenImage, TextAndShapesDrawAsTheGoldenAtScaleTwo) {
    // The scale is read when the window is rendered, so it has to be set before render. It is
    // reset before the comparison so that later tests start from the default.
    UIDeviceProfile::shared().setScale(2);
    Ref<CGImage> picture = render(TextScene);
    UIDeviceProfile::shared().reset();
    vorn_host::GoldenResult result =
        vorn_host::compareWithGolden(picture.get(), Goldens + "text-scene@2x.png", diffPath("text-scene@2x"));
    EXPECT_TRUE(result.matches) << result.message;
}

TEST(GoldenImage, SmallDifferencesPassAndLargeOnesAreDrawnInTheDiff) {
    vorn_test::TemporaryFolder folder("golden");
    Ref<CGImage> base = render("fill 0 0 768 1024 #808080");
    // With the variable unset, a missing golden must fail and not be created.
    ASSERT_TRUE(vorn_host::compareWithGolden(base.get(), folder.path("missing.png"), "").message.find("no golden") !=
                std::string::npos);
    // The base picture becomes the golden the others are measured against.
    setenv("VORNIX_UPDATE_GOLDENS", "1", 1);
    EXPECT_TRUE(vorn_host::compareWithGolden(base.get(), folder.path("golden.png"), "").matches);
    // Left set, the variable would make the differing pictures below overwrite the golden and
    // pass.
    unsetenv("VORNIX_UPDATE_GOLDENS");

    // 0x86 is 134 and 0x80 is 128: every pixel is off by 6, under the 16 levels allowed, so none
    // mismatches.
    Ref<CGImage> close = render("fill 0 0 768 1024 #868686");
    vorn_host::GoldenResult near = vorn_host::compareWithGolden(close.get(), folder.path("golden.png"), "");
    EXPECT_TRUE(near.matches) << near.message;
    EXPECT_EQ(near.largestDifference, 6);

    // The white square is 127 levels off over 40 x 40 = 1600 pixels, a share of about 0.00203 and
    // so just above the allowed 0.002.
    Ref<CGImage> spot = render("fill 0 0 768 1024 #808080\nfill 10 10 40 40 #ffffff");
    vorn_host::GoldenResult far = vorn_host::compareWithGolden(spot.get(), folder.path("golden.png"), folder.path("diff.png"));
    EXPECT_FALSE(far.matches);
    EXPECT_NEAR(far.mismatchedShare, 1600.0 / (768 * 1024), 1e-9);
    EXPECT_NE(far.message.find(folder.path("diff.png")), std::string::npos) << far.message;
    EXPECT_TRUE(std::filesystem::exists(folder.path("diff.png")));

    // The same grey at twice the scale has other pixel dimensions, which alone must fail.
    UIDeviceProfile::shared().setScale(2);
    Ref<CGImage> larger = render("fill 0 0 768 1024 #808080");
    UIDeviceProfile::shared().reset();
    EXPECT_FALSE(vorn_host::compareWithGolden(larger.get(), folder.path("golden.png"), "").matches);
}

}  // namespace
