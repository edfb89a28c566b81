/*
 * Checks the caret overlay and the selection thumb inside the toolkit fixture's window. The caret
 * tests look at rendered pixels and at layer animations as the host clock is advanced by hand. The
 * thumb tests need neither: they compare bounds, frames, distances and recognizer states directly,
 * on thumbs that have no editor.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "platform/QuartzCore/CAAnimation.h"
#include "platform/QuartzCore/CALayer.h"
#include "ui-library/EditableFrame/YJITextCursorOverlay.h"
#include "ui-library/EditableFrame/YJITextThumb.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

class YJITextOverlays : public vorn_test::ToolkitFixture {};

// The layer's animations with the most repeats, or null when it has none.
CAAnimation* blinkOf(UIView* view) {
    // The key list may be null, which the loop condition covers. Choosing the most repeats picks
    // the blink out from any one-shot animation on the same layer; on a tie the first one found
    // stays.
    Ref<NSArray> keys = view->layer()->animationKeys();
    CAAnimation* found = nullptr;
    for (NSUInteger i = 0; keys && i < keys->count(); ++i) {
        CAAnimation* animation = view->layer()->animationForKey(cast<NSString>(keys->objectAtIndex(i)));
        if (!found || animation->repeatCount > found->repeatCount)
            found = animation;
    }
    return found;
}

TEST_F(YJITextOverlays, CaretKeepsTheFractionThatItsWholePointFrameDrops) {
    Ref<YJITextCursorOverlay> caret = YJITextCursorOverlay::initWithFrame(CGRectMake(0, 0, 2, 10));
    window->addSubview(caret.get());
    // The bar covers 10.3 to 11.3, so a frame of whole points has to run from 10 to 12. That is
    // why the width expected below is 2, while the subpixel frame keeps the offset 0.3 and the
    // width 1.
    caret->setCursorFrame(CGRectMake(10.3, 20, 1, 14));
    EXPECT_TRUE(CGRectEqualToRect(caret->frame(), CGRectMake(10, 20, 2, 14)));
    EXPECT_NEAR(caret->subpixelFrame().origin.x, 0.3, 1e-9);
    EXPECT_EQ(caret->subpixelFrame().size.width, 1);
    EXPECT_TRUE(UIView::areAnimationsEnabled()) << "implicit animations are back on";
    // Black on white makes a colour channel show the uncovered share of a pixel column. The
    // sampled row, 25, lies inside the caret, which spans 20 to 34.
    caret->setForegroundColor(UIColor::blackColor().get());
    window->setBackgroundColor(UIColor::whiteColor().get());
    Ref<CGImage> picture = render();
    // A point-wide bar 0.3 points in covers 70% of the first column and 30% of the second.
    EXPECT_NEAR(int(rgb(picture.get(), 10, 25) & 0xff), 255 * 0.3, 3);
    // This column is 30% covered, so about 178.5 of 255 is left; the first column keeps about
    // 76.5. The tolerance of 3 leaves room for rounding.
    EXPECT_NEAR(int(rgb(picture.get(), 11, 25) & 0xff), 255 * 0.7, 3);
}

TEST_F(YJITextOverlays, CaretBlinksOnlyWhenShownAndStopsAtFullAlpha) {
    Ref<YJITextCursorOverlay> caret = YJITextCursorOverlay::initWithFrame(CGRectMake(5, 5, 2, 10));
    window->addSubview(caret.get());
    caret->setHidden(true);
    // Starting while hidden must have no effect, and the caret must still be able to blink once it
    // is shown and started again.
    caret->startBlinking();
    EXPECT_FALSE(blinkOf(caret.get())) << "a hidden caret does not animate";
    caret->setHidden(false);
    caret->startBlinking();
    CAAnimation* blink = blinkOf(caret.get());
    ASSERT_TRUE(blink);
    EXPECT_EQ(blink->repeatCount, FLT_MAX);
    EXPECT_TRUE(blink->autoreverses);
    EXPECT_EQ(blink->duration, 0.5);
    // With a duration of 0.5 and autoreverse, this is one full fade out and back, so the blink is
    // well under way when it is stopped.
    host.advance(1.0);
    caret->stopBlinking();
    // More time passes after the stop, so a blink left running would have the chance to show. Both
    // the view's alpha and the opacity on the presentation layer must be back at 1.
    host.advance(2.0);
    EXPECT_EQ(caret->alpha(), 1);
    EXPECT_FLOAT_EQ(caret->layer()->presentationLayer()->opacity(), 1);
}

TEST_F(YJITextOverlays, ThumbHangsOnItsCaretWithTheKnobOnItsSide) {
    // Height 10 is below the knob's 35, so the view is padded to 70 points; height 40 needs no
    // padding and gives 75. Each height is tried on both sides, since the side decides where the
    // padding goes.
    const struct {
        bool end;
        CGFloat caretHeight;
        CGRect bounds;
    } cases[] = {
        {false, 10, CGRectMake(-35, -45, 70, 70)},
        {true, 10, CGRectMake(-35, -35, 70, 70)},
        {false, 40, CGRectMake(-35, -75, 70, 75)},
        {true, 40, CGRectMake(-35, -40, 70, 75)},
    };
    for (const auto& c : cases) {
        Ref<YJITextThumb> thumb = YJITextThumb::initWithFrame(CGRectZero);
        // Set before the caret rectangle, because changing the side does not recompute the bounds
        // by itself.
        thumb->setIsEndThumb(c.end);
        thumb->setCaretRectangle(CGRectMake(100, 50, 2, c.caretHeight));
        EXPECT_TRUE(CGRectEqualToRect(thumb->bounds(), c.bounds)) << c.end << " " << c.caretHeight;
        // 35 is half the handle's width and 1 is half the caret's width, so the handle is centred
        // on the caret.
        EXPECT_EQ(thumb->frame().origin.x, 100 - 35 + 1);
        EXPECT_EQ(thumb->frame().size.height, c.bounds.size.height);
        // Again at another place: the same bounds, only moved.
        thumb->setCaretRectangle(CGRectMake(140, 80, 2, c.caretHeight));
        EXPECT_TRUE(CGRectEqualToRect(thumb->bounds(), c.bounds));
        EXPECT_EQ(thumb->frame().origin.x, 140 - 35 + 1);
    }
}

TEST_F(YJITextOverlays, ThumbDistanceAndRecognizersFollowItsVisibility) {
    Ref<YJITextThumb> thumb = YJITextThumb::initWithFrame(CGRectZero);
    thumb->setCaretRectangle(CGRectMake(100, 50, 2, 20));
    // The list is in the order the constructor added them: drag at 0, tap at 1, touch at 2. The
    // simultaneity checks below rely on these indexes.
    Ref<NSArray> recognizers = thumb->gestureRecognizers();
    ASSERT_EQ(recognizers->count(), 3u);
    // Reads the live state at every call, so the same helper serves before and after each change
    // of visibility.
    const auto enabledCount = [&] {
        int enabled = 0;
        for (NSUInteger i = 0; i < recognizers->count(); ++i)
            enabled += cast<UIGestureRecognizer>(recognizers->objectAtIndex(i))->isEnabled();
        return enabled;
    };
    EXPECT_TRUE(thumb->isHidden());
    EXPECT_EQ(enabledCount(), 0);
    thumb->setHidden(false);
    EXPECT_EQ(enabledCount(), 3);
    thumb->setHidden(true);
    EXPECT_EQ(enabledCount(), 0);
    EXPECT_TRUE(thumb->gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(
        thumb->touchRecognizer(), cast<UIGestureRecognizer>(recognizers->objectAtIndex(1))));
    // Drag and tap: neither is the touch recognizer, so they may not run together.
    EXPECT_FALSE(thumb->gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(
        cast<UIGestureRecognizer>(recognizers->objectAtIndex(0)),
        cast<UIGestureRecognizer>(recognizers->objectAtIndex(1))));
    EXPECT_FALSE(thumb->canBecomeFirstResponder());
    // A not-a-number value is unequal even to itself, so an equality check could not be used here.
    EXPECT_TRUE(std::isnan(thumb->touchdownPoint().x));
    // Without an editor points are taken in the thumb's own coordinates: on the bar no distance,
    // above or below it the vertical distance squared plus the horizontal one squared.
    const CGRect b = thumb->bounds();
    const CGFloat barBottom = 2 * b.origin.y + b.size.height;
    EXPECT_EQ(thumb->distanceFromPoint(CGPointMake(0, barBottom - 5)), 0);
    EXPECT_EQ(thumb->distanceFromPoint(CGPointMake(3, barBottom + 4)), 9 + 16);
    EXPECT_EQ(thumb->distanceFromPoint(CGPointMake(0, barBottom - 26)), 36);
}

}  // namespace
