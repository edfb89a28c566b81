// The two-finger placement against a Python model written from its description, over random
// pairs of touches (a tenth of them nearly one above the other).
#include <gtest/gtest.h>

#include <sstream>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "ui-toolkit/Overlay/YJIOverlayView.h"

namespace {

TEST(YJIOverlayView_Integration, TwoFingerPositionsFollowTheModel) {
    const std::string script =
        std::string(VORNIX_SOURCE_DIR) + "/ui-toolkit/Overlay/TestSupport/two_finger_model.py";
    std::istringstream model(vorn_test::commandOutput("/usr/bin/python3 " + script + " 2000 65"));
    int pairs = 0;
    for (std::string line; std::getline(model, line); ++pairs) {
        std::istringstream fields(line);
        CGPoint first, second, expected;
        fields >> first.x >> first.y >> second.x >> second.y >> expected.x >> expected.y;
        ASSERT_TRUE(fields) << line;
        const CGPoint position = YJIOverlayView::positionForTwoTouches(first, second);
        EXPECT_NEAR(position.x, expected.x, 1e-4) << line;
        EXPECT_NEAR(position.y, expected.y, 1e-4) << line;
    }
    EXPECT_EQ(pairs, 2000) << "the model stopped early";
}

}  // namespace
