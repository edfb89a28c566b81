/*
 * Drives a scroll view through scripted touches and wheel turns on a headless host and checks
 * where its content goes and what its delegate hears. Time passes only as the scripts or the host
 * advance the virtual clock, so offsets can be compared with closed formulas at exact moments. The
 * fixture puts one view in a window and attaches a delegate that writes its calls to a trace; a
 * test sets an offset, clears the trace, runs a script and compares both. Clearing comes after the
 * setup, so that the setup's own calls do not count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIPinchGestureRecognizer.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UIScrollView.h"
#include "platform/UIKit/UIViewController.h"
#include "platform/UIKit/UIWindow.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"

namespace {

using Trace = std::vector<std::string>;

// Rounds to whole points, so comparisons made through this text overlook differences of a fraction
// of a point; tests that need more compare the numbers themselves.
std::string point(CGPoint p) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f,%.0f", p.x, p.y);
    return text;
}

// Notes what the delegate hears, a run of scrolls (or zooms) as one line.
class TracingDelegate : public UIScrollViewDelegate {
public:
    Trace trace;
    // While this is null the view has nothing to zoom; the pinch test sets it.
    UIView* zoomView = nullptr;
    bool allowsTop = true;
    // Only a direct repeat is dropped, which hides how many frames a motion took. Scrolls and
    // zooms that alternate are each written, so a pinch can leave many lines.
    void note(const std::string& line) {
        if ((line == "scroll" || line == "zoom") && !trace.empty() && trace.back() == line)
            return;
        trace.push_back(line);
    }
    void scrollViewDidScroll(UIScrollView*) override { note("scroll"); }
    void scrollViewWillBeginDragging(UIScrollView*) override { note("will drag"); }
    void scrollViewDidEndDragging_willDecelerate(UIScrollView*, bool decelerate) override {
        note(decelerate ? "end drag, decelerate" : "end drag");
    }
    void scrollViewWillBeginDecelerating(UIScrollView*) override { note("will decelerate"); }
    void scrollViewDidEndDecelerating(UIScrollView*) override { note("end decelerating"); }
    void scrollViewDidEndScrollingAnimation(UIScrollView*) override { note("end animation"); }
    // The question is noted even when the answer is no, so a test can tell a refusal from not
    // having been asked.
    bool scrollViewShouldScrollToTop(UIScrollView*) override {
        note("should top");
        return allowsTop;
    }
    void scrollViewDidScrollToTop(UIScrollView*) override { note("top"); }
    UIView* viewForZoomingInScrollView(UIScrollView*) override { return zoomView; }
    void scrollViewWillBeginZooming_withView(UIScrollView*, UIView* view) override {
        note(view == zoomView ? "will zoom" : "will zoom another view");
    }
    void scrollViewDidZoom(UIScrollView*) override { note("zoom"); }
    void scrollViewDidEndZooming_withView_atScale(UIScrollView*, UIView*, CGFloat scale) override {
        char text[40];
        std::snprintf(text, sizeof text, "end zoom %.2f", scale);
        note(text);
    }
};

// The view is 400 by 500 points at (100, 100) in the window and its content 400 by 2000, so it
// scrolls down to 2000 - 500 = 1500 at most and not sideways. Script coordinates are the window's:
// (300, 300) is (200, 200) in the view.
struct ScrollViewFixture : testing::Test {
    void SetUp() override {
        UIApplication::setSharedApplication(application.get());
        window->makeKeyAndVisible();
        window->addSubview(scrollView.get());
        scrollView->setContentSize(CGSizeMake(400, 2000));
        scrollView->setDelegate(&delegate);
    }
    void TearDown() override {
        // The view holds a plain pointer to the delegate, which is declared after it and so
        // destroyed first; the pointer has to be cleared here. The view may already be gone, as
        // one test releases it.
        if (scrollView)
            scrollView->setDelegate(nullptr);
        UIApplication::setSharedApplication(nullptr);
    }
    // A failed script ends only this helper, not the test that called it; the failure is still
    // recorded with the script's text.
    void run(const std::string& script) {
        Ref<NSError> error;
        ASSERT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(script).get(), NS("/"), &error))
            << script;
    }
    // Drags one finger from (x, y0) to (x, y1) in steps of the given points, a frame apart.
    std::string drag(double x, double y0, double y1, double step, bool rest) {
        std::string script = "touch 1 began " + std::to_string(x) + " " + std::to_string(y0) + "\n";
        const double direction = y1 > y0 ? 1 : -1;
        double y = y0;
        while ((y1 - y) * direction > 0) {
            // The last step is cut short to land exactly on y1: from 400 to 300 by 6 there are 16
            // full steps to 304 and one of 4.
            y = direction > 0 ? std::min(y1, y + step) : std::max(y1, y - step);
            script += "advance 0.016\ntouch 1 moved " + std::to_string(x) + " " + std::to_string(y) + "\n";
        }
        // Holding still before the release takes away the finger's speed. Without the rest the
        // release follows the last move at the same instant, which makes the drag a flick.
        if (rest)
            script += "advance 0.3\n";
        return script + "touch 1 ended " + std::to_string(x) + " " + std::to_string(y1) + "\n";
    }

    Ref<UIApplication> application = make<UIApplication>();
    ApplicationHostBridge bridge{application.get()};
    // The second argument is the time at which the virtual clock starts.
    HeadlessHost host{&bridge, 1000};
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    Ref<UIScrollView> scrollView = make<UIScrollView>(CGRectMake(100, 100, 400, 500));
    TracingDelegate delegate;
};

using ScrollView = ScrollViewFixture;

TEST_F(ScrollView, ADragThatRestsBeforeLiftingMovesByTheFingersWayAfterThePanBeganAndStops) {
    scrollView->setContentOffset(CGPointMake(0, 300));
    delegate.trace.clear();
    // The pan begins at the second move (12 points, past its hysteresis of 10), at no translation.
    run(drag(300, 400, 300, 6, true));
    // The finger had rested, so the drag ends without a deceleration.
    EXPECT_EQ(delegate.trace, (Trace{"will drag", "scroll", "end drag"}));
    // The finger goes up 100 points and the first 12 are spent on starting the pan: 300 + 100 - 12
    // = 388.
    EXPECT_EQ(point(scrollView->contentOffset()), "0,388");
    EXPECT_FALSE(scrollView->isDragging());
    EXPECT_FALSE(scrollView->isDecelerating());
    EXPECT_FALSE(scrollView->isTracking());
}

TEST_F(ScrollView, AFlickDeceleratesAlongTheClosedFormGeometricDecayAndEndsOnce) {
    for (const CGFloat rate : {UIScrollViewDecelerationRateNormal, UIScrollViewDecelerationRateFast}) {
        SCOPED_TRACE(rate);
        scrollView->setDecelerationRate(rate);
        scrollView->setContentOffset(CGPointMake(0, 100));
        delegate.trace.clear();
        // 20 points a move, 0.016 s apart: 1250 points a second upwards, so the content goes down.
        // Sampled against the decay at the times since the finger lifted.
        scrollView->setContentOffset(CGPointMake(0, 100));
        delegate.trace.clear();
        run(drag(300, 500, 300, 20, false));
        ASSERT_TRUE(scrollView->isDecelerating());
        const double v0 = 20 / 0.016;
        // The rate is the share of speed kept per millisecond, so its logarithm times 1000 is the
        // decay per second, a negative number.
        const double logRate = 1000 * std::log(rate);
        const double start = host.clock().now();
        const double from = scrollView->contentOffset().y;
        for (double t : {0.1, 0.25, 0.5, 0.75}) {
            // Advances to a time counted from the release, not by a fixed step, so that the
            // samples do not drift.
            host.advance(start + t - host.clock().now());
            // The integral of a speed of v0 times the rate to the power of 1000 t.
            const double expected = from + v0 * (std::pow(rate, 1000 * t) - 1) / logRate;
            // The fast rate may come to rest before the later samples, where the formula no longer
            // applies: from 1250 points a second at 0.99 it takes about 0.41 s to slow to 20.
            if (scrollView->isDecelerating())
                EXPECT_NEAR(scrollView->contentOffset().y, expected, 1e-6) << "at " << t;
        }
        host.advance(5);
        // The glide ends when its speed has fallen to 20 points a second, which is not the 20 of
        // the drag's step. Putting 20 / v0 for the power gives the whole way: (1250 - 20) / 2.002,
        // about 614 points at a rate of 0.998, so the edge at 1500 is not involved.
        const double rest = from + v0 * (20 / v0 - 1) / logRate;
        EXPECT_NEAR(scrollView->contentOffset().y, rest, 1e-6);
        EXPECT_EQ(delegate.trace, (Trace{"will drag", "scroll", "end drag, decelerate", "will decelerate", "scroll",
                                         "end decelerating"}));
        EXPECT_FALSE(scrollView->isDecelerating());
    }
}

TEST_F(ScrollView, DraggedPastTheTopItGoesHalfTheWayAndSpringsBackToTheEdge) {
    scrollView->setContentOffset(CGPointMake(0, 0));
    delegate.trace.clear();
    run(drag(300, 200, 300, 6, true));
    // 100 points of finger, 88 after the pan began, half of it past the edge.
    EXPECT_EQ(point(scrollView->contentOffset()), "0,-44");
    // The rested finger gives no speed, yet the way back to the edge counts as a deceleration and
    // is announced as one.
    EXPECT_TRUE(scrollView->isDecelerating());
    run("advance 3\n");
    EXPECT_EQ(point(scrollView->contentOffset()), "0,0");
    EXPECT_EQ(delegate.trace, (Trace{"will drag", "scroll", "end drag, decelerate", "will decelerate", "scroll",
                                     "end decelerating"}));

    // Without bouncing the content stops at the edge.
    scrollView->setBounces(false);
    delegate.trace.clear();
    run(drag(300, 200, 300, 6, true));
    EXPECT_EQ(point(scrollView->contentOffset()), "0,0");
    // The offset stays at 0 throughout, so no scroll is heard, and nothing is left to spring back
    // after the release.
    EXPECT_EQ(delegate.trace, (Trace{"will drag", "end drag"}));
}

TEST_F(ScrollView, AFlickTowardsTheEndBouncesAndComesToRestAtTheEnd) {
    scrollView->setContentOffset(CGPointMake(0, 1400));
    delegate.trace.clear();
    run(drag(300, 500, 300, 20, false));
    double farthest = 0;
    // The limit of 300 frames, 4.8 s, makes a motion that does not end fail the checks below
    // instead of hanging the test.
    for (int frame = 0; frame < 300 && scrollView->isDecelerating(); ++frame) {
        run("advance 0.016\n");
        farthest = std::max<double>(farthest, scrollView->contentOffset().y);
    }
    // The end is at 1500, so a larger offset shows that the content went past it before it
    // returned.
    EXPECT_GT(farthest, 1500);
    EXPECT_EQ(point(scrollView->contentOffset()), "0,1500");
    EXPECT_EQ(delegate.trace.back(), "end decelerating");
}

TEST_F(ScrollView, TheDesktopWheelGlidesByLinesAlongTheDecayAndRestsWithinTheEdges) {
    const CGFloat line = UIScrollView::WheelLineDistance;
    // Three lines down: the decay that covers exactly 3 lines' way, sampled on the way.
    run("wheel 300 300 0 3\n");
    ASSERT_TRUE(scrollView->isDecelerating());
    const double logRate = 1000 * std::log(UIScrollViewDecelerationRateNormal);
    // Solved backwards from the way to go: slowing from v0 to the minimum velocity covers (v0 -
    // minimum) / -logRate, which is 3 lines with this v0.
    const double v0 = 3 * line * -logRate + vorn_uikit::AxisMotion::MinimumVelocity;
    run("advance 0.2\n");
    EXPECT_NEAR(scrollView->contentOffset().y, v0 * (std::pow(UIScrollViewDecelerationRateNormal, 200) - 1) / logRate, 1e-6);
    run("advance 3\n");
    // Compared exactly, not within a tolerance: the glide has to end on the line itself. No drag
    // is heard, since no finger took part.
    EXPECT_EQ(scrollView->contentOffset().y, 3 * line);
    EXPECT_EQ(delegate.trace, (Trace{"will decelerate", "scroll", "end decelerating"}));

    // The wheel's words are the pointer's place, then the lines across and down. In the first case
    // the second turn arrives while the first still glides, and the rest at 4.5 lines shows that
    // it adds to the way left and does not replace it.
    const struct {
        const char* what;
        CGFloat from;
        const char* script;
        CGFloat rest;
    } turns[] = {
        {"turns in quick succession add up", 0, "wheel 300 300 0 2\nadvance 0.05\nwheel 300 300 0 2.5", 4.5 * line},
        {"towards the top", 400, "wheel 300 300 0 -1", 400 - line},
        {"past the end it rests at the end", 1480, "wheel 300 300 0 5", 1500},
        {"at the top a turn up goes nowhere", 0, "wheel 300 300 0 -2", 0},
        {"the content is no wider than the view: sideways goes nowhere", 100, "wheel 300 300 3 0", 100},
        {"outside the view", 100, "wheel 50 50 0 3", 100},
    };
    for (const auto& turn : turns) {
        scrollView->setContentOffset(CGPointMake(0, turn.from));
        // Three seconds let each glide finish, so that no motion runs on into the next case.
        run(std::string(turn.script) + "\nadvance 3\n");
        EXPECT_EQ(scrollView->contentOffset().y, turn.rest) << turn.what;
        EXPECT_EQ(scrollView->contentOffset().x, 0) << turn.what;
        EXPECT_FALSE(scrollView->isDecelerating()) << turn.what;
    }

    // A view that scrolls across, inside: the wheel moves the nearest view under the pointer
    // that scrolls the way it turned.
    Ref<UIScrollView> strip = make<UIScrollView>(CGRectMake(0, 100, 400, 100));
    // Its content is as high as the view itself, so the strip can only go across. It covers (100,
    // 200) to (500, 300) in the window, which puts the pointer at (300, 250) over both views: the
    // turn across moves the strip, and the turn down passes it by and moves the outer view.
    strip->setContentSize(CGSizeMake(1200, 100));
    scrollView->addSubview(strip.get());
    scrollView->setContentOffset(CGPointZero);
    run("wheel 300 250 2 0\nwheel 300 250 0 1\nadvance 3\n");
    EXPECT_EQ(point(strip->contentOffset()), point(CGPointMake(2 * line, 0)));
    EXPECT_EQ(point(scrollView->contentOffset()), point(CGPointMake(0, line)));
}

TEST_F(ScrollView, AFingerStopsTheDecelerationWhereTheContentIs) {
    run(drag(300, 500, 300, 20, false));
    run("advance 0.1\n");
    const CGPoint moving = scrollView->contentOffset();
    run("touch 2 began 300 300\n");
    // The touch alone stops the glide; the finger has not moved yet, so the view is tracking.
    EXPECT_FALSE(scrollView->isDecelerating());
    EXPECT_TRUE(scrollView->isTracking());
    // Lifting a finger that stayed where it was must not set the old glide going again.
    run("advance 0.5\ntouch 2 ended 300 300\nadvance 0.5\n");
    EXPECT_EQ(point(scrollView->contentOffset()), point(moving));
}

TEST_F(ScrollView, AnimatedOffsetsAndScrollToTopEndOnceWithTheirOwnCalls) {
    scrollView->setContentOffset_animated(CGPointMake(0, 600), true);
    // An animated change leaves the offset alone until the clock advances.
    EXPECT_EQ(point(scrollView->contentOffset()), "0,0");
    run("advance 0.15\n");
    const double midway = scrollView->contentOffset().y;
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 600);
    run("advance 0.5\n");
    EXPECT_EQ(point(scrollView->contentOffset()), "0,600");
    EXPECT_EQ(delegate.trace, (Trace{"scroll", "end animation"}));

    delegate.trace.clear();
    delegate.allowsTop = false;
    // A delegate that refuses makes the call return false, and the content stays at 600 for the
    // next attempt.
    EXPECT_FALSE(scrollView->scrollToTop());
    delegate.allowsTop = true;
    EXPECT_TRUE(scrollView->scrollToTop());
    run("advance 0.5\n");
    EXPECT_EQ(point(scrollView->contentOffset()), "0,0");
    // Both attempts asked, and only the second moved. It ends with "top" where an ordinary
    // animated offset ends with "end animation".
    EXPECT_EQ(delegate.trace, (Trace{"should top", "should top", "scroll", "top"}));

    scrollView->setScrollsToTop(false);
    delegate.trace.clear();
    EXPECT_FALSE(scrollView->scrollToTop());
    // With the property off the delegate is not even asked.
    EXPECT_TRUE(delegate.trace.empty());
}

// The view shows 500 points, so a rectangle below it that ends at 750 needs an offset of 750 - 500
// = 250. Each move is made without animation, so the result can be read at once.
TEST_F(ScrollView, ScrollRectToVisibleMovesAsLittleAsShowsTheRectangle) {
    const struct {
        CGFloat from;
        CGRect rect;
        CGFloat expected;
    } cases[] = {
        {0, CGRectMake(0, 100, 10, 50), 0},        // already shown
        {0, CGRectMake(0, 700, 10, 50), 250},      // below: its bottom at the bottom
        {600, CGRectMake(0, 100, 10, 50), 100},    // above: its top at the top
        {0, CGRectMake(0, 800, 10, 900), 800},     // taller than the view: its top
        {0, CGRectMake(0, 1900, 10, 400), 1500},   // past the end: no further than the end
    };
    for (const auto& c : cases) {
        scrollView->setContentOffset(CGPointMake(0, c.from));
        scrollView->scrollRectToVisible_animated(c.rect, false);
        EXPECT_EQ(scrollView->contentOffset().y, c.expected) << c.rect.origin.y;
    }
}

TEST_F(ScrollView, APinchZoomsAboutTheFingersAndBouncesBackWithinTheLimits) {
    Ref<UIView> content = make<UIView>(CGRectMake(0, 0, 400, 500));
    scrollView->addSubview(content.get());
    scrollView->setContentSize(CGSizeMake(400, 500));
    delegate.zoomView = content.get();
    scrollView->setMinimumZoomScale(1);
    scrollView->setMaximumZoomScale(2);
    // The zoom view and the two limits are set before this, so that the view has something to zoom
    // and a range to zoom in.
    ASSERT_NE(scrollView->pinchGestureRecognizer(), nullptr);
    delegate.trace.clear();
    // Two fingers about (300, 300) in the window, (200, 200) in the view, 100 points apart. The
    // pinch begins when the first finger alone has moved (110 apart: scale 1.1, their centroid at
    // y 195 in the view), and goes on, its scale counted from where the fingers landed.
    run("touch 1 began 300 250\ntouch 2 began 300 350\nadvance 0.016\ntouch 1 moved 300 240\nadvance 0.016\n");
    EXPECT_TRUE(scrollView->isZooming());
    EXPECT_NEAR(scrollView->zoomScale(), 1.1, 1e-9);
    run("touch 2 moved 300 360\nadvance 0.016\ntouch 1 moved 300 230\ntouch 2 moved 300 370\nadvance 0.016\n");
    const CGFloat scale = scrollView->zoomScale();
    // The fingers are now at 230 and 370, 140 points apart against 100 at the start.
    EXPECT_NEAR(scale, 1.4, 1e-9);
    // The content point first under the fingers stays under their centroid, now at y 200.
    EXPECT_NEAR(scrollView->contentOffset().y, 195 * scale - 200, 1e-6);
    EXPECT_NEAR(scrollView->contentOffset().x, 200 * scale - 200, 1e-6);
    EXPECT_NEAR(scrollView->contentSize().height, 500 * scale, 1e-6);
    EXPECT_TRUE(CGRectEqualToRect(content->frame(), CGRectMake(0, 0, 400 * scale, 500 * scale)));

    // Beyond the maximum it goes by the square root, and comes back to it after the fingers lift.
    run("touch 1 moved 300 100\ntouch 2 moved 300 500\nadvance 0.016\n");
    // The fingers are 400 points apart, a scale of 4, twice the maximum; only the root of that
    // excess counts: 2 times the root of 2, about 2.83.
    EXPECT_NEAR(scrollView->zoomScale(), 2 * std::sqrt(2.0), 1e-9);
    run("touch 1 ended 300 100\ntouch 2 ended 300 500\nadvance 1\n");
    EXPECT_EQ(scrollView->zoomScale(), 2);
    EXPECT_FALSE(scrollView->isZooming());
    // The trace must hold lines before its front and back are read, so this stops the test where
    // an EXPECT would go on.
    ASSERT_GE(delegate.trace.size(), 3u);
    EXPECT_EQ(delegate.trace.front(), "will zoom");
    EXPECT_EQ(delegate.trace.back(), "end zoom 2.00");

    delegate.trace.clear();
    // A rectangle as large as the view at scale 1 fills it exactly, which brings scale and offset
    // back to the start.
    scrollView->zoomToRect_animated(CGRectMake(0, 0, 400, 500), false);
    EXPECT_EQ(scrollView->zoomScale(), 1);
    EXPECT_EQ(point(scrollView->contentOffset()), "0,0");
    scrollView->setZoomScale_animated(4, false);
    EXPECT_EQ(scrollView->zoomScale(), 2);
    // The 4 asked for is cut to the maximum of 2, about the view's centre: the point (200, 250)
    // moves to (400, 500), and half the view taken off leaves (200, 250).
    EXPECT_EQ(point(scrollView->contentOffset()), "200,250");
}

TEST_F(ScrollView, AViewReleasedWhileDeceleratingStopsAndTellsNobody) {
    run(drag(300, 500, 300, 20, false));
    ASSERT_TRUE(scrollView->isDecelerating());
    const size_t heard = delegate.trace.size();
    // The window holds the view too, so it must be taken out there before clearing the fixture's
    // reference can release it.
    scrollView->removeFromSuperview();
    scrollView = nullptr;
    run("advance 2\n");
    // The delegate outlives the view here, so a call made after the release would lengthen the
    // trace.
    EXPECT_EQ(delegate.trace.size(), heard);
    // A display link still running would go on stepping a motion whose view is gone.
    EXPECT_FALSE(CADisplayLink::hasActiveLinks());
}

}  // namespace
