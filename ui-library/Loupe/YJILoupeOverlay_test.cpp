/*
 * Checks the loupe and its helpers against positions worked out from the sizes of the loaded
 * artwork. The fixture lays a non-opaque subject at the window's origin, puts the loupe above it
 * and links the two, so touch points in the subject's coordinates read as window coordinates. The
 * loupe tests then drive it through its setters and read back frames, geometry, notices or pixels;
 * the last test builds a responder chain of its own.
 */
#include "ui-library/Loupe/YJILoupeOverlay.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/CoreGraphics/TestSupport/RGBABitmap.h"
#include "platform/Foundation/NSKeyValueObserving.h"
#include "ui-library/Loupe/YJIEditableFrameLoupeParentView.h"
#include "ui-library/Loupe/YJILoadImageWithSize.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

// Counts the notices of "mode".
class ModeWatcher : public NSObject {
public:
    int notices = 0;
    void observeValueForKeyPath_ofObject_change_context(NSString*, NSObject*, NSDictionary*, void*) override {
        ++notices;
    }
};

// A subject that is not opaque and may answer a background colour of its own.
class PlainSubject : public YJIScalingView, public YJILoupeOverlaySubject {
public:
    using YJIScalingView::YJIScalingView;
    Ref<UIColor> background;
    UIColor* loupeOverlayBackgroundColor() override { return background.get(); }
};

class LoupeOverlay : public vorn_test::ToolkitFixture {
protected:
    LoupeOverlay() {
        subject = make<PlainSubject>(CGRectMake(0, 0, 500, 500));
        subject->setOpaque(false);
        window->addSubview(subject.get());
        window->addSubview(loupe.get());
        loupe->setSubjectView(subject.get());
    }
    // The loupe's own picture, drawn as its layer shows it.
    vorn_test::RGBA pixelOfLoupe(CGPoint point) {
        const CGSize size = loupe->bounds().size;
        vorn_test::RGBABitmap bitmap(size_t(size.width), size_t(size.height));
        // Moves the origin to the top left and turns y downwards, as UIKit drawing expects.
        CGContextTranslateCTM(bitmap.context(), 0, size.height);
        CGContextScaleCTM(bitmap.context(), 1, -1);
        // Changing the subject's background does not mark the loupe for drawing, so its layer is
        // told to draw afresh.
        loupe->layer()->setNeedsDisplay();
        loupe->layer()->renderInContext(bitmap.context());
        return bitmap.at(size_t(point.x), size_t(point.y));
    }
    // The loupe holds its subject by plain pointer, so this reference keeps the subject alive.
    Ref<PlainSubject> subject;
    Ref<YJILoupeOverlay> loupe = make<YJILoupeOverlay>();
};

TEST_F(LoupeOverlay, ModesTakeTheirArtworkAndTheSameModeChangesNothing) {
    Ref<ModeWatcher> watcher = make<ModeWatcher>();
    loupe->addObserver_forKeyPath_options_context(watcher.get(), NS("mode"), NSKeyValueObservingOptionNew, nullptr);
    EXPECT_EQ(loupe->alpha(), 0);
    loupe->setMode(YJILoupeOverlayModeHidden);
    EXPECT_EQ(watcher->notices, 0);

    // Set while still hidden, so the frame checked below comes from setMode running setTouchPoint
    // again with the circular geometry.
    loupe->setTouchPoint(CGPointMake(200, 300));
    loupe->setMode(YJILoupeOverlayModeCircular);
    EXPECT_EQ(watcher->notices, 1);
    YJIImageWithSize ring;
    YJILoadImageWithSize(NS("YJITextSelectionOverlay.png"), &ring);
    ASSERT_TRUE(ring.image);
    EXPECT_TRUE(CGRectEqualToRect(loupe->loupeFramePosition(), CGRectMake(ring.width / 2, ring.height, ring.width, ring.height)));
    EXPECT_TRUE(CGRectEqualToRect(loupe->frame(), CGRectMake(200 - ring.width / 2, 300 - ring.height, ring.width, ring.height)))
        << "its bottom centre on the touch point";
    EXPECT_EQ(loupe->alpha(), 1);
    loupe->setMode(YJILoupeOverlayModeCircular);
    EXPECT_EQ(watcher->notices, 1);

    loupe->setMode(YJILoupeOverlayModeHidden);
    EXPECT_EQ(loupe->alpha(), 0);
    EXPECT_EQ(loupe->transform().a, YJILoupeOverlay::HiddenScaleX);
    // The loupe belongs to the fixture and outlives the local watcher, so the observation has to
    // end here.
    loupe->removeObserver_forKeyPath(watcher.get(), NS("mode"));

    YJIImageWithSize missing;
    YJILoadImageWithSize(NS("NoSuchImage.png"), &missing);
    EXPECT_FALSE(missing.image);
    EXPECT_EQ(missing.width, 0);
}

TEST_F(LoupeOverlay, TheRectangularLoupeSlidesAtTheEdgesWhileItsTabPointsAtTheTouch) {
    loupe->setMode(YJILoupeOverlayModeRectangular);
    YJIImageWithSize frame, tab;
    YJILoadImageWithSize(NS("YJIRectangularOverlayFrame.png"), &frame);
    YJILoadImageWithSize(NS("YJIRectangularOverlayArrow.png"), &tab);
    ASSERT_EQ(tab.width, 26);
    const CGFloat half = 13, lift = frame.height + 20;
    // The offset starts at 103.5, the content's middle, so 250 gives round(146.5) = 147. At 700
    // the loupe would end at 597 + 207 = 804, past 772, so the offset becomes min(700 + 207 - 772,
    // 13 + 207 - 15 - 26) = min(135, 179) = 135, which puts the frame at 565 and the tab at 122.
    // At 765 the limit of 179 wins over 200.
    const struct {
        CGFloat touchX;
        CGFloat frameX;
        CGFloat tabX;
    } cases[] = {
        {250, 147, 103.5 - half},  // in the middle, the tab at the loupe's middle
        {40, -4, 31},              // at the grown area's left edge, the tab over the touch
        {5, -23, 15},              // the tab no closer than 15 points to the loupe's edge
        {700, 565, 122},           // at the right edge of the window's grown bounds (772)
        {765, 586, 166},           // 15 points plus the tab's width from the loupe's right edge
    };
    for (const auto& c : cases) {
        loupe->setTouchPoint(CGPointMake(c.touchX, 200));
        EXPECT_EQ(loupe->frame().origin.x, c.frameX) << c.touchX;
        EXPECT_EQ(loupe->frame().origin.y, std::round(200 - lift)) << c.touchX;
        EXPECT_EQ(loupe->loupeTabPosition().x, c.tabX) << c.touchX;
    }
}

TEST_F(LoupeOverlay, ANonOpaqueSubjectGetsItsColourOrWhiteBehindItsContent) {
    loupe->setTouchPoint(CGPointMake(250, 250));
    loupe->setMode(YJILoupeOverlayModeCircular);
    run("advance 1\n");
    const CGPoint centre = loupe->loupeTouchPoint();
    // No background is set yet, so the loupe falls back to white.
    const vorn_test::RGBA white = pixelOfLoupe(centre);
    // White under the ring's light grey tint.
    EXPECT_GT(white.r, 200);
    EXPECT_GT(white.g, 200);
    EXPECT_GT(white.b, 200);
    subject->background = UIColor::colorWithRed_green_blue_alpha(1, 0, 0, 1);
    const vorn_test::RGBA red = pixelOfLoupe(centre);
    // White has a high red too; the low blue is what tells the two colours apart.
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.b, 80);
}

TEST_F(LoupeOverlay, TheParentIsTheOutermostViewBelowTheWindowPastControllers) {
    Ref<UIView> root = make<UIView>(CGRectMake(0, 0, 300, 300));
    window->addSubview(root.get());
    Ref<UIViewController> controller = make<UIViewController>();
    controller->setView(make<UIView>(CGRectMake(0, 0, 200, 200)).get());
    root->addSubview(controller->view());
    Ref<UIView> frame = make<UIView>(CGRectMake(0, 0, 50, 50));
    controller->view()->addSubview(frame.get());
    // The chain runs frame, controller's view, controller, root, window. The window answers
    // nothing, so root answers itself and the others pass root on.
    EXPECT_EQ(parentViewForEditableFrameLoupe(frame.get(), frame.get()), root.get());
    EXPECT_EQ(parentViewForEditableFrameLoupe(window.get(), frame.get()), nullptr);
    // Without a superview the chain ends at this view, which therefore answers itself.
    Ref<UIView> loose = make<UIView>(CGRectMake(0, 0, 50, 50));
    EXPECT_EQ(parentViewForEditableFrameLoupe(loose.get(), loose.get()), loose.get());
}

}  // namespace
