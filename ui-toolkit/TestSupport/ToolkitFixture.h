#pragma once
// Tests of the UI library: the source tree's resources as the main bundle (artwork, the
// "TarvelUI" strings), a shared application with its window and headless host, and goldens of
// the window kept beside the library's tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>

#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSException.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"

namespace vorn_test {

inline void YJIUseSourceTreeResources() {
    static std::once_flag once;
    std::call_once(once, [] { NSBundle::setMainBundle(NSBundle::bundleWithPath(NS(VORNIX_SOURCE_DIR "/resources"))); });
}

// The name of the programmer error the call raised, or "" when it raised none.
template <class Call>
std::string raisedExceptionName(Call call) {
    try {
        call();
    } catch (const NSException& exception) {
        return exception.name()->UTF8String();
    }
    return "";
}

class ToolkitFixture : public ApplicationFixture {
protected:
    explicit ToolkitFixture(CGFloat scale = 1) : ApplicationFixture((YJIUseSourceTreeResources(), scale)) {}

    // Compares the window's picture with ui-toolkit/goldens/NAME.png.
    void expectToolkitGolden(const std::string& name) { expectGoldenIn(name, "/ui-toolkit/goldens/"); }
    // The same with the golden in a folder of the source tree ("/app/goldens/").
    void expectGoldenIn(const std::string& name, const std::string& folder) {
        Ref<CGImage> picture = render();
        const std::string golden = std::string(VORNIX_SOURCE_DIR) + folder + name + ".png";
        const std::string diff = (std::filesystem::temp_directory_path() / (name + "-diff.png")).string();
        vorn_host::GoldenResult result = vorn_host::compareWithGolden(picture.get(), golden, diff);
        EXPECT_TRUE(result.matches) << result.message;
    }
};

}  // namespace vorn_test
