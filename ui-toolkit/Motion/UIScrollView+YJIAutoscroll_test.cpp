/*
 * Checks the step sizes, the content's limits and the filtering of directions. A stub recognizer
 * stands at a chosen window point and, not being a drag, skips the hysteresis and heading rules; a
 * real drag recognizer fed with scripted touches goes through them. The view spans 100 to 500 in
 * the window on both axes, so with all directions allowed the bands' inner edges lie at 148.4 and
 * 451.6.
 */
#include "ui-toolkit/Motion/UIScrollView+YJIAutoscroll.h"

#include <gtest/gtest.h>

#include "ui-toolkit/Gestures/YJIDragGestureRecognizer.h"
#include "ui-toolkit/TestSupport/GeometryComparison.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

// A recognizer whose gesture stands at one point of the window.
class TestFingerRecognizer : public UIGestureRecognizer {
    VORN_DECLARE_CLASS(TestFingerRecognizer)
public:
    CGPoint pointInWindow = CGPointZero;
    CGPoint locationInView(UIView* other) const override {
        // Converting from a null view means from window coordinates. It happens at each call, so
        // the location in the scroll view follows its offset while the finger stands still.
        return other ? other->convertPoint_fromView(pointInWindow, nullptr) : pointInWindow;
    }
};
VORN_DEFINE_CLASS(TestFingerRecognizer, UIGestureRecognizer)

namespace vorn_test {
namespace {

// A 400 x 400 scroll view at (100, 100) over 1000 x 1000 of content, scrolled to (300, 300).
class YJIAutoscrollTest : public ToolkitFixture {
protected:
    void SetUp() override {
        scroll->setContentSize(CGSizeMake(1000, 1000));
        scroll->setContentOffset(CGPointMake(300, 300));
        // The view must be in the window for the finger's window point to convert to its
        // coordinates.
        window->addSubview(scroll.get());
        scroll->addGestureRecognizer(finger.get());
    }
    // Really scrolls the view, so a caller that needs a known offset sets it again first.
    CGPoint stepAt(CGPoint inWindow, NSUInteger directions = YJIAutoscrollDirectionAll) {
        finger->pointInWindow = inWindow;
        return performAutoscrollWithRecognizer_allowedDirections(scroll.get(), finger.get(), directions);
    }
    // A drag over the whole window, so that the scroll view's own panning stays out of the way.
    Ref<YJIDragGestureRecognizer> dragOverTheScrollView() {
        Ref<UIView> overlay = make<UIView>(window->bounds());
        // Added after the scroll view and so in front of it, which is how it gets the touches.
        window->addSubview(overlay.get());
        Ref<YJIDragGestureRecognizer> drag = make<YJIDragGestureRecognizer>();
        overlay->addGestureRecognizer(drag.get());
        return drag;
    }
    Ref<UIScrollView> scroll = make<UIScrollView>(CGRectMake(100, 100, 400, 400));
    Ref<TestFingerRecognizer> finger = make<TestFingerRecognizer>();
};

TEST_F(YJIAutoscrollTest, StepsGrowWithTheDepthIntoTheEdgeBand) {
    // On the left edge the finger is 48.4 past the inner edge, a ratio of 1 and a step of 14. At
    // 145.375 it is 3.025 past, a ratio of 1/16 whose fourth root is 0.5, so 7.08 becomes 7. At
    // 51.6 the ratio is 2, so 16.8 becomes 16. In the corner it is 47.4 past on both axes, giving
    // 14.09 and so 14 each way.
    const struct {
        const char* name;
        CGPoint finger;
        NSUInteger directions;
        CGPoint step;
    } cases[] = {
        {"on the left edge", CGPointMake(100, 300), YJIAutoscrollDirectionAll, CGPointMake(-14, 0)},
        {"1/16 of the band in", CGPointMake(145.375, 300), YJIAutoscrollDirectionAll, CGPointMake(-7, 0)},
        {"beyond the left edge", CGPointMake(51.6, 300), YJIAutoscrollDirectionAll, CGPointMake(-16, 0)},
        {"on the bottom edge", CGPointMake(300, 500), YJIAutoscrollDirectionAll, CGPointMake(0, 14)},
        {"in a corner", CGPointMake(499, 101), YJIAutoscrollDirectionAll, CGPointMake(14, -14)},
        {"in the middle", CGPointMake(300, 300), YJIAutoscrollDirectionAll, CGPointZero},
        {"left not allowed", CGPointMake(100, 300), YJIAutoscrollDirectionRight | YJIAutoscrollDirectionUp, CGPointZero},
    };
    for (const auto& c : cases) {
        scroll->setContentOffset(CGPointMake(300, 300));
        EXPECT_EQ(stepAt(c.finger, c.directions), c.step) << c.name;
        EXPECT_EQ(scroll->contentOffset(), CGPointMake(300 + c.step.x, 300 + c.step.y)) << c.name;
        finger->pointInWindow = c.finger;
        // Asked after the scroll, yet the answer holds: the bounds and the finger's location moved
        // by the same amount.
        EXPECT_EQ(shouldAutoscrollWithRecognizer_allowedDirections(scroll.get(), finger.get(), c.directions),
                  c.step.x != 0 || c.step.y != 0)
            << c.name;
    }
}

TEST_F(YJIAutoscrollTest, TheContentsLimitsCutTheLastStep) {
    scroll->setContentInset(UIEdgeInsetsMake(0, 5, 0, 0));
    scroll->setContentOffset(CGPointMake(3, 300));
    // 3 - 14 would be -11; the left inset stops it at -5, a move of -8.
    EXPECT_EQ(stepAt(CGPointMake(100, 300)), CGPointMake(-8, 0)) << "down to the left inset";
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(-5, 300));
    EXPECT_EQ(stepAt(CGPointMake(100, 300)), CGPointZero) << "at the limit nothing moves";
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(-5, 300));
    scroll->setContentOffset(CGPointMake(595, 300));
    // The right limit is 1000 - 400 = 600, so 595 + 14 is cut there.
    EXPECT_EQ(stepAt(CGPointMake(500, 300)), CGPointMake(5, 0)) << "up to the content's right end";
}

TEST_F(YJIAutoscrollTest, ContentNoLargerThanTheViewScrollsNotThatWay) {
    Ref<YJIDragGestureRecognizer> drag = dragOverTheScrollView();
    // Exactly as wide as the view, which already rules out left and right.
    scroll->setContentSize(CGSizeMake(400, 1000));
    scroll->setContentOffset(CGPointMake(0, 300));
    run("touch 1 began 300 300\ntouch 1 moved 480 480");
    ASSERT_TRUE(drag->overcameHysteresis());
    // The drag heads down and right. Width removes both sideways directions and the heading
    // removes up, so only down is left, although the finger is also in the right band.
    EXPECT_EQ(YJIAutoscrollAllowedDirections(scroll.get(), drag.get(), YJIAutoscrollDirectionAll),
              NSUInteger(YJIAutoscrollDirectionDown));
    EXPECT_EQ(performAutoscrollWithRecognizer_allowedDirections(scroll.get(), drag.get(), YJIAutoscrollDirectionAll).x, 0);
    run("touch 1 ended 480 480");
}

TEST_F(YJIAutoscrollTest, ADragScrollsOnlyPastItsHysteresisAndTowardWhereItHeads) {
    Ref<YJIDragGestureRecognizer> drag = dragOverTheScrollView();

    // Within the hysteresis, past the right edge: no step, though the finger is outside.
    run("touch 1 began 495 300\ntouch 1 moved 503 300");
    // The finger is 3 points beyond the right edge. No direction is allowed yet, so the whole
    // bounds are compared, and it lies outside them.
    EXPECT_TRUE(shouldAutoscrollWithRecognizer(scroll.get(), drag.get()));
    EXPECT_EQ(performAutoscrollWithRecognizer_allowedDirections(scroll.get(), drag.get(), YJIAutoscrollDirectionAll),
              CGPointZero);
    // Moving left into the right band: heading away from that edge, so still nothing.
    run("touch 1 moved 480 300");
    // 480 is 28.4 points into the right band, where a recognizer that is not a drag would step 12.
    EXPECT_EQ(performAutoscrollWithRecognizer_allowedDirections(scroll.get(), drag.get(), YJIAutoscrollDirectionAll),
              CGPointZero);
    // Heading right again from a fresh start point: it scrolls.
    drag->resetHysteresis();
    run("touch 1 moved 499 300");
    // 499 is 47.4 points past the inner edge at 451.6, and the direction is allowed again.
    EXPECT_EQ(performAutoscrollWithRecognizer_allowedDirections(scroll.get(), drag.get(), YJIAutoscrollDirectionAll),
              CGPointMake(14, 0));
    run("touch 1 ended 499 300");
    EXPECT_DOUBLE_EQ(autoscrollTimerInterval(scroll.get()), 1.0 / 60);
}

}  // namespace
}  // namespace vorn_test
