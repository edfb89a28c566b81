#include "platform/UIKitHost/SDLWindow.h"

#include <gtest/gtest.h>

namespace {

// Each orientation takes the largest scale at which it fits: a landscape window on a wide, low
// desktop is not made as small as the portrait one has to be.
TEST(SDLWindow, EachOrientationShrinksOnlyAsMuchAsItNeedsToFitTheDesktop) {
    const CGSize portrait{768, 1024}, landscape{1024, 768};
    const struct {
        const char* name;
        CGSize window, usable;
        CGFloat scale, fit;
    } cases[] = {
        {"room to spare", portrait, {1920, 1200}, 1, 1},
        {"portrait on a 768-pixel-high laptop", portrait, {1366, 740}, 1, 740.0 / 1024},
        {"landscape on the same laptop", landscape, {1366, 740}, 1, 740.0 / 768},
        {"landscape on a 1024x700 desktop", landscape, {1024, 700}, 1, 700.0 / 768},
        {"portrait narrower than the desktop is", portrait, {700, 1100}, 1, 700.0 / 768},
        {"landscape narrower than the desktop is", landscape, {900, 1100}, 1, 900.0 / 1024},
        {"a retina device on a large desktop", portrait, {2560, 1440}, 2, 1440.0 / 2048},
        {"no usable area reported", landscape, {0, 0}, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SDLWindow::fitFactor(c.window, c.scale, c.usable), c.fit) << c.name;
}

}  // namespace
