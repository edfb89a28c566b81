/*
 * Checks when views are laid out and drawn, using small views that count their own layouts and
 * drawings. Marking a view, or changing a control's state, should cost one pass at the next frame
 * or rendering, and a frame with nothing marked should cost none. A touch has to bring the layout
 * up to date itself, since it may arrive before any frame. The counts run on through a test, so
 * each expected number includes the passes before it.
 */
#include <gtest/gtest.h>

#include "platform/UIKit/UIControl.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"

// Places its one subview at its right half when laid out, and counts its layouts.
class TestHalvingView : public UIView {
    VORN_DECLARE_CLASS(TestHalvingView)
public:
    using UIView::UIView;
    int layouts = 0;
    // Not added here: a test that wants it in the tree adds it as a subview itself.
    Ref<UIView> half = make<UIView>();
    void layoutSubviews() override {
        ++layouts;
        const CGRect b = bounds();
        // Bounds of 400 by 100 put the half at x = 200, 200 wide and 100 high.
        half->setFrame(CGRectMake(b.size.width / 2, 0, b.size.width / 2, b.size.height));
    }
};
VORN_DEFINE_CLASS(TestHalvingView, UIView)

// A drawn view written as drawn subclasses often are: the base first, then its own drawing.
class TestBaseCallingView : public UIView {
    VORN_DECLARE_CLASS(TestBaseCallingView)
public:
    using UIView::UIView;
    Ref<UIColor> fill = UIColor::redColor();
    int draws = 0;
    void drawRect(CGRect rect) override {
        UIView::drawRect(rect);
        ++draws;
        fill->setFill();
        CGContextFillRect(UIGraphicsGetCurrentContext(), rect);
    }
};
VORN_DEFINE_CLASS(TestBaseCallingView, UIView)

class TestCountingControl : public UIControl {
    VORN_DECLARE_CLASS(TestCountingControl)
public:
    using UIControl::UIControl;
    int draws = 0;
    void drawRect(CGRect) override { ++draws; }
};
VORN_DEFINE_CLASS(TestCountingControl, UIControl)

namespace {

using LayoutPass = vorn_test::ApplicationFixture;

// The touch at x = 300 is inside the right half, which gets its frame only from the layout pass.
TEST_F(LayoutPass, ATouchFindsTheViewsWhereLayoutPutsThemBeforeAnyFrameIsDrawn) {
    auto view = make<TestHalvingView>(CGRectMake(0, 0, 400, 100));
    view->addSubview(view->half.get());
    window->addSubview(view.get());
    Ref<UITouch> seen;
    // No frame has run: the touch itself brings the layout pass.
    application->handleTouch(1, UITouchPhaseBegan, CGPointMake(300, 50), 0);
    EXPECT_EQ(view->layouts, 1);
    EXPECT_EQ(view->half->frame().origin.x, 200);
    EXPECT_EQ(window->hitTest_withEvent(CGPointMake(300, 50), nullptr), view->half.get());
    application->handleTouch(1, UITouchPhaseEnded, CGPointMake(300, 50), 0.1);
    // Nothing was marked between the two touches, so the second brings no layout.
    EXPECT_EQ(view->layouts, 1);
}

TEST_F(LayoutPass, EachFrameLaysOutOnlyWhatWasMarkedSinceTheLastOne) {
    auto outer = make<TestHalvingView>(CGRectMake(0, 0, 400, 400));
    auto inner = make<TestHalvingView>(CGRectMake(0, 0, 200, 200));
    auto sibling = make<TestHalvingView>(CGRectMake(0, 200, 200, 200));
    outer->addSubview(inner.get());
    outer->addSubview(sibling.get());
    window->addSubview(outer.get());
    host.advance(0);
    EXPECT_EQ(outer->layouts, 1);
    EXPECT_EQ(inner->layouts, 1);
    EXPECT_EQ(sibling->layouts, 1);

    host.advance(1);
    EXPECT_EQ(outer->layouts + inner->layouts + sibling->layouts, 3) << "a clean tree lays out nothing";

    inner->setNeedsLayout();
    host.advance(0);
    // Only the marked view is laid out again; neither its parent nor its sibling is.
    EXPECT_EQ(inner->layouts, 2);
    EXPECT_EQ(outer->layouts, 1);
    EXPECT_EQ(sibling->layouts, 1);

    // A subtree that arrives marked is reached through its new ancestors.
    auto arriving = make<TestHalvingView>(CGRectMake(0, 0, 50, 50));
    inner->removeFromSuperview();
    // The inner view is marked while its new parent is still outside the window, so the mark has
    // to be found once the parent joins the tree.
    arriving->addSubview(inner.get());
    inner->setNeedsLayout();
    sibling->addSubview(arriving.get());
    host.advance(0);
    EXPECT_EQ(arriving->layouts, 1);
    EXPECT_EQ(inner->layouts, 3);
}

TEST_F(LayoutPass, ADrawRectThatCallsTheBaseKeepsDrawingAfterEveryChange) {
    auto view = make<TestBaseCallingView>(CGRectMake(10, 10, 50, 50));
    window->addSubview(view.get());
    EXPECT_TRUE(view->drawsContent());
    EXPECT_FALSE(make<UIView>()->drawsContent());
    // The view covers 10 to 60 each way, so this point shows the white behind it and the next one
    // the fill.
    EXPECT_EQ(rgb(render().get(), 5, 5), 0xffffffu);
    EXPECT_EQ(rgb(render().get(), 30, 30), 0xff0000u);
    view->fill = UIColor::blueColor();
    view->setNeedsDisplay();
    EXPECT_EQ(rgb(render().get(), 30, 30), 0x0000ffu);
    // Three renderings but two drawings: the second reused what was drawn, and only
    // setNeedsDisplay brought a new one.
    EXPECT_EQ(view->draws, 2);
}

TEST_F(LayoutPass, ControlStateSettersRedrawOnlyWhenTheStateChanges) {
    auto control = make<TestCountingControl>(CGRectMake(0, 0, 40, 40));
    window->addSubview(control.get());
    render();
    ASSERT_EQ(control->draws, 1);
    // These three set the values a new control already has, so none of them may cause a drawing.
    control->setEnabled(true);
    control->setSelected(false);
    control->setHighlighted(false);
    render();
    EXPECT_EQ(control->draws, 1);
    control->setSelected(true);
    render();
    EXPECT_EQ(control->draws, 2);
}

}  // namespace
