/*
 * Drives one progress controller over a container view in the test window and reads its state back
 * after each step. Tests that depend on delays move time on with host.advance, in places looking
 * on both sides of a limit, so a changed delay in the controller shows up here. Every test gets a
 * new container and controller, and no show time or waiting hide carries over between them.
 */
#include "app/Classes/ProgressController.h"

#include "app/TestSupport/AppFixture.h"
#include "app/Views/ProgressIndicatorView.h"
#include "platform/UIKit/UIActivityIndicatorView.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UIWindow.h"

namespace {

class ProgressControllerTest : public vorn_test::AppFixture {
protected:
    // The bezel already exists here, because member initialisers run before this body.
    ProgressControllerTest() {
        container = make<UIView>(window->bounds());
        window->addSubview(container.get());
        bezel->setProgressContainerView(container.get());
    }

    bool shown() { return bezel->isShowingProgress(); }

    Ref<UIView> container;
    Ref<ProgressController> bezel = make<ProgressController>();
};

TEST_F(ProgressControllerTest, ProgressIsClampedAndReachesTheBar) {
    // The start value is 0, so -1 clamps to no change and the bar must agree without being told.
    // The second 0.25 takes the same unchanged path.
    const struct {
        float set, stored;
    } cases[] = {{-1, 0}, {2, 1}, {0.25f, 0.25f}, {0.25f, 0.25f}, {1, 1}};
    for (const auto& c : cases) {
        bezel->setProgress(c.set);
        EXPECT_FLOAT_EQ(bezel->progress(), c.stored) << c.set;
        EXPECT_FLOAT_EQ(float(bezel->progressIndicator()->progress()), c.stored) << c.set;
    }
}

TEST_F(ProgressControllerTest, ShowingCoversTheContainerWithTheBarAndTheSidebarStrip) {
    bezel->setMessage(NS("Opening…"));
    bezel->showProgress(false);
    ASSERT_TRUE(shown());
    EXPECT_EQ(bezel->view()->superview(), container.get());
    EXPECT_TRUE(CGRectEqualToRect(bezel->view()->frame(), container->bounds()));
    EXPECT_TRUE(bezel->showsDeterminateProgress());
    EXPECT_FALSE(bezel->progressIndicator()->isHidden());
    EXPECT_TRUE(bezel->activityIndicator()->isHidden());
    EXPECT_TRUE(bezel->quickEntryButton()->isHidden());
    // The strip runs from x = -320 to 0, ending where the covered view begins.
    const CGRect strip = bezel->sidebarShieldingView()->frame();
    EXPECT_EQ(strip.origin.x, -ProgressController::SidebarShieldWidth);
    EXPECT_EQ(strip.size.width, ProgressController::SidebarShieldWidth);

    // One second outlasts the half-second minimum, so the hide takes effect within the call.
    host.advance(1);
    bezel->hideProgress(false);
    EXPECT_FALSE(shown());
    EXPECT_EQ(bezel->message()->length(), 0u);
}

TEST_F(ProgressControllerTest, AHideSoonAfterTheShowWaitsForHalfASecond) {
    bezel->showProgress(false);
    host.advance(0.1);
    bezel->hideProgress(false);
    EXPECT_TRUE(shown());
    // 0.1 + 0.35 = 0.45 s is still inside the minimum; the next advance reaches 0.55 s.
    host.advance(0.35);
    EXPECT_TRUE(shown());
    host.advance(0.1);
    EXPECT_FALSE(shown());
}

TEST_F(ProgressControllerTest, AShowWhileShownOnlyUncoversTheBezelAndKeepsTheShowTime) {
    bezel->showProgress(false);
    bezel->hideProgressBezel();
    host.advance(0.4);
    bezel->showProgress(false);
    EXPECT_FALSE(bezel->bezelContainerView()->isHidden());
    // Shown 0.4 s before: the hide waits only the 0.1 s left of the first show's half second.
    bezel->hideProgress(false);
    // Had the second show restarted the clock, the hide would be due 0.5 s after it and the bezel
    // would still be up here.
    host.advance(0.15);
    EXPECT_FALSE(shown());
}

TEST_F(ProgressControllerTest, AShowCancelsAHideStillWaitingFromBefore) {
    bezel->showProgress(false);
    host.advance(0.1);
    bezel->hideProgress(false);
    host.advance(0.1);
    bezel->showProgress(false);  // new work starts while the first hide waits
    // The first hide was due 0.3 s after the second show, so one second passes that moment.
    host.advance(1);
    EXPECT_TRUE(shown());
}

TEST_F(ProgressControllerTest, QuickEntryButtonAppearsAfterASecondOnlyWhenAllowedAndProgressIsLow) {
    // The limit itself is excluded: 0.5 keeps the button hidden, while 0.2 shows it only if
    // allowed.
    const struct {
        bool allowed;
        float progress;
        bool appears;
    } cases[] = {{true, 0.2f, true}, {true, 0.5f, false}, {false, 0.2f, false}};
    for (const auto& c : cases) {
        bezel->setAllowQuickEntry(c.allowed);
        bezel->setProgress(c.progress);
        bezel->showProgress(false);
        host.advance(0.9);
        EXPECT_TRUE(bezel->quickEntryButton()->isHidden()) << c.progress;
        host.advance(0.2);
        EXPECT_EQ(!bezel->quickEntryButton()->isHidden(), c.appears) << c.allowed << " " << c.progress;
        bezel->hideProgress(false);
        // The next case needs a hidden bezel, since a show while shown would keep the old show
        // time.
        host.advance(0.6);
        ASSERT_FALSE(shown());
    }
}

TEST_F(ProgressControllerTest, FakeProgressMovesTowardsItsTargetAndStopsWhenTheBezelHides) {
    bezel->showProgress(false);
    bezel->showFakeProgressToPercentage_expectedDuration(0.95f, 5);
    host.advance(2.5);
    // Half the duration gives 0.95 * 2.5 / 5 = 0.475. One 0.25 s redraw is worth 0.0475, so a bar
    // a whole step behind fails the 0.03 tolerance.
    EXPECT_NEAR(bezel->progress(), 0.475f, 0.03f);
    host.advance(3);
    EXPECT_FLOAT_EQ(bezel->progress(), 0.95f);

    // Fake progress starts from the current value, so the bar must leave 0.95 first.
    bezel->setProgress(0);
    bezel->showFakeProgressToPercentage_expectedDuration(1, 5);
    host.advance(1);
    bezel->hideProgress(false);
    // Four seconds of the run remain, so an operation still stepping would change this value.
    const float atHide = bezel->progress();
    host.advance(3);
    EXPECT_FLOAT_EQ(bezel->progress(), atHide);
}

}  // namespace
