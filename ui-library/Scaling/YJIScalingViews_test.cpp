/*
 * Checks the scaling views and their controller, from transform arithmetic up to scripted touches.
 * Most controller tests build a ScalingScene, whose first rectangle determines the full-screen
 * area, whose second sizes the scroll view, and whose last argument is the canvas. They fix a
 * known scale before measuring. The expected numbers rest on shared facts: 44 points come off the
 * full-screen height, tiles are 256 points square, and zoom limits are relative to the view's
 * current scale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "platform/Foundation/NSNotificationCenter.h"
#include "ui-library/Scaling/TestSupport/ScalingScene.h"
#include "ui-toolkit/Overlay/YJIOverlayView.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

using vorn_test::CheckeredView;
using vorn_test::ScalingScene;

class UnflippedView : public YJIScalingView {
public:
    using YJIScalingView::YJIScalingView;
    bool wantsUnflippedCoordinateSystem() const override { return true; }
};

// Writing the six numbers as text lets one comparison cover the whole matrix and a failure show
// it. %g keeps six significant digits and drops trailing zeros, so 2.0 reads 2.
std::string spell(CGAffineTransform t) {
    char text[96];
    std::snprintf(text, sizeof text, "%g %g %g %g %g %g", t.a, t.b, t.c, t.d, t.tx, t.ty);
    return text;
}

TEST(YJIScalingView, RenderingSpaceTransformsAndTouchPoints) {
    Ref<YJIScalingView> flipped = make<YJIScalingView>(CGRectMake(0, 0, 50, 100));
    Ref<YJIScalingView> unflipped = make<UnflippedView>(CGRectMake(0, 0, 50, 100));
    for (YJIScalingView* view : {flipped.get(), unflipped.get()}) {
        view->setBounds(CGRectMake(4, 6, 50, 100));
        view->setScale(2);
    }
    // A coordinate is multiplied by the scale and moved by the bounds' origin, so the inverse
    // offsets are -4 / 2 = -2 and -6 / 2 = -3. Unflipped, y counts back from the bottom edge at 6
    // + 100 = 106, and the way back gives 106 / 2 = 53.
    EXPECT_EQ(spell(flipped->transformToRenderingSpace()), "2 0 0 2 4 6");
    EXPECT_EQ(spell(flipped->transformFromRenderingSpace()), "0.5 0 0 0.5 -2 -3");
    EXPECT_EQ(spell(unflipped->transformToRenderingSpace()), "2 0 0 -2 4 106");
    EXPECT_EQ(spell(unflipped->transformFromRenderingSpace()), "0.5 0 0 -0.5 -2 53");
    for (YJIScalingView* view : {flipped.get(), unflipped.get()}) {
        const CGPoint p = CGPointMake(7, 9);
        const CGPoint back = view->convertPointFromRenderingSpace(view->convertPointToRenderingSpace(p));
        EXPECT_DOUBLE_EQ(back.x, p.x);
        EXPECT_DOUBLE_EQ(back.y, p.y);
    }
    unflipped->setBounds(CGRectMake(0, 0, 50, 100));
    // x is 10 / 2 = 5; y is taken from the bottom, (100 - 30) / 2 = 35.
    const CGPoint touched = unflipped->viewPointForTouchPoint(CGPointMake(10, 30));
    EXPECT_EQ(touched.x, 5);
    EXPECT_EQ(touched.y, 35);
    // The centre maps to 1.2 * 2 + 4 = 6.4 and 1.2 * 2 + 6 = 8.4. A side of 3 then spans 4.9 to
    // 7.9 and 6.9 to 9.9, which rounds outward to 4 to 8 and 6 to 10.
    const CGRect around = flipped->viewRectWithCenter_size(CGPointMake(1.2, 1.2), CGSizeMake(3, 3));
    EXPECT_TRUE(CGRectEqualToRect(around, CGRectMake(4, 6, 4, 4))) << "made integral around (6.4, 8.4)";
}

TEST(YJIScalingView, PDFDataIsOnePageOfTheBoundsDrawnByTheView) {
    Ref<CheckeredView<YJIScalingView>> view = make<CheckeredView<YJIScalingView>>(CGRectMake(0, 0, 300, 200));
    // A scale other than 1 shows that the page keeps the bounds' 300 by 200 and is not halved.
    view->setScale(0.5);
    Ref<NSData> pdf = view->pdfData();
    const std::string text(reinterpret_cast<const char*>(pdf->bytes()), pdf->length());
    // A backward search from position 0 can match at the very start alone, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind("%PDF", 0), 0u);
    EXPECT_TRUE(std::regex_search(text, std::regex("/MediaBox \\[ ?0 0 300 200 ?\\]")));
    EXPECT_NE(text.find("/Count 1"), std::string::npos) << "one page";
    ASSERT_EQ(view->drawn.size(), 1u);
    EXPECT_TRUE(CGRectEqualToRect(view->drawn[0], CGRectMake(0, 0, 300, 200)));
}

class ScalingViewController : public vorn_test::ToolkitFixture {};

// For a fit of 0.8, 0.85 is 0.05 / 0.8 = 0.0625 away and snaps to it, while 1.05 is 0.3125 away
// and goes to 1. For 0.9, both 0.93 and 0.97 are near both targets. 0.96875 is 0.03125 from either
// target; these fractions are exact in binary, so the tie is real.
TEST_F(ScalingViewController, SnapsToOneAndToTheFullScreenScaleTheNearerWinning) {
    // Full-screen areas of 800, 900 and 937.5 points square for a canvas of 1000: scales 0.8, 0.9
    // and 0.9375, the last with an exact tie halfway to 1.
    const struct {
        CGFloat areaSide;
        CGFloat scale;
        CGFloat snapped;
    } cases[] = {
        {800, 1.05, 1}, {800, 0.85, 0.8}, {800, 1.3, 1.3}, {800, 0, 0.8}, {800, -1, 0.8},
        {900, 0.93, 0.9}, {900, 0.97, 1}, {937.5, 0.96875, 1}, {937.5, 0.9609375, 0.9375},
    };
    for (const auto& c : cases) {
        // The 44 points added to the height are taken off again for the full-screen area, which
        // leaves it square.
        ScalingScene scene(CGRectMake(0, 0, c.areaSide, c.areaSide + 44), CGRectMake(0, 0, 500, 500),
                           make<YJIScalingView>(), CGSizeMake(1000, 1000));
        EXPECT_DOUBLE_EQ(scene.controller->snapZoomScale(c.scale), c.snapped) << c.areaSide << " " << c.scale;
    }
}

TEST_F(ScalingViewController, WithoutAFullScreenAreaNothingSnapsToItAndNoFrameGoesAstray) {
    // The top view controller shows no main background: there is no full-screen area.
    ScalingScene scene(CGRectMake(0, 0, 800, 844), CGRectMake(0, 0, 500, 500), make<YJIScalingView>(),
                       CGSizeMake(1000, 1000));
    scene.topController->setView(make<UIView>(CGRectMake(0, 0, 800, 844)).get());
    YJIScalingViewController* controller = scene.controller.get();
    EXPECT_EQ(controller->fullScreenScale(), 0);
    controller->adjustScaleToExactly(1.5);
    EXPECT_EQ(controller->snapZoomScale(0), 1.5) << "the view keeps its scale";
    EXPECT_EQ(controller->snapZoomScale(0.02), 0.02) << "0 is no target";
    // The zoom limit is relative to the current scale, so multiplying by 1.5 gives the effective
    // limit, the lower end of allowedEffectiveScaleExtent.
    EXPECT_EQ(scene.scrollView->minimumZoomScale() * 1.5, 1) << "the low limit is the allowed extent's";

    // An empty canvas: the full-screen scale is not a number.
    scene.controller->canvas = CGSizeMake(0, 0);
    EXPECT_TRUE(std::isnan(controller->fullScreenScale()));
    // -1 asks for the fit; as that is not a number, snapZoomScale falls back to the view's own 1.5
    // and the frame stays finite.
    controller->adjustScaleTo(-1);
    EXPECT_EQ(scene.controller->content->scale(), 1.5);
    const CGRect frame = scene.controller->content->frame();
    EXPECT_TRUE(std::isfinite(frame.size.width) && std::isfinite(frame.origin.x));
    controller->sizeInitialViewSizeFromCanvasSize();
    EXPECT_EQ(scene.controller->content->scale(), 1.5);
}

// Limits are compared as zoom times current scale, so an untiled view at 1 and at 0.5 must reach
// the same 1.024, a side of 2000 * 1.024 = 2048 points. The lower limit is the fit, 768 / 2000 =
// 0.384, as width is the tighter side of the 768 by 960 area.
TEST_F(ScalingViewController, ZoomLimitsKeepAnUntiledStoreWithinItsBytes) {
    const struct {
        bool tiled;
        CGFloat scale;
        CGFloat maximumEffective;
    } cases[] = {{false, 1, 1.024}, {false, 0.5, 1.024}, {true, 1, 9}};
    for (const auto& c : cases) {
        Ref<YJIScalingView> view = c.tiled ? Ref<YJIScalingView>(make<YJITiledScalingView>()) : make<YJIScalingView>();
        ScalingScene scene(CGRectMake(0, 0, 768, 1004), CGRectMake(0, 0, 768, 960), view, CGSizeMake(2000, 2000));
        scene.controller->adjustScaleToExactly(c.scale);
        EXPECT_NEAR(scene.scrollView->maximumZoomScale() * c.scale, c.maximumEffective, 1e-6) << c.tiled;
        EXPECT_NEAR(scene.scrollView->minimumZoomScale() * c.scale, 768.0 / 2000, 1e-6) << "down to the fit";
        // The scale goes into the view's frame and drawing, while the scroll view's zoom rests at
        // 1.
        EXPECT_EQ(scene.scrollView->zoomScale(), 1);
        EXPECT_TRUE(CGRectEqualToRect(view->frame(), CGRectMake(0, 0, 2000 * c.scale, 2000 * c.scale)));
        EXPECT_TRUE(CGSizeEqualToSize(scene.scrollView->contentSize(), view->frame().size));
    }
}

// The spare width of 600 - 200 = 400 is split into 200 on each side, and the extra insets of 2 and
// 4 are added to that. With centring off and no extra insets, nothing remains.
TEST_F(ScalingViewController, NarrowContentIsCentredUnlessCentringIsOff) {
    ScalingScene scene(CGRectMake(0, 0, 768, 1004), CGRectMake(0, 0, 600, 400), make<YJIScalingView>(),
                       CGSizeMake(200, 1000));
    scene.scrollView->setExtraEdgeInsets(UIEdgeInsets{1, 2, 3, 4});
    scene.controller->adjustScaleToExactly(1);
    const UIEdgeInsets insets = scene.scrollView->contentInset();
    EXPECT_EQ(insets.left, 202);
    EXPECT_EQ(insets.right, 204);
    EXPECT_EQ(insets.top, 1) << "taller than the view: no vertical pad";
    EXPECT_EQ(insets.bottom, 3);

    ScalingScene off(CGRectMake(0, 0, 768, 1004), CGRectMake(0, 0, 600, 400), make<YJIScalingView>(),
                     CGSizeMake(200, 1000));
    off.scrollView->setCenterContent(false);
    off.controller->adjustScaleToExactly(1);
    EXPECT_TRUE(UIEdgeInsetsEqualToEdgeInsets(off.scrollView->contentInset(), UIEdgeInsets{}));
}

// The fit starts at 768 / 1000 = 0.768. Turning makes the background 1024 by 748, and its height
// less 44 becomes the tighter side: 704 / 1000 = 0.704. A view set to 2 was not at the fit, so it
// keeps 2.
TEST_F(ScalingViewController, RotationRefitsAtTheFullScreenScaleAndOtherwiseKeepsTheScale) {
    for (bool atFit : {true, false}) {
        ScalingScene scene(CGRectMake(0, 0, 768, 1004), CGRectMake(0, 0, 768, 960), make<YJIScalingView>(),
                           CGSizeMake(1000, 1000));
        scene.controller->sizeInitialViewSizeFromCanvasSize();
        EXPECT_NEAR(scene.controller->content->scale(), 0.768, 1e-9);
        if (!atFit)
            scene.controller->adjustScaleToExactly(2);
        scene.controller->willRotateToInterfaceOrientation_duration(UIInterfaceOrientationLandscapeLeft, 0.3);
        EXPECT_TRUE(scene.controller->content->rotating());
        // The new shape must be in place before didRotateFromInterfaceOrientation, which computes
        // the new fit from it.
        scene.background->setFrame(CGRectMake(0, 0, 1024, 748));
        scene.controller->didRotateFromInterfaceOrientation(UIInterfaceOrientationPortrait);
        EXPECT_FALSE(scene.controller->content->rotating());
        EXPECT_NEAR(scene.controller->content->scale(), atFit ? 0.704 : 2, 1e-9) << atFit;
    }
}

// A visible area of 500 by 300 touches columns 0 to 1 and rows 0 to 1. Scrolled to x = 300 it
// spans 300 to 800, which is columns 1 to 3 and so six cells.
TEST_F(ScalingViewController, ScrollingTilesOnlyTheNewlyVisibleCellsAndHidesTheRest) {
    Ref<CheckeredView<YJITiledScalingView>> tiled = make<CheckeredView<YJITiledScalingView>>();
    ScalingScene scene(CGRectMake(0, 0, 768, 1004), CGRectMake(0, 0, 500, 300), tiled, CGSizeMake(2000, 2000));
    scene.scrollView->setCenterContent(false);
    scene.controller->adjustScaleToExactly(1);
    auto shown = [&] {
        size_t count = 0;
        for (const id& tile : tiled->tiles()->objects())
            count += !static_cast<UIView*>(tile.get())->isHidden();
        return count;
    };
    EXPECT_EQ(shown(), 4u) << "columns 0-1, rows 0-1";
    EXPECT_EQ(tiled->tiles()->count(), 4u);

    // Columns 1-3: the two cells of column 1 keep their tiles, column 0's move to new cells.
    UIView* kept = static_cast<UIView*>(tiled->tiles()->objectAtIndex(1));
    const CGRect keptFrame = kept->frame();
    scene.scrollView->setContentOffset(CGPointMake(300, 0));
    EXPECT_EQ(shown(), 6u);
    EXPECT_EQ(tiled->tiles()->count(), 6u) << "two tiles reused, two made";
    EXPECT_TRUE(CGRectEqualToRect(kept->frame(), keptFrame));

    scene.scrollView->setContentOffset(CGPointMake(0, 0));
    EXPECT_EQ(shown(), 4u);
    EXPECT_EQ(tiled->tiles()->count(), 6u) << "the cells that left are hidden, not dropped";

    scene.controller->scrollViewWillBeginZooming_withView(scene.scrollView.get(), tiled.get());
    // The visible area would now cover columns 4 to 6 and rows 4 to 5, six cells; a count still at
    // four shows that scrollViewDidScroll left the tiles alone.
    scene.scrollView->setContentOffset(CGPointMake(1200, 1200));
    EXPECT_EQ(shown(), 4u) << "no tiling while zooming";
    // Ends the zoom so that the shared overlay is hidden and the flag cleared.
    scene.controller->scrollViewDidEndZooming_withView_atScale(scene.scrollView.get(), tiled.get(), 1);
}

TEST_F(ScalingViewController, RedisplayReachesOnlyTheTilesItTouchesAndStrayTilesPaintRed) {
    Ref<CheckeredView<YJITiledScalingView>> tiled = make<CheckeredView<YJITiledScalingView>>();
    ScalingScene scene(CGRectMake(0, 0, 768, 1004), CGRectMake(0, 0, 500, 300), tiled, CGSizeMake(2000, 2000));
    scene.scrollView->setCenterContent(false);
    scene.controller->adjustScaleToExactly(1);
    Ref<NSArray> tiles = tiled->tiles();
    auto layerOf = [&](NSUInteger i) { return static_cast<UIView*>(tiles->objectAtIndex(i))->layer(); };
    // Uses up the display requests left by tiling, so that the needsDisplay checks further down
    // see just the new one.
    for (NSUInteger i = 0; i < tiles->count(); ++i)
        layerOf(i)->displayIfNeeded();
    ASSERT_EQ(tiled->drawn.size(), 4u) << "each tile draws its own frame";
    EXPECT_TRUE(CGRectEqualToRect(tiled->drawn[3], CGRectMake(256, 256, 256, 256)));
    tiled->layer()->displayIfNeeded();
    // The rectangle lies within x 256 to 512 and y 0 to 256, the cell of the tile at index 1.
    tiled->setNeedsDisplayInRect(CGRectMake(300, 10, 20, 20));
    for (NSUInteger i = 0; i < tiles->count(); ++i)
        EXPECT_EQ(layerOf(i)->needsDisplay(), i == 1) << i;
    EXPECT_FALSE(tiled->layer()->needsDisplay()) << "the view itself draws nothing";

    // A tile put in a plain view is a visible mistake.
    Ref<UIView> plain = make<UIView>(CGRectMake(0, 0, 20, 20));
    Ref<YJIScalingViewTile> stray = make<YJIScalingViewTile>(CGRectMake(0, 0, 20, 20));
    plain->addSubview(stray.get());
    EXPECT_EQ(stray->hitTest_withEvent(CGPointMake(5, 5), nullptr), nullptr);
    window->addSubview(plain.get());
    Ref<CGImage> picture = render();
    EXPECT_EQ(rgb(picture.get(), 10, 10), 0xff0000u);
}

// Counts what its controller tells it of scrolling.
class ScrollCountingView : public YJIScalingView {
public:
    using YJIScalingView::YJIScalingView;
    void scrollPositionChanged() override { ++stops; }
    int stops = 0;
};

// One flick counts two stops, at the lift and at the end of the glide, while the closing
// notification waits for the second. The finger lifts without a rest, which is what leaves speed
// for the glide.
TEST_F(ScalingViewController, AFlickTellsTheViewWhereItStoppedAndTheViewsInsideWhenItEnds) {
    Ref<ScrollCountingView> view = make<ScrollCountingView>();
    ScalingScene scene(CGRectMake(0, 0, 768, 1004), CGRectMake(0, 0, 500, 500), view, CGSizeMake(500, 3000));
    window->addSubview(scene.controller->view());
    scene.controller->adjustScaleToExactly(1);
    std::vector<std::string> heard;
    Ref<NSObject> observer = make<NSObject>();
    for (NSString* name : {YJIScrollingWillBeginNotification, YJIScrollingDidEndNotification})
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            observer.get(), [&heard](NSNotification* n) { heard.push_back(n->name()->UTF8String()); }, name,
            scene.scrollView.get());
    run("touch 1 began 250 450\nadvance 0.016\ntouch 1 moved 250 400\nadvance 0.016\ntouch 1 moved 250 300\n"
        "advance 0.016\ntouch 1 ended 250 250\n");
    EXPECT_EQ(view->stops, 1) << "the drag ended";
    EXPECT_EQ(heard.size(), 1u) << "still moving";
    run("advance 5\n");
    EXPECT_EQ(view->stops, 2) << "and the deceleration";
    EXPECT_EQ(heard, (std::vector<std::string>{"YJIScrollingWillBeginNotification", "YJIScrollingDidEndNotification"}));
    // The handler refers to the local vector, so it must be removed before heard goes out of
    // scope.
    NSNotificationCenter::defaultCenter()->removeObserver(observer.get());
}

// The bottom edge starts at the view's height of 100 and reaches 16 points past both sides: from
// -16, 200 + 32 = 232 wide. Repeated layout adds no further edges, and making them invisible
// removes them from the subviews.
TEST_F(ScalingViewController, ShadowEdgesAreMadeOnceAndCanBeTakenAway) {
    Ref<YJIScalingView> view = make<YJIScalingView>(CGRectMake(50, 50, 200, 100));
    window->addSubview(view.get());
    view->layoutSubviews();
    EXPECT_EQ(view->subviews()->count(), 0u) << "not wanted";
    view->setWantsShadowEdges(true);
    view->layoutSubviews();
    view->layoutSubviews();
    ASSERT_EQ(view->subviews()->count(), 4u);
    EXPECT_TRUE(CGRectEqualToRect(static_cast<UIView*>(view->subviews()->objectAtIndex(0))->frame(),
                                  CGRectMake(-16, 100, 232, 16)))
        << "the bottom edge first";
    view->setShadowEdgeViewVisibility(false);
    EXPECT_EQ(view->subviews()->count(), 0u);
    view->setShadowEdgeViewVisibility(true);
    EXPECT_EQ(view->subviews()->count(), 4u);
}

// The fingers go from 100 to 150 points apart, a zoom of 1.5 on scale 1. After the release that
// factor is the view's own scale, with the scroll view's zoom back at 1 and the transform at
// identity.
TEST_F(ScalingViewController, APinchShowsThePercentageAndEndsInARedrawAtTheNewScale) {
    ScalingScene scene(CGRectMake(0, 0, 768, 1004), CGRectMake(0, 0, 768, 960), make<YJIScalingView>(),
                       CGSizeMake(1000, 1000));
    window->addSubview(scene.controller->view());
    scene.controller->adjustScaleToExactly(1);
    YJIOverlayView* overlay = YJIOverlayView::sharedTemporaryOverlay();
    run("touch 1 began 300 400\ntouch 2 began 400 400\nadvance 0.02\n"
        "touch 1 moved 290 400\ntouch 2 moved 410 400\nadvance 0.02\n"
        "touch 1 moved 275 400\ntouch 2 moved 425 400\nadvance 0.02\n");
    EXPECT_TRUE(scene.controller->isZooming());
    EXPECT_TRUE(overlay->text()->isEqualToString(NS("150%"))) << overlay->text()->UTF8String();
    EXPECT_EQ(overlay->superview(), scene.controller->view());
    run("touch 1 ended 275 400\ntouch 2 ended 425 400\nadvance 0.5\n");
    EXPECT_FALSE(scene.controller->isZooming());
    EXPECT_DOUBLE_EQ(scene.controller->content->scale(), 1.5);
    EXPECT_EQ(scene.scrollView->zoomScale(), 1);
    EXPECT_TRUE(CGAffineTransformIsIdentity(scene.controller->content->transform()));
    EXPECT_TRUE(CGRectEqualToRect(scene.controller->content->frame(), CGRectMake(0, 0, 1500, 1500)));

    // Pinched in near the fit, the overlay says so.
    run("touch 1 began 200 400\ntouch 2 began 500 400\nadvance 0.02\n"
        "touch 1 moved 250 400\ntouch 2 moved 450 400\nadvance 0.02\n"
        "touch 1 moved 272 400\ntouch 2 moved 428 400\nadvance 0.02\n");
    // From 300 to 156 points apart is a factor of 0.52, and 1.5 * 0.52 = 0.78 lies 0.012 / 0.768,
    // about 1.6%, from the fit. The release then yields 0.768 itself.
    EXPECT_TRUE(overlay->text()->isEqualToString(NS("Fit"))) << overlay->text()->UTF8String();
    run("touch 1 ended 272 400\ntouch 2 ended 428 400\nadvance 0.5\n");
    EXPECT_DOUBLE_EQ(scene.controller->content->scale(), 0.768);
}

}  // namespace
