/*
 * Checks animation blocks and view transitions against a clock moved by hand. Each test gets a
 * fresh view; advance() moves the clock and the animation engine together, after which the
 * presentation layer gives what shows while the view itself gives the model value. Blocks that
 * animate nothing report through the run loop, so their ends are awaited with runLoopOnce()
 * instead of a clock step. A listener logs the messages that old-style blocks send by name, and
 * its methods are registered during static initialisation, before a test needs them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CoreGraphics/CoreGraphics.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/VirtualClock.h"
#include "platform/QuartzCore/QuartzCore.h"
#include "platform/UIKit/UIKit.h"

// Hears of old-style animation blocks through named operations.
class TestAnimationListener : public NSObject {
    VORN_DECLARE_CLASS(TestAnimationListener)
public:
    // Kept in order of arrival, so comparing the whole list also catches a message that comes
    // twice, too early or not at all.
    std::vector<std::string> events;
    void willStart_context(NSString* name, const void* context) {
        events.push_back("start " + name->UTF8String() + (context ? " with context" : ""));
    }
    void didStop_finished_context(NSString* name, NSNumber* finished, const void* context) {
        events.push_back("stop " + name->UTF8String() + (finished->boolValue() ? " finished" : " unfinished") +
                         (context ? " with context" : ""));
    }
    // Has no arguments, which covers selectors without a colon.
    void ended() { events.push_back("ended"); }
};

VORN_DEFINE_CLASS(TestAnimationListener, NSObject)

namespace {

// Blocks look their selectors up by name and skip those the delegate lacks, so without this
// registration the listener would hear nothing. The initialiser returns true to give the first
// test something to assert.
bool animationMethodsRegistered = [] {
    Class* cls = TestAnimationListener::classObject();
    registerMethod<&TestAnimationListener::willStart_context>(cls, "animationWillStart:context:");
    registerMethod<&TestAnimationListener::didStop_finished_context>(cls, "animationDidStop:finished:context:");
    registerMethod<&TestAnimationListener::ended>(cls, "ended");
    return true;
}();

struct ViewAnimation : testing::Test {
    // Steps the clock and the animation engine as the display tick would.
    void advance(NSTimeInterval seconds) {
        // The clock moves first, so that the tick sees the new time.
        clock.advance(seconds);
        CALayer::tickAnimations(clock.now());
    }
    // A limit in the distant past lets the run loop handle what is ready and return without
    // waiting.
    void runLoopOnce() { NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast().get()); }
    CGFloat shownAlpha() const { return view->layer()->presentationLayer()->opacity(); }
    CGRect shownFrame() const { return view->layer()->presentationLayer()->frame(); }

    // Declared ahead of the view, the clock is in place before the view is made and outlives it.
    VirtualClock clock{500};
    Ref<UIView> view = make<UIView>(CGRectMake(0, 0, 100, 100));
};

TEST_F(ViewAnimation, BlockChangesShowOverTheDurationAlongTheCurveAndThenComplete) {
    ASSERT_TRUE(animationMethodsRegistered);
    std::vector<std::string> completions;
    UIView::animateWithDuration_delay_options_animations_completion(
        2, 0, UIViewAnimationOptionCurveLinear,
        [&] {
            view->setAlpha(0);
            view->setFrame(CGRectMake(100, 0, 200, 100));
        },
        [&](bool finished) { completions.push_back(finished ? "finished" : "unfinished"); });
    EXPECT_EQ(view->alpha(), 0) << "the model changes at once";
    EXPECT_FLOAT_EQ(shownAlpha(), 1);
    advance(0.5);
    // After 0.5 of 2 seconds a linear curve is a quarter of the way: alpha 1 - 0.25 = 0.75, x 0 +
    // 25 = 25, width 100 + 25 = 125.
    EXPECT_FLOAT_EQ(shownAlpha(), 0.75);
    EXPECT_NEAR(shownFrame().origin.x, 25, 1e-9);
    EXPECT_NEAR(shownFrame().size.width, 125, 1e-9);
    EXPECT_TRUE(completions.empty());
    advance(1.5);
    // The full 2 seconds have passed. The completion runs within the tick that stops the last
    // animation, without a turn of the run loop.
    EXPECT_EQ(completions, std::vector<std::string>{"finished"});
    EXPECT_FLOAT_EQ(shownAlpha(), 0);

    // Ease in and out: slow at the ends, a quarter of the way at well under a quarter of the time.
    UIView::animateWithDuration_animations(1, [&] { view->setAlpha(1); });
    advance(0.1);
    // A linear curve would show 0.1 here; easing in must show less than half of that.
    EXPECT_LT(shownAlpha(), 0.1 / 2);
    advance(0.4);
    // At 0.5 of 1 second the symmetric curve crosses one half, with a small tolerance for solving
    // it numerically.
    EXPECT_NEAR(shownAlpha(), 0.5, 1e-3);
}

TEST_F(ViewAnimation, OldStyleBlocksTellTheirDelegateWithNameFinishedAndContext) {
    auto listener = make<TestAnimationListener>();
    // Only the address counts; the listener notes whether a context came and never reads it.
    int context = 0;
    UIView::beginAnimations_context(NS("fade"), &context);
    UIView::setAnimationDuration(1);
    UIView::setAnimationDelay(0.5);
    UIView::setAnimationBeginsFromCurrentState(true);
    UIView::setAnimationDelegate(listener.get());
    UIView::setAnimationWillStartSelector("animationWillStart:context:");
    UIView::setAnimationDidStopSelector("animationDidStop:finished:context:");
    view->setAlpha(0.5);
    UIView::commitAnimations();
    advance(0.25);
    EXPECT_FLOAT_EQ(shownAlpha(), 1) << "the delay shows the start value";
    advance(0.5);
    // 0.75 seconds in, the delay of 0.5 is over and the animation has started, but it runs until
    // 1.5.
    EXPECT_EQ(listener->events, std::vector<std::string>{"start fade with context"});
    // Brings the total to 1.75 seconds, past the end at 1.5.
    advance(1);
    EXPECT_EQ(listener->events,
              (std::vector<std::string>{"start fade with context", "stop fade finished with context"}));

    // Interrupted by a block on the same property: the first ends unfinished, the second starts
    // from what shows.
    listener->events.clear();
    UIView::beginAnimations_context(NS("first"), nullptr);
    UIView::setAnimationDuration(1);
    UIView::setAnimationCurve(UIViewAnimationCurveLinear);
    // No will-start selector is set, so this block adds nothing to the log until it stops.
    UIView::setAnimationDelegate(listener.get());
    UIView::setAnimationDidStopSelector("animationDidStop:finished:context:");
    view->setAlpha(1);
    UIView::commitAnimations();
    // Halfway along the linear fade from 0.5 to 1, which shows 0.75.
    advance(0.5);
    // Sets no duration and so takes the default of 0.2 seconds.
    UIView::beginAnimations_context(NS("second"), nullptr);
    UIView::setAnimationBeginsFromCurrentState(true);
    UIView::setAnimationDelegate(listener.get());
    UIView::setAnimationDidStopSelector("ended");
    view->setAlpha(0);
    UIView::commitAnimations();
    // The new fade starts at the 0.75 that showed, not at the model's 1.
    EXPECT_NEAR(shownAlpha(), 0.75, 1e-6);
    // More than the second block's 0.2 seconds, so both ends are in the log by now.
    advance(0.5);
    EXPECT_EQ(listener->events, (std::vector<std::string>{"stop first unfinished", "ended"}));
}

TEST_F(ViewAnimation, WithAnimationsOffChangesShowAtOnceAndTheBlockStillEnds) {
    auto listener = make<TestAnimationListener>();
    EXPECT_TRUE(UIView::areAnimationsEnabled());
    UIView::setAnimationsEnabled(false);
    bool completed = false;
    // The completion writes to a local by reference, so the run loop has to run it before the test
    // returns.
    UIView::animateWithDuration_animations_completion(1, [&] { view->setAlpha(0.25); },
                                                      [&](bool finished) { completed = finished; });
    UIView::beginAnimations_context(NS("off"), nullptr);
    UIView::setAnimationDelegate(listener.get());
    UIView::setAnimationDidStopSelector("animationDidStop:finished:context:");
    view->setCenter(CGPointMake(5, 5));
    UIView::commitAnimations();
    // The flag is kept per thread and outlives the fixture, so leaving it off would stop later
    // tests from animating.
    UIView::setAnimationsEnabled(true);
    EXPECT_FLOAT_EQ(shownAlpha(), 0.25);
    // No animation was added to the layer at all, rather than one that ended at once.
    EXPECT_EQ(view->layer()->animationKeys()->count(), 0u);
    EXPECT_FALSE(completed) << "the end is told in a later pass";
    // Both blocks queued their ends on the run loop, and this one pass delivers them.
    runLoopOnce();
    EXPECT_TRUE(completed);
    EXPECT_EQ(listener->events, std::vector<std::string>{"stop off finished"});
}

}  // namespace

namespace {

// The colour of the top-left pixel of what the layer holds, as red, green, blue.
std::vector<int> cornerColour(CGImageRef image) {
    // The image is drawn at full size into a context of one pixel, four bytes to the row, so all
    // but one corner is clipped away.
    uint8_t pixel[4] = {};
    Ref<CGContext> context = CGBitmapContextCreate(pixel, 1, 1, 8, 4, CGColorSpaceCreateDeviceRGB().get(),
                                                   kCGImageAlphaPremultipliedLast);
    CGContextDrawImage(context.get(), CGRectMake(0, 0, CGFloat(CGImageGetWidth(image)), CGFloat(CGImageGetHeight(image))),
                       image);
    // Drawing may be held back until a flush, and the bytes are read straight from the buffer
    // next.
    CGContextFlush(context.get());
    // Alpha is left out. The components are premultiplied, so they equal the plain colour only
    // where the image is opaque.
    return {pixel[0], pixel[1], pixel[2]};
}

}  // namespace

TEST_F(ViewAnimation, ACrossDissolveFadesTheOldLookOverTheChangedView) {
    view->setBackgroundColor(UIColor::redColor().get());
    std::vector<bool> completions;
    UIView::transitionWithView_duration_options_animations_completion(
        view.get(), 1, UIViewAnimationOptionTransitionCrossDissolve | UIViewAnimationOptionCurveLinear,
        [&] {
            view->setBackgroundColor(UIColor::blueColor().get());
            view->setAlpha(0.5);
        },
        [&](bool finished) { completions.push_back(finished); });
    EXPECT_FLOAT_EQ(shownAlpha(), 0.5) << "the changes themselves do not animate";
    Ref<NSArray> sublayers = view->layer()->sublayers();
    ASSERT_NE(sublayers, nullptr);
    ASSERT_EQ(sublayers->count(), 1u);
    auto* snapshot = static_cast<CALayer*>(sublayers->lastObject());
    // The view is blue by now, so red shows that the snapshot was taken before the changes ran.
    EXPECT_EQ(cornerColour(snapshot->contents()), (std::vector<int>{255, 0, 0})) << "the old look";
    advance(0.25);
    // A quarter of the one-second linear fade from 1 to 0 leaves 0.75.
    EXPECT_FLOAT_EQ(snapshot->presentationLayer()->opacity(), 0.75);
    EXPECT_TRUE(completions.empty());
    advance(0.75);
    EXPECT_EQ(completions, std::vector<bool>{true});
    // The snapshot leaves the layer once the fade has ended.
    EXPECT_EQ(view->layer()->sublayers()->count(), 0u);

    // Without a transition the changes show at once and the completion follows in a later pass.
    UIView::transitionWithView_duration_options_animations_completion(
        view.get(), 1, UIViewAnimationOptionTransitionNone, [&] { view->setAlpha(1); },
        [&](bool finished) { completions.push_back(finished); });
    EXPECT_EQ(view->layer()->sublayers()->count(), 0u);
    // Still only the cross dissolve's completion; the second waits for the run loop.
    EXPECT_EQ(completions.size(), 1u);
    runLoopOnce();
    EXPECT_EQ(completions, (std::vector<bool>{true, true}));
}
