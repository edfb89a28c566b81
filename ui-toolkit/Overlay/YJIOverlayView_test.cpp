/*
 * Drives overlays through the toolkit fixture and compares their sizes, frames and visibility with
 * worked-out numbers. Tests either build their own overlay or go through the shared temporary one,
 * which keeps its state from one test to the next, so the fixture's destructor puts it back. Fades
 * and hide timers run on the fixture's clock, so a test has to advance it, directly or in a touch
 * script, before it can check their effect. The last part draws several overlays together at two
 * scales and compares them with stored pictures.
 */
#include "ui-toolkit/Overlay/YJIOverlayView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/UIKit/UILongPressGestureRecognizer.h"
#include "ui-toolkit/TestSupport/FrameText.h"
#include "ui-toolkit/TestSupport/SolidImage.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

using vorn_test::frameText;

// Puts a host view of 1024 x 768 points in the fixture's window. Overlays are shown in it, and its
// size is the source of numbers such as 512 and 384 in the checks.
class OverlayView : public vorn_test::ToolkitFixture {
protected:
    // The default initializer of host_view runs before this body, so the view exists by the time
    // it is added.
    explicit OverlayView(CGFloat scale = 1) : ToolkitFixture(scale) {
        window->addSubview(host_view.get());
    }
    ~OverlayView() override {
        // The shared overlay outlives the test: leave it hidden and with its defaults.
        YJIOverlayView* shared = YJIOverlayView::sharedTemporaryOverlay();
        // Hiding without animation needs no further clock time, and it happens while host_view
        // still exists, since members are destroyed after this body.
        shared->hideAnimated(false);
        shared->resetDefaults();
    }

    // An overlay 200 x 36 points: a 176 x 20 image and no text.
    Ref<YJIOverlayView> wideOverlay() {
        // The overlay adds 24 points across and 16 down to a lone image: 176 + 24 = 200 and 20 +
        // 16 = 36.
        Ref<YJIOverlayView> overlay = make<YJIOverlayView>();
        overlay->setImage(vorn_test::solidImage(CGSizeMake(176, 20), UIColor::redColor().get()).get());
        return overlay;
    }

    Ref<UIView> host_view = make<UIView>(CGRectMake(0, 0, 1024, 768));
};

// One overlay goes through the whole table without a superview, so a placement that kept part of
// the previous frame would show up as a wrong frame in the next case.
TEST_F(OverlayView, PlacementsKeepTheirMarginsAndWholePoints) {
    const CGRect bounds = CGRectMake(0, 0, 1024, 768);
    Ref<YJIOverlayView> overlay = wideOverlay();
    // An ASSERT, because the frames below are worked out from 200 x 36 and mean nothing for
    // another size.
    ASSERT_EQ(frameText(CGRect{CGPointZero, overlay->suggestedSize()}), "0,0 200x36");
    // Avoiding a touch at x 50 gives 1024 - 100 - 200 = 724; x 512 is exactly half the width and
    // no longer counts as left. centerAbovePoint leaves 80 points above the point, 300 - 80 - 36 =
    // 184, and keeps 10 points from the edges: 30 - 100 = -70 becomes 10, and 1004 - 100 = 904
    // becomes 1024 - 10 - 200 = 814. centerAtPoint puts the bottom edge on the point: 50.5 to
    // 250.5 across and 164.25 to 200.25 down widen to 50 to 251 and 164 to 201, hence 201x37.
    const struct {
        const char* what;
        std::function<void(YJIOverlayView*)> place;
        const char* frame;
    } cases[] = {
        {"touch in the upper-left quarter", [&](YJIOverlayView* o) { o->avoidTouchPoint_withinBounds(CGPointMake(50, 50), bounds); }, "724,70 200x36"},
        {"touch elsewhere", [&](YJIOverlayView* o) { o->avoidTouchPoint_withinBounds(CGPointMake(700, 50), bounds); }, "100,70 200x36"},
        {"touch on the quarter's edge", [&](YJIOverlayView* o) { o->avoidTouchPoint_withinBounds(CGPointMake(512, 100), bounds); }, "100,70 200x36"},
        {"above a point near the left", [&](YJIOverlayView* o) { o->centerAbovePoint_withinBounds(CGPointMake(30, 300), bounds); }, "10,184 200x36"},
        {"above a point 20 from the right", [&](YJIOverlayView* o) { o->centerAbovePoint_withinBounds(CGPointMake(1004, 300), bounds); }, "814,184 200x36"},
        {"above a point near the top", [&](YJIOverlayView* o) { o->centerAbovePoint_withinBounds(CGPointMake(500, 60), bounds); }, "400,10 200x36"},
        {"at a point between whole points", [&](YJIOverlayView* o) { o->centerAtPoint_withOffset_withinBounds(CGPointMake(150.5, 200.25), CGPointZero, bounds); }, "50,164 201x37"},
        {"at a point with an offset", [&](YJIOverlayView* o) { o->centerAtPoint_withOffset_withinBounds(CGPointMake(400, 400), CGPointMake(20, 30), bounds); }, "320,394 200x36"},
        {"no limit below", [&](YJIOverlayView* o) { o->centerAtPoint_withOffset_withinBounds(CGPointMake(400, 900), CGPointZero, bounds); }, "300,864 200x36"},
        {"top", [&](YJIOverlayView* o) { o->useAlignment_withinBounds(YJIOverlayViewAlignmentTop, bounds); }, "412,10 200x36"},
        {"middle", [&](YJIOverlayView* o) { o->useAlignment_withinBounds(YJIOverlayViewAlignmentMiddle, bounds); }, "412,366 200x36"},
        {"bottom", [&](YJIOverlayView* o) { o->useAlignment_withinBounds(YJIOverlayViewAlignmentBottom, bounds); }, "412,722 200x36"},
        {"unknown alignment is top", [&](YJIOverlayView* o) { o->useAlignment_withinBounds(7, bounds); }, "412,10 200x36"},
        {"alignment in offset bounds", [&](YJIOverlayView* o) { o->useAlignment_withinBounds(YJIOverlayViewAlignmentBottom, CGRectMake(10.5, 20, 301, 100)); }, "61,74 200x36"},
    };
    // The alignments centre across and keep 10 points at the top or bottom: 768 - 10 - 36 = 722,
    // and the middle is (768 - 36) / 2 = 366. In the offset bounds x is 10.5 + 150.5 - 100 = 61
    // and y is 20 + 100 - 10 - 36 = 74.
    for (const auto& c : cases) {
        c.place(overlay.get());
        EXPECT_EQ(frameText(overlay->frame()), c.frame) << c.what;
    }
}

// CGPointZero means no touch here. Taken as a real touch in the upper-left quarter, it would send
// the overlay to the right at y 70 instead of to the top centre.
TEST_F(OverlayView, TheTemporaryDisplayAvoidingNoTouchSitsAtTheTop) {
    YJIOverlayView::displayTemporaryOverlayInView_withString_avoidingTouchPoint(host_view.get(), NS("Saved"),
                                                                               CGPointZero);
    YJIOverlayView* shared = YJIOverlayView::sharedTemporaryOverlay();
    EXPECT_EQ(shared->superview(), host_view.get());
    const CGSize size = shared->suggestedSize();
    EXPECT_EQ(shared->frame().origin.y, 10);
    // 512 is the middle of the host view; the left edge is rounded down because the text's width
    // need not be a whole number of points.
    EXPECT_EQ(shared->frame().origin.x, std::floor(512 - size.width / 2));
    EXPECT_EQ(shared->text()->UTF8String(), "Saved");
    EXPECT_EQ(shared->image(), nullptr);
}

TEST_F(OverlayView, SizeFollowsTheTextAndTheImage) {
    Ref<YJIOverlayView> overlay = make<YJIOverlayView>();
    overlay->setImage(vorn_test::solidImage(CGSizeMake(20, 20), UIColor::redColor().get()).get());
    EXPECT_EQ(frameText(CGRect{CGPointZero, overlay->suggestedSize()}), "0,0 44x36");

    overlay->setText(NS("Move to back"));
    const CGSize text = overlay->textLayout()->usedSize();
    EXPECT_GT(text.width, 50);
    // The text's width plus 16 is rounded up first; the image then adds its own 20 points and 8
    // more.
    EXPECT_EQ(overlay->suggestedSize().width, std::ceil(text.width + 16) + 28);
    EXPECT_EQ(overlay->suggestedSize().height, std::ceil(text.height + 16));

    // The layout is made once per different text; nil text is ignored.
    YJITextLayout* layout = overlay->textLayout();
    // A different object with equal contents: the unchanged layout pointer shows that the texts
    // are compared by content, not by identity.
    Ref<NSAttributedString> same = make<NSAttributedString>(overlay->attributedText());
    overlay->setAttributedText(same.get());
    EXPECT_EQ(overlay->textLayout(), layout);
    overlay->setText(nullptr);
    EXPECT_EQ(overlay->textLayout(), layout);
    EXPECT_EQ(overlay->text()->UTF8String(), "Move to back");
    // Unlike setText, a null attributed text does clear the layout, and the size falls back to
    // that of the image alone.
    overlay->setAttributedText(nullptr);
    EXPECT_EQ(overlay->textLayout(), nullptr);
    EXPECT_EQ(frameText(CGRect{CGPointZero, overlay->suggestedSize()}), "0,0 44x36");

    overlay->setImage(nullptr);
    overlay->setText(NS("Hi"));
    // With the image gone the extra 28 points go too, leaving the text's width plus 16, rounded
    // up.
    overlay->useSuggestedSize();
    EXPECT_EQ(overlay->bounds().size.width, std::ceil(overlay->textLayout()->usedSize().width + 16));
}

TEST_F(OverlayView, FramesStandOnWholeWindowPoints) {
    Ref<UIView> offset = make<UIView>(CGRectMake(0.5, 0.25, 300, 300));
    window->addSubview(offset.get());
    Ref<YJIOverlayView> overlay = wideOverlay();
    // With no superview there is no offset to make up for, so the frame stays as given.
    overlay->setFrame(CGRectMake(10, 10, 200, 36));
    EXPECT_EQ(frameText(overlay->frame()), "10,10 200x36");
    offset->addSubview(overlay.get());
    overlay->setFrame(CGRectMake(10, 10, 200, 36));
    // In the window the requested origin would be 10.5, 10.25. It is moved to 11, 10 there, which
    // is 10.5, 9.75 inside a parent standing at 0.5, 0.25.
    EXPECT_EQ(frameText(overlay->frame()), "10.5,9.75 200x36");
}

TEST_F(OverlayView, ANewTemporaryDisplayRestartsTheInterval) {
    YJIOverlayView* shared = YJIOverlayView::sharedTemporaryOverlay();
    YJIOverlayView::displayTemporaryOverlayInView_withString_centeredAtPoint_displayInterval(
        host_view.get(), NS("One"), CGPointMake(300, 300), 3);
    host.advance(0.5);
    EXPECT_TRUE(shared->isVisible());
    const CGRect firstFrame = shared->frame();
    // This brings the clock to 2.5 s, half a second before the first timer would fire.
    host.advance(2);
    // A display while the timer runs restarts the timer and keeps the interval of 3 s.
    YJIOverlayView::displayTemporaryOverlayInView_withString_alignment_displayInterval(host_view.get(), NS("Two"),
                                                                                      YJIOverlayViewAlignmentBottom, 0);
    EXPECT_EQ(shared->messageDisplayInterval(), 3);
    EXPECT_NE(shared->frame().origin.y, firstFrame.origin.y);
    // 5.4 s after the first display: a timer that had not been restarted would have fired at 3 s.
    host.advance(2.9);
    EXPECT_TRUE(shared->isVisible());
    EXPECT_EQ(shared->superview(), host_view.get());
    // Now 3.1 s after the second display, so the timer has fired. The overlay leaves its superview
    // only when the fade is over, which is why another second follows.
    host.advance(0.2);
    EXPECT_FALSE(shared->hasPendingHideTimer());
    host.advance(1);
    EXPECT_EQ(shared->superview(), nullptr);
    EXPECT_EQ(shared->alpha(), 0);
}

// The steps share one overlay and depend on the state left by the step before, above all on
// whether a hide timer is still pending, so their order matters.
TEST_F(OverlayView, HidesAnimatedAndAtOnce) {
    Ref<YJIOverlayView> overlay = wideOverlay();
    overlay->displayInView(host_view.get());
    EXPECT_EQ(overlay->superview(), host_view.get());
    host.advance(1);
    EXPECT_TRUE(overlay->isVisible());

    // A fade with a hide timer pending leaves the overlay in place at alpha 0 ...
    overlay->displayTemporarilyInView(host_view.get());
    overlay->hide();
    host.advance(1);
    EXPECT_EQ(overlay->superview(), host_view.get());
    EXPECT_EQ(overlay->alpha(), 0);
    EXPECT_FALSE(overlay->isVisible());
    // ... and the timer's own hide, already hiding, changes nothing.
    host.advance(2);
    EXPECT_EQ(overlay->superview(), host_view.get());
    // Shown again, it fades in where it stands.
    overlay->displayInView(host_view.get());
    host.advance(1);
    EXPECT_TRUE(overlay->isVisible());

    // A display during the fade keeps it.
    overlay->hide();
    // Stops partway through the fade, so that the next display meets an overlay that is still
    // hiding.
    host.advance(0.05);
    overlay->displayInView(host_view.get());
    host.advance(1);
    EXPECT_TRUE(overlay->isVisible());

    // The hide timer has run out by now, so this fade ends with the overlay taken out of its
    // superview, unlike the first one.
    overlay->hide();
    host.advance(1);
    EXPECT_EQ(overlay->superview(), nullptr);

    // Hiding without animation detaches the overlay and drops the pending timer within the call;
    // the clock is not advanced before the checks.
    overlay->displayTemporarilyInView(host_view.get());
    overlay->hideAnimated(false);
    EXPECT_EQ(overlay->superview(), nullptr);
    EXPECT_FALSE(overlay->hasPendingHideTimer());
}

TEST_F(OverlayView, AnOverlayThatGoesAwayStopsItsHideTimer) {
    // Declared outside the block so that the timer can still be examined once the overlay is
    // destroyed.
    Ref<NSTimer> timer;
    {
        Ref<YJIOverlayView> overlay = wideOverlay();
        overlay->displayTemporarilyInView(host_view.get());
        timer = overlay->hideTimer();
        ASSERT_TRUE(timer && timer->isValid());
        // The host view holds its subviews, so the overlay must leave it before the end of the
        // block can release the last reference.
        overlay->removeFromSuperview();
    }
    EXPECT_FALSE(timer->isValid()) << "the timer would call into the overlay that is gone";
    host.advance(3);
}

// Two fingers held on the view: the recognizer's action shows the shared overlay for them.
class TestTwoFingerTarget : public NSObject {
    VORN_DECLARE_CLASS(TestTwoFingerTarget)
public:
    // A plain pointer that does not keep the view alive; the test sets it before any touch
    // arrives.
    UIView* view = nullptr;
    // A long press also sends its action when it changes and ends. Acting on the began state alone
    // shows the overlay once for a press.
    void pressed(UIGestureRecognizer* recognizer) {
        if (recognizer->state() == UIGestureRecognizerStateBegan)
            YJIOverlayView::displayTemporaryOverlayInView_withString_positionedForGestureRecognizer_displayInterval(
                view, NS("Two"), recognizer, 0);
    }
};
// The registration that follows ties the name "pressed:" to the method during static
// initialization, before a recognizer is created with that name.
VORN_DEFINE_CLASS(TestTwoFingerTarget, NSObject)
[[maybe_unused]] const bool twoFingerRegistered =
    registerMethod<&TestTwoFingerTarget::pressed>(TestTwoFingerTarget::classObject(), "pressed:");

TEST_F(OverlayView, GesturesOfOneAndTwoFingers) {
    Ref<TestTwoFingerTarget> target = make<TestTwoFingerTarget>();
    target->view = host_view.get();
    Ref<UILongPressGestureRecognizer> press = make<UILongPressGestureRecognizer>(target.get(), "pressed:");
    press->numberOfTouchesRequired = 2;
    // Shorter than the 0.2 s for which the scripts hold the touches, so the press begins within
    // the run.
    press->minimumPressDuration = 0.1;
    host_view->setMultipleTouchEnabled(true);
    host_view->addGestureRecognizer(press.get());
    YJIOverlayView* shared = YJIOverlayView::sharedTemporaryOverlay();

    // Nearly one above the other: the bottom edge centred on their midpoint.
    run("touch 1 began 300 300\ntouch 2 began 310 400\nadvance 0.2");
    // Later displays in this test use the same string, so this size serves for their checks too.
    const CGSize size = shared->suggestedSize();
    // The midpoint is 305, 350. CGRectIntegral widens the expected rectangle to whole points as
    // the placement does.
    EXPECT_EQ(frameText(shared->frame()),
              frameText(CGRectIntegral(CGRectMake(305 - size.width / 2, 350 - size.height, size.width, size.height))));
    run("touch 1 ended 300 300\ntouch 2 ended 310 400\nadvance 0.1");

    // Side by side: 100 points above their midpoint.
    run("touch 1 began 300 500\ntouch 2 began 500 500\nadvance 0.2");
    // The midpoint is 400, 500, so the bottom edge lies at y 400.
    EXPECT_EQ(frameText(shared->frame()),
              frameText(CGRectIntegral(CGRectMake(400 - size.width / 2, 400 - size.height, size.width, size.height))));
    run("touch 1 ended 300 500\ntouch 2 ended 500 500");

    // Without a recognizer: the middle of the view.
    YJIOverlayView::displayTemporaryOverlayInView_withString_positionedForGestureRecognizer_displayInterval(
        host_view.get(), NS("Two"), nullptr, 0);
    // Here the overlay's own centre, not its bottom edge, lies on the middle of the 768-point
    // view.
    EXPECT_EQ(shared->frame().origin.y, std::floor(384 - size.height / 2));
}

// The overlay with text alone, with an image beside text, and the shared one at the top.
class OverlayPictures : public OverlayView, public testing::WithParamInterface<CGFloat> {
protected:
    OverlayPictures() : OverlayView(GetParam()) {}
};

// The three local overlays stand at x 200 with bottom edges at y 200, 300 and 400, so they do not
// cover one another or the shared one at the top.
TEST_P(OverlayPictures, TextImageAndBoth) {
    host_view->setBackgroundColor(UIColor::colorWithWhite_alpha(0.85, 1).get());
    Ref<YJIOverlayView> text = make<YJIOverlayView>();
    text->setText(NS("Due tomorrow"));
    text->centerAtPoint_withOffset_withinBounds(CGPointMake(200, 200), CGPointZero, host_view->bounds());
    text->displayInView(host_view.get());
    Ref<YJIOverlayView> both = make<YJIOverlayView>();
    both->setText(NS("Flagged"));
    both->setImage(vorn_test::solidImage(CGSizeMake(20, 20), UIColor::colorWithRed_green_blue_alpha(0.9, 0.5, 0.1, 1).get()).get());
    both->centerAtPoint_withOffset_withinBounds(CGPointMake(200, 300), CGPointZero, host_view->bounds());
    both->displayInView(host_view.get());
    Ref<YJIOverlayView> image = make<YJIOverlayView>();
    image->setImage(vorn_test::solidImage(CGSizeMake(20, 20), UIColor::blueColor().get()).get());
    image->centerAtPoint_withOffset_withinBounds(CGPointMake(200, 400), CGPointZero, host_view->bounds());
    image->displayInView(host_view.get());
    // An interval of 10 s outlasts the second advanced below, so the shared overlay is still shown
    // when the picture is taken.
    YJIOverlayView::displayTemporaryOverlayInView_withString_alignment_displayInterval(
        host_view.get(), NS("Copied 3 actions"), YJIOverlayViewAlignmentTop, 10);
    host.advance(1);
    expectToolkitGolden(GetParam() == 1 ? "overlay" : "overlay@2x");
}

INSTANTIATE_TEST_SUITE_P(Scales, OverlayPictures, testing::Values(1.0, 2.0));

}  // namespace
