// Folding another device's transactions into the open database: the worker owns the store while
// the main thread spins its nested loop, and the keyboard holds the fold back until it hides.
// Built into the ThreadSanitizer program too.
#include <gtest/gtest.h>

#include "app/Classes/ProgressController.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Classes/VornSplitViewController.h"
#include "app/Classes/VornViewController.h"
#include "app/TestSupport/IncorporationFixture.h"
#include "platform/Foundation/Clock.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKitHost/GoldenImage.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLData/XMLTransactionGraph.h"

// A screen of the application that allows automatic changes, and one that keeps the base's "no".
class AllowingChangesScreen : public VornViewController {
    VORN_DECLARE_CLASS(AllowingChangesScreen)
public:
    bool shouldApplyAutomaticChanges() override { return true; }
};
VORN_DEFINE_CLASS(AllowingChangesScreen, VornViewController)

class BlockingChangesScreen : public VornViewController {
    VORN_DECLARE_CLASS(BlockingChangesScreen)
};
VORN_DEFINE_CLASS(BlockingChangesScreen, VornViewController)

namespace {

using AppControllerIncorporationTest = vorn_test::IncorporationFixture;

// Pulled changes refused while a modal screen was up fold in as soon as a screen that allows them
// appears; a screen that keeps the base's answer holds them back like any other "no".
TEST_F(AppControllerIncorporationTest, ChangesHeldBackByAModalFoldInWhenAScreenAllowingThemAppears) {
    VornContentViewController* content = controller->contentViewController();
    content->pushViewController_animated(make<BlockingChangesScreen>(), false);
    EXPECT_FALSE(controller->shouldApplyAutomaticChanges()) << "the screen base answers no";
    (void)content->popViewControllerAnimated(false);
    ASSERT_TRUE(controller->shouldApplyAutomaticChanges());

    controller->splitViewController()->presentModalViewController_animated(make<UIViewController>(), false);
    pullContext("m1", "Garden");
    EXPECT_FALSE(controller->incorporatePulledTransactionsIfReady()) << "held back under the modal screen";
    controller->splitViewController()->dismissModalViewControllerAnimated(false);
    content->pushViewController_animated(make<AllowingChangesScreen>(), false);
    host.advance(0.5);
    EXPECT_FALSE(controller->incorporationPending());
    EXPECT_TRUE(hasContext("Garden"));
}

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
