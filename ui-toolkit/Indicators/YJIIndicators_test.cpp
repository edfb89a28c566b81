/*
 * Runs both indicators in a test window, stepping time with host.advance and reading the view
 * tree, the layers' presentation values and the application's ignoring of touches. The shared
 * fixture puts a 300 x 200 content view at (100, 100) in the window. The activity spinner becomes
 * a sibling of that view while the hold-on cover becomes its child, so the first tests count the
 * window's subviews and the later ones the content's.
 */
#include <gtest/gtest.h>

#include "ui-toolkit/Indicators/YJIActivityIndicator.h"
#include "ui-toolkit/Indicators/YJIHoldOnesHorsesIndicator.h"
#include "ui-toolkit/TestSupport/GeometryComparison.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace vorn_test {
namespace {

class YJIIndicatorTest : public ToolkitFixture {
protected:
    void SetUp() override {
        Ref<UIColor> blue = UIColor::colorWithRed_green_blue_alpha(0.2, 0.4, 0.8, 1);
        content->setBackgroundColor(blue.get());
        window->addSubview(content.get());
    }
    Ref<UIView> content = make<UIView>(CGRectMake(100, 100, 300, 200));
};

// Two shows and three hides take the count through 1, 2, 1, 0 and 0 again.
TEST_F(YJIIndicatorTest, TheActivityIndicatorIsCountedAndOnePerView) {
    Ref<UIColor> red = UIColor::redColor();
    Ref<YJIActivityIndicator> first = YJIActivityIndicator::showActivityIndicatorInView_withColor(content.get(), red.get());
    // A reference of the test's own: the indicator drops its spinner at the last hide, and the
    // checks after that still read it.
    Ref<UIActivityIndicatorView> spinner = first->activityIndicatorView();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->superview(), window.get()) << "over the view, in its superview";
    // In window coordinates: 100 + 300 / 2 and 100 + 200 / 2.
    EXPECT_EQ(spinner->center(), CGPointMake(250, 200));
    EXPECT_EQ(spinner->layer()->zPosition(), 2);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->color(), red.get());
    EXPECT_EQ(spinner->alpha(), 1) << "the model value; it fades in";
    // The animation sets the model value at once, so only the presentation layer tells that the
    // fade starts from nothing.
    EXPECT_EQ(spinner->layer()->presentationLayer()->opacity(), 0);
    host.advance(YJIActivityIndicator::FadeInDuration);
    EXPECT_EQ(spinner->layer()->presentationLayer()->opacity(), 1);

    // (shows, hides) -> the count left and whether the spinner still stands.
    Ref<YJIActivityIndicator> second = YJIActivityIndicator::showActivityIndicatorInView(content.get());
    EXPECT_EQ(second.get(), first.get()) << "one per view";
    EXPECT_EQ(spinner->color(), red.get()) << "the new colour is ignored";
    EXPECT_EQ(YJIActivityIndicator::indicatorForView(content.get()), first.get());
    // The rows build on each other. The first hide leaves one show standing, the second removes
    // the spinner, and the third is one too many and must leave the count at zero.
    const struct {
        int hides;
        NSUInteger count;
        bool shown;
    } steps[] = {{1, 1, true}, {1, 0, false}, {1, 0, false}};
    for (const auto& step : steps) {
        for (int i = 0; i < step.hides; ++i)
            first->hide();
        EXPECT_EQ(first->showCount(), step.count);
        EXPECT_EQ(spinner->superview() != nullptr, step.shown) << step.count;
        EXPECT_EQ(YJIActivityIndicator::indicatorForView(content.get()), step.shown ? first.get() : nullptr);
    }
    EXPECT_FALSE(spinner->isAnimating());
}

TEST_F(YJIIndicatorTest, AnActivityIndicatorGoneWhileShownTakesItsSpinnerAlong) {
    Ref<UIActivityIndicatorView> spinner;
    {
        // No hide is called; leaving the scope drops the last reference, and the destructor has to
        // do the removal.
        Ref<YJIActivityIndicator> indicator = YJIActivityIndicator::showActivityIndicatorInView(content.get());
        spinner = indicator->activityIndicatorView();
        EXPECT_EQ(window->subviews()->count(), 2u);
    }
    EXPECT_EQ(window->subviews()->count(), 1u);
    EXPECT_EQ(spinner->superview(), nullptr);
    EXPECT_FALSE(spinner->isAnimating());
    // A stale entry here would hand out a pointer to a destroyed indicator.
    EXPECT_EQ(YJIActivityIndicator::indicatorForView(content.get()), nullptr);
}

using YJIHoldOnTest = YJIIndicatorTest;

TEST_F(YJIHoldOnTest, ADeactivationWithinTheFirstHalfSecondShowsNothing) {
    Ref<YJIHoldOnesHorsesIndicator> indicator =
        YJIHoldOnesHorsesIndicator::holdOnesHorsesIndicatorForView_shouldDisableAllInteraction(content.get(), false);
    // Held here because deactivation clears the indicator's own reference, and the colour is
    // checked afterwards.
    Ref<UIView> cover = indicator->indicatorView();
    EXPECT_EQ(cover->frame(), CGRectMake(0, 0, 300, 200));
    EXPECT_EQ(cover->superview(), content.get());
    host.advance(0.3);
    int handled = 0;
    indicator->deactivateImmediately_withCompletionHandler(false, [&] { ++handled; });
    // The handler has run inside the call itself, with no time passing.
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(indicator->indicatorView(), nullptr);
    EXPECT_EQ(content->subviews()->count(), 0u);
    EXPECT_EQ(CGColorGetAlpha(cover->backgroundColor()->CGColor()), 0) << "never dimmed";
    // Goes past 0.5 s, when startSpinner would have fired had its timer not been invalidated.
    host.advance(2);
    EXPECT_EQ(handled, 1);
}

TEST_F(YJIHoldOnTest, OnceDimmedTheCoverStaysASecondUnlessTakenDownAtOnce) {
    // 1.75 s is 0.5 of silence, 0.25 of dimming and 1.0 of minimum display. A deactivation at 1.0
    // s finds the minimum display's timer and takes over its date; one at 0.6 s falls between 0.5
    // and 0.75, finds no timer and waits for the dimming to end first. 1.8 s lies more than two
    // frames past 1.75, so the minimum is over even if the dimming ended a little late.
    const struct {
        const char* name;
        NSTimeInterval deactivateAt;
        bool immediately;
        NSTimeInterval downAt;
    } cases[] = {
        {"while spinning", 1.0, false, 1.75},
        {"while spinning, at once", 1.0, true, 1.0},
        {"while dimming", 0.6, false, 1.75},
        {"after the minimum", 1.8, false, 1.8},
    };
    for (const auto& c : cases) {
        Ref<YJIHoldOnesHorsesIndicator> indicator =
            YJIHoldOnesHorsesIndicator::holdOnesHorsesIndicatorForView_shouldDisableAllInteraction(content.get(), false);
        // Stays at -1 if the handler does not run, which fails the comparison in each row.
        NSTimeInterval handledAt = -1;
        // The clock runs on from case to case, so times are taken relative to this activation.
        const NSTimeInterval start = host.clock().now();
        host.advance(c.deactivateAt);
        indicator->deactivateImmediately_withCompletionHandler(c.immediately,
                                                               [&] { handledAt = host.clock().now() - start; });
        host.advance(2);
        // Within two frames: the dimming's end, which starts the minimum display, falls on a frame.
        EXPECT_NEAR(handledAt, c.downAt, 2.0 / 60 + 1e-9) << c.name;
        EXPECT_EQ(content->subviews()->count(), 0u) << c.name;
    }
}

TEST_F(YJIHoldOnTest, TouchesAreIgnoredFromActivationToTheOneDeactivationThatCounts) {
    Ref<YJIHoldOnesHorsesIndicator> indicator =
        YJIHoldOnesHorsesIndicator::holdOnesHorsesIndicatorForView_shouldDisableAllInteraction(content.get(), true);
    EXPECT_TRUE(application->isIgnoringInteractionEvents());
    // At 1 s the cover has been dimmed for about a quarter of a second, so the deactivation below
    // must wait.
    host.advance(1);
    int handled = 0;
    indicator->deactivateImmediately_withCompletionHandler(false, [&] { ++handled; });
    EXPECT_TRUE(application->isIgnoringInteractionEvents()) << "deferred to the end of the minimum display";
    host.advance(1);
    EXPECT_FALSE(application->isIgnoringInteractionEvents());
    EXPECT_EQ(handled, 1);

    // Someone else's ignoring survives a second deactivation of the same indicator.
    application->beginIgnoringInteractionEvents();
    // Being immediate does not get this call past the check of _active, so it neither ends the
    // other ignoring nor runs its handler.
    indicator->deactivateImmediately_withCompletionHandler(true, [&] { ++handled; });
    EXPECT_TRUE(application->isIgnoringInteractionEvents());
    EXPECT_EQ(handled, 1);
    application->endIgnoringInteractionEvents();
}

// Gone while silent, while dimming, or with its deactivation put off: nothing of it stays, no
// timer of it fires, and the application takes touches again.
TEST_F(YJIHoldOnTest, AnIndicatorGoneWhileActiveLeavesNothingBehind) {
    // At 0.1 s startSpinner's timer is waiting. At 0.6 s there is no timer, and the animation's
    // completion block holds the indicator until the dimming ends. At 1.0 s the deferred
    // deactivation's timer is waiting.
    for (NSTimeInterval lifetime : {0.1, 0.6, 1.0}) {
        int handled = 0;
        {
            Ref<YJIHoldOnesHorsesIndicator> indicator =
                YJIHoldOnesHorsesIndicator::holdOnesHorsesIndicatorForView_shouldDisableAllInteraction(content.get(), true);
            host.advance(lifetime);
            if (lifetime == 1.0)
                indicator->deactivateImmediately_withCompletionHandler(false, [&] { ++handled; });
        }
        // Long enough to pass each date at which a leftover timer could fire, and for the dimming
        // to let go of the indicator.
        host.advance(2);
        EXPECT_EQ(content->subviews()->count(), 0u) << lifetime;
        EXPECT_FALSE(application->isIgnoringInteractionEvents()) << lifetime;
        EXPECT_EQ(handled, 0) << lifetime;
    }
}

// Compares pictures of the silent stage, the dimming partway, the spinner on the dimmed cover, and
// the end of the minimum display. The cover is still up in the last one, since reaching the
// minimum only permits a deactivation.
TEST_F(YJIHoldOnTest, FramesOverTime) {
    Ref<YJIHoldOnesHorsesIndicator> indicator =
        YJIHoldOnesHorsesIndicator::holdOnesHorsesIndicatorForView_shouldDisableAllInteraction(content.get(), false);
    const struct {
        NSTimeInterval at;
        const char* golden;
    } frames[] = {{0.3, "hold-on-0.3"}, {0.6, "hold-on-0.6"}, {1.0, "hold-on-1.0"}, {1.75, "hold-on-1.75"}};
    NSTimeInterval now = 0;
    for (const auto& frame : frames) {
        // The table's times count from activation, so each advance covers just the difference.
        host.advance(frame.at - now);
        now = frame.at;
        expectToolkitGolden(frame.golden);
    }
    // A null handler becomes an empty function, which deactivateNow tests before calling.
    indicator->deactivateImmediately_withCompletionHandler(true, nullptr);
}

}  // namespace
}  // namespace vorn_test
