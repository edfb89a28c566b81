/*
 * Checks how shields and gradients answer hit tests, and how gradients are set up and drawn. The
 * shield's points are tried twice, before and after the pass-through views are set, so only that
 * setting can change the answer. Gradients are checked by their layer's values, then by a golden
 * image of two shadows along a panel's edges.
 */
#include <gtest/gtest.h>

#include "platform/QuartzCore/CAGradientLayer.h"
#include "ui-toolkit/TestSupport/GeometryComparison.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"
#include "ui-toolkit/Views/YJIGradientView.h"
#include "ui-toolkit/Views/YJIShieldView.h"

namespace vorn_test {
namespace {

class YJIViewsTest : public ToolkitFixture {};

TEST_F(YJIViewsTest, TheShieldTakesEveryTouchButThoseOverItsPassThroughViews) {
    Ref<UIView> content = make<UIView>(CGRectMake(0, 0, 400, 400));
    Ref<UIView> open = make<UIView>(CGRectMake(10, 10, 100, 100));
    Ref<UIView> inner = make<UIView>(CGRectMake(10, 10, 20, 20));
    Ref<UIView> deaf = make<UIView>(CGRectMake(200, 10, 100, 100));
    // With interaction off its hit test gives null, so the shield has to answer over it although
    // it is listed as a pass-through view.
    deaf->setUserInteractionEnabled(false);
    open->addSubview(inner.get());
    content->addSubview(open.get());
    content->addSubview(deaf.get());
    Ref<YJIShieldView> shield = YJIShieldView::shieldViewWithView(content.get());
    EXPECT_EQ(shield->frame(), content->bounds());
    EXPECT_EQ(shield->autoresizingMask(), NSUInteger(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight));
    // Added last, the shield lies in front of its siblings and is asked before them.
    content->addSubview(shield.get());

    // The view called open starts at (10, 10), so (25, 25) is (15, 15) inside it and falls on
    // inner, which spans 10 to 30. The point (50, 50) becomes (40, 40), past inner, and open
    // answers.
    const struct {
        CGPoint point;
        UIView* withoutPassThrough;
        UIView* withPassThrough;
    } cases[] = {
        {CGPointMake(50, 50), shield.get(), open.get()},
        {CGPointMake(25, 25), shield.get(), inner.get()},
        {CGPointMake(250, 50), shield.get(), shield.get()},  // a pass-through view that answers nothing
        {CGPointMake(350, 350), shield.get(), shield.get()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(content->hitTest_withEvent(c.point, nullptr), c.withoutPassThrough) << c.point.x;
    shield->setPassthroughViews(NSArray::arrayWithObjects({open.get(), deaf.get()}).get());
    for (const auto& c : cases)
        EXPECT_EQ(content->hitTest_withEvent(c.point, nullptr), c.withPassThrough) << c.point.x;
}

TEST_F(YJIViewsTest, GradientsFadeTheirWayAndLetTouchesThrough) {
    Ref<UIView> behind = make<UIView>(CGRectMake(0, 0, 200, 200));
    window->addSubview(behind.get());
    // The flag swaps the colours, not the points: both shadows of one direction share start and
    // end.
    const struct {
        Ref<YJIGradientView> view;
        CGPoint start, end;
        CGFloat firstAlpha;
    } cases[] = {
        {YJIGradientView::horizontalShadow(true), CGPointMake(0.5, 0), CGPointMake(0.5, 1), 0.4},
        {YJIGradientView::horizontalShadow(false), CGPointMake(0.5, 0), CGPointMake(0.5, 1), 0},
        {YJIGradientView::verticalShadow(true), CGPointMake(0, 0.5), CGPointMake(1, 0.5), 0.4},
        {YJIGradientView::verticalShadow(false), CGPointMake(0, 0.5), CGPointMake(1, 0.5), 0},
    };
    for (const auto& c : cases) {
        auto* layer = cast<CAGradientLayer>(c.view->layer());
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->startPoint(), c.start);
        EXPECT_EQ(layer->endPoint(), c.end);
        ASSERT_EQ(layer->colors()->count(), 2u);
        // The layer's array holds CGColor objects, not UIColor ones.
        auto* first = static_cast<CGColor*>(layer->colors()->objectAtIndex(0));
        auto* last = static_cast<CGColor*>(layer->colors()->objectAtIndex(1));
        EXPECT_NEAR(CGColorGetAlpha(first), c.firstAlpha, 1e-6);
        // One end is dark and the other clear, so the two alphas add up to 0.4: a first alpha of 0
        // needs a last one of 0.4.
        EXPECT_NEAR(CGColorGetAlpha(last), 0.4 - c.firstAlpha, 1e-6);
    }
    // Whether it takes touches or not, a gradient never answers a hit test itself.
    Ref<YJIGradientView> gradient = make<YJIGradientView>(CGRectMake(0, 0, 200, YJIGradientView::dropShadowThickness()));
    EXPECT_FALSE(gradient->isUserInteractionEnabled());
    window->addSubview(gradient.get());
    // The gradient is 6 high, so (50, 3) lies inside it and the view behind has to answer.
    EXPECT_EQ(window->hitTest_withEvent(CGPointMake(50, 3), nullptr), behind.get());
    // With interaction on again, only the hit-test override keeps the gradient from answering.
    gradient->setUserInteractionEnabled(true);
    EXPECT_EQ(window->hitTest_withEvent(CGPointMake(50, 3), nullptr), behind.get());
}

TEST_F(YJIViewsTest, ShadowsDrawAsGradients) {
    Ref<UIView> panel = make<UIView>(CGRectMake(100, 100, 300, 200));
    panel->setBackgroundColor(UIColor::whiteColor().get());
    window->setBackgroundColor(UIColor::colorWithWhite_alpha(0.85, 1).get());
    window->addSubview(panel.get());
    const CGFloat t = YJIGradientView::dropShadowThickness();
    Ref<YJIGradientView> below = YJIGradientView::horizontalShadow(true);
    // The panel spans 100 to 400 across and 100 to 300 down, so the shadows start at y 300 and x
    // 400 with their dark sides against it.
    below->setFrame(CGRectMake(100, 300, 300, t));
    Ref<YJIGradientView> right = YJIGradientView::verticalShadow(true);
    right->setFrame(CGRectMake(400, 100, t, 200));
    window->addSubview(below.get());
    window->addSubview(right.get());
    expectToolkitGolden("gradient-shadows");
}

}  // namespace
}  // namespace vorn_test
