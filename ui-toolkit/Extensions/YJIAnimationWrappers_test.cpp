/*
 * Checks the wrappers by reading the animation and transaction flags inside the work and again
 * after it. The animation flag is shared by the whole process, so the first test turns it back on
 * by hand after switching it off. The throwing cases show that restoring does not depend on a
 * normal return.
 */
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/Foundation/NSObject+NSDelayedPerforming.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/QuartzCore/CATransaction.h"
#include "platform/UIKit/UIView.h"

namespace {

TEST(YJIAnimationWrappers, AnimationsComeBackAsTheyWereAlsoWhenTheWorkThrows) {
    ASSERT_TRUE(UIView::areAnimationsEnabled());
    // Starts as true, so the check below fails if the work is never run.
    bool inside = true;
    YJIWithoutAnimating([&] { inside = UIView::areAnimationsEnabled(); });
    EXPECT_FALSE(inside);
    EXPECT_TRUE(UIView::areAnimationsEnabled());

    EXPECT_THROW(YJIWithoutAnimating([] { throw std::runtime_error("work failed"); }), std::runtime_error);
    EXPECT_TRUE(UIView::areAnimationsEnabled());

    // Nested in a block that already had them off, they stay off after.
    UIView::setAnimationsEnabled(false);
    YJIWithoutAnimating([] {});
    EXPECT_FALSE(UIView::areAnimationsEnabled());
    UIView::setAnimationsEnabled(true);

    YJIWithAnimationsDisabledIf(false, [&] { inside = UIView::areAnimationsEnabled(); });
    EXPECT_TRUE(inside);
    YJIWithAnimationsDisabledIf(true, [&] { inside = UIView::areAnimationsEnabled(); });
    EXPECT_FALSE(inside);
}

TEST(YJIAnimationWrappers, LayerActionsAreOffInATransactionOfTheirOwn) {
    ASSERT_FALSE(CATransaction::disableActions());
    bool disabled = false;
    YJIWithoutLayerActions([&] { disabled = CATransaction::disableActions(); });
    EXPECT_TRUE(disabled);
    EXPECT_FALSE(CATransaction::disableActions());

    EXPECT_THROW(YJIWithoutLayerActions([] { throw std::runtime_error("work failed"); }), std::runtime_error);
    EXPECT_FALSE(CATransaction::disableActions());

    // The variable is still true from the first call, so reading false afterwards proves that the
    // work ran, and ran with actions on.
    YJIWithoutLayerActionsIf(false, [&] { disabled = CATransaction::disableActions(); });
    EXPECT_FALSE(disabled);

    YJIWithLayerActionsMatchingViewAnimations([&] { disabled = CATransaction::disableActions(); });
    EXPECT_FALSE(disabled);
    YJIWithoutAnimating(
        [&] { YJIWithLayerActionsMatchingViewAnimations([&] { disabled = CATransaction::disableActions(); }); });
    EXPECT_TRUE(disabled);
}

TEST(YJIAnimationWrappers, OnePassRunsWhatIsReadyWithoutWaiting) {
    Ref<NSMutableArray> ran = make<NSMutableArray>();
    // The block is queued, not run here; the first pass runs it and the second finds it gone, so
    // the count stays at 1.
    NSRunLoop::currentRunLoop()->performBlock([&] { ran->addObject(NS("now")); });
    YJIRunRunLoopOnce();
    EXPECT_EQ(ran->count(), 1u);
    YJIRunRunLoopOnce();
    EXPECT_EQ(ran->count(), 1u);
}

}  // namespace
