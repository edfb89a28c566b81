// Folding another device's transactions into the open database: the worker owns the store while
// the main thread spins its nested loop, and the keyboard holds the fold back until it hides.
// Built into the ThreadSanitizer program too.
#include <gtest/gtest.h>

#include "app/Classes/ProgressController.h"
#include "app/Classes/VornSplitViewController.h"
#include "app/TestSupport/IncorporationFixture.h"
#include "platform/Foundation/Clock.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKitHost/GoldenImage.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLData/XMLTransactionGraph.h"

namespace {

using AppControllerIncorporationTest = vorn_test::IncorporationFixture;

TEST_F(AppControllerIncorporationTest, TheKeyboardHoldsThePulledEditBackUntilItHidesThenTheWorkerFoldsItIn) {
    pullContext("kb9", "Garden");
    controller->setKeyboardVisible(true);
    EXPECT_FALSE(controller->incorporatePulledTransactionsIfReady()) << "nothing is folded in under the keyboard";
    EXPECT_TRUE(controller->incorporationPending());
    host.advance(0.2);
    EXPECT_FALSE(hasContext("Garden"));

    // The first pass of the nested loop, while the worker folds the edit in, pictures the bezel
    // with its fade-in ended.
    Ref<CGImage> during;
    NSRunLoop::currentRunLoop()->performInModes_block(NSArray::arrayWithObject(UITrackingRunLoopMode), [&] {
        if (!controller->incorporationInProgress())
            return;
        CALayer::tickAnimations(Clock::now() + 1);
        UIView* bezel = controller->progressController()->bezelView();
        during = CGImageCreateWithImageInRect(host.renderWindow().get(), bezel->convertRect_toView(bezel->bounds(), nullptr));
    });
    controller->keyboardDidHide(nullptr);
    EXPECT_FALSE(controller->incorporationPending()) << "folded in by the time the keyboard's hiding is handled";
    EXPECT_TRUE(hasContext("Garden"));
    ASSERT_TRUE(during) << "the main thread did not wait in its nested loop";
    vorn_host::GoldenResult bezel = vorn_host::compareWithGolden(
        during.get(), std::string(VORNIX_SOURCE_DIR) + "/app/goldens/incorporation-bezel.png",
        (std::filesystem::temp_directory_path() / "incorporation-bezel-diff.png").string());
    EXPECT_TRUE(bezel.matches) << bezel.message;

    // Asked directly, as the synchronizer does, the fold answers the graph it made.
    pullContext("kb10", "Shed");
    EXPECT_TRUE(controller->incorporatePulledTransactionsIfReady());
    EXPECT_TRUE(hasContext("Shed"));
}

}  // namespace
