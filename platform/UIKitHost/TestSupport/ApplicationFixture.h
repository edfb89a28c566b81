#pragma once
// A test with a shared application, one key window filling the screen and a headless host that
// drives them: scripts of touches and time, and pictures of the window as a frame shows it
// (the layout pass, display and the layer tree), compared with goldens beside the tests.
// The device's scale is set for the fixture's life, before any view is made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/CoreGraphics/TestSupport/RGBABitmap.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIDeviceProfile.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UIViewController.h"
#include "platform/UIKit/UIWindow.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/GoldenImage.h"
#include "platform/UIKitHost/HeadlessHost.h"

namespace vorn_test {

// The profile's scale while it lives; back to the defaults after, even when a check failed.
class ScopedDeviceScale {
public:
    explicit ScopedDeviceScale(CGFloat scale) {
        UIDeviceProfile::shared().setScale(scale);
        UIImage::purgeNamedImages();
    }
    ~ScopedDeviceScale() {
        UIDeviceProfile::shared().reset();
        UIImage::purgeNamedImages();
    }
    ScopedDeviceScale(const ScopedDeviceScale&) = delete;
    ScopedDeviceScale& operator=(const ScopedDeviceScale&) = delete;
};

class ApplicationFixture : public testing::Test {
protected:
    explicit ApplicationFixture(CGFloat scale = 1) : _scale(scale) {
        UIApplication::setSharedApplication(application.get());
        window = make<UIWindow>(UIScreen::mainScreen()->bounds());
        window->setBackgroundColor(UIColor::whiteColor().get());
        window->makeKeyAndVisible();
    }
    ~ApplicationFixture() override { UIApplication::setSharedApplication(nullptr); }

    void run(const std::string& script) {
        Ref<NSError> error;
        ASSERT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(script).get(), NS("/"), &error))
            << (error ? error->description()->UTF8String() : "");
    }
    // One frame, then the window's picture.
    Ref<CGImage> render() {
        host.advance(0);
        return host.renderWindow();
    }
    // Compares the window's picture with goldens/NAME.png beside the host's tests.
    void expectGolden(const std::string& name) {
        Ref<CGImage> picture = render();
        const std::string golden = std::string(VORNIX_SOURCE_DIR) + "/platform/UIKitHost/goldens/" + name + ".png";
        const std::string diff = (std::filesystem::temp_directory_path() / (name + "-diff.png")).string();
        vorn_host::GoldenResult result = vorn_host::compareWithGolden(picture.get(), golden, diff);
        EXPECT_TRUE(result.matches) << result.message;
    }

    // A pixel of the picture as 0xRRGGBB, counted from the top-left corner in pixels.
    static uint32_t rgb(CGImageRef picture, size_t x, size_t y) {
        const size_t width = CGImageGetWidth(picture), height = CGImageGetHeight(picture);
        RGBABitmap bitmap(width, height);
        CGContextDrawImage(bitmap.context(), CGRectMake(0, 0, CGFloat(width), CGFloat(height)), picture);
        const RGBA p = bitmap.at(x, y);
        return uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | uint32_t(p.b);
    }

    ScopedDeviceScale _scale;
    Ref<UIApplication> application = make<UIApplication>();
    ApplicationHostBridge bridge{application.get()};
    HeadlessHost host{&bridge, 1000};
    Ref<UIWindow> window;
};

}  // namespace vorn_test
