#include "platform/UIKitHost/SDLWindow.h"

#include <gtest/gtest.h>

namespace {

TEST(SDLWindow, TheWindowShrinksToFitTheDesktopInEitherOrientation) {
    const CGSize device{768, 1024};
    const struct {
        const char* name;
        CGSize usable;
        CGFloat scale, fit;
    } cases[] = {
        {"room to spare", {1920, 1200}, 1, 1},
        {"a 768-pixel-high laptop", {1366, 740}, 1, 740.0 / 1024},
        {"narrower than the landscape width", {900, 1100}, 1, 900.0 / 1024},
        {"a retina device on a large desktop", {2560, 1440}, 2, 1440.0 / 2048},
        {"no usable area reported", {0, 0}, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SDLWindow::fitFactor(device, c.scale, c.usable), c.fit) << c.name;
}

}  // namespace
