/*
 * Checks UIView through its public methods: hierarchy changes and their notices, the order of
 * subviews and sublayers, hit testing, coordinate conversion, autoresizing, drawing and content
 * modes. Each test builds a small tree of views, acts on it and compares the result with numbers
 * worked out by hand. Small UIView subclasses override callbacks to make the otherwise hidden
 * calls visible: one writes its notices into a trace shared between views, one narrows the touch
 * area, one paints known colours and counts its draws. Layout and display are deferred work, so
 * the tests run them explicitly with layoutIfNeeded, displayIfNeeded or renderInContext before
 * checking their effects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/CoreGraphics/CoreGraphics.h"
#include "platform/CoreGraphics/TestSupport/RGBABitmap.h"
#include "platform/UIKit/UIKit.h"

namespace {

using vorn_test::RGBA;
using vorn_test::RGBABitmap;

Ref<UIView> viewWithFrame(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    return make<UIView>(CGRectMake(x, y, width, height));
}

// Compared with a tolerance, since rotations and divisions leave rounding errors in the last
// digits.
void expectRect(CGRect actual, CGRect expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

// Records the hierarchy notices it receives.
class TracingView : public UIView {
public:
    // The trace is borrowed, not owned. The tests declare the vector before the views, so it is
    // destroyed after them and a notice sent during teardown still has somewhere to go.
    TracingView(std::string name, std::vector<std::string>* trace) : _name(std::move(name)), _trace(trace) {}
    void willMoveToSuperview(UIView* view) override { note(view ? "willMoveToSuperview" : "willMoveToSuperview(nil)"); }
    void didMoveToSuperview() override { note("didMoveToSuperview"); }
    void willMoveToWindow(UIWindow* window) override { note(window ? "willMoveToWindow" : "willMoveToWindow(nil)"); }
    void didMoveToWindow() override { note("didMoveToWindow"); }
    void didAddSubview(UIView*) override { note("didAddSubview"); }
    void willRemoveSubview(UIView*) override { note("willRemoveSubview"); }
    void layoutSubviews() override { note("layoutSubviews"); }

private:
    // Views given the same vector write into one list, which is how the order of notices between
    // different views can be checked.
    void note(const std::string& what) { _trace->push_back(_name + " " + what); }
    std::string _name;
    std::vector<std::string>* _trace;
};

TEST(UIView, MovesBetweenSuperviewsAndWindowsWithItsNoticesInOrder) {
    std::vector<std::string> trace;
    auto window = make<UIWindow>(CGRectMake(0, 0, 100, 100));
    auto parent = make<TracingView>("parent", &trace);
    auto child = make<TracingView>("child", &trace);
    auto grandchild = make<TracingView>("grandchild", &trace);
    child->addSubview(grandchild.get());
    // Drops the notices of grandchild joining child, which happened outside any window and are not
    // under test.
    trace.clear();

    // The window is a plain UIWindow, so its own didAddSubview does not appear in the trace.
    window->addSubview(parent.get());
    // The parent is in the window by now, so child and grandchild enter the window along with this
    // move.
    parent->addSubview(child.get());
    EXPECT_EQ(child->window(), window.get());
    EXPECT_EQ(grandchild->window(), window.get());
    // Window notices run from the top of the moved subtree down: both will notices come before the
    // first did notice. They are enclosed by the child's superview notices, and the new parent's
    // didAddSubview closes the sequence.
    EXPECT_EQ((std::vector<std::string>{"parent willMoveToSuperview", "parent willMoveToWindow", "parent didMoveToWindow",
                                        "parent didMoveToSuperview", "child willMoveToSuperview",
                                        "child willMoveToWindow", "grandchild willMoveToWindow", "child didMoveToWindow",
                                        "grandchild didMoveToWindow", "child didMoveToSuperview", "parent didAddSubview"}),
              trace);

    trace.clear();
    // On the way out the parent hears first, before the child's own notices. Grandchild keeps its
    // superview, so it is told only about the window.
    child->removeFromSuperview();
    EXPECT_EQ(child->superview(), nullptr);
    EXPECT_EQ(grandchild->window(), nullptr);
    EXPECT_EQ(child->layer()->superlayer(), nullptr);
    EXPECT_EQ((std::vector<std::string>{"parent willRemoveSubview", "child willMoveToSuperview(nil)",
                                        "child willMoveToWindow(nil)", "grandchild willMoveToWindow(nil)",
                                        "child didMoveToWindow", "grandchild didMoveToWindow",
                                        "child didMoveToSuperview"}),
              trace);
}

TEST(UIView, KeepsSubviewsAndSublayersInTheSameOrder) {
    auto root = viewWithFrame(0, 0, 10, 10);
    auto a = viewWithFrame(0, 0, 1, 1), b = viewWithFrame(0, 0, 1, 1), c = viewWithFrame(0, 0, 1, 1);
    root->addSubview(a.get());
    root->addSubview(b.get());
    root->insertSubview_belowSubview(c.get(), a.get());  // c a b
    root->bringSubviewToFront(c.get());                  // a b c
    root->insertSubview_aboveSubview(a.get(), b.get());  // b a c
    // Swaps the ends of b a c and leaves the middle one alone.
    root->exchangeSubviewAtIndex_withSubviewAtIndex(0, 2);  // c a b
    root->addSubview(root.get());  // refused: a view cannot hold itself
    a->addSubview(root.get());     // refused: nor an ancestor

    // Both lists are compared at each index, because drawing follows the layers while hit testing
    // follows the views; if they differed, touches would land on something other than what is
    // seen.
    Ref<NSArray> subviews = root->subviews();
    Ref<NSArray> sublayers = root->layer()->sublayers();
    const UIView* expected[] = {c.get(), a.get(), b.get()};
    ASSERT_EQ(subviews->count(), 3u);
    ASSERT_EQ(sublayers->count(), 3u);
    for (NSUInteger i = 0; i < 3; ++i) {
        EXPECT_EQ(subviews->objectAtIndex(i), expected[i]) << i;
        EXPECT_EQ(sublayers->objectAtIndex(i), expected[i]->layer()) << i;
    }
    EXPECT_EQ(root->superview(), nullptr);

    // Putting a view where it already is moves nothing and asks for no layout.
    root->layoutIfNeeded();
    // The order is c a b here, so each of these five calls asks for the place the view already
    // has: b in front, c at the back, a at index 1, b above a, and b added again. The
    // layoutIfNeeded before them clears the earlier mark, without which the check below would
    // prove nothing.
    root->bringSubviewToFront(b.get());
    root->sendSubviewToBack(c.get());
    root->insertSubview_atIndex(a.get(), 1);
    root->insertSubview_aboveSubview(b.get(), a.get());
    root->addSubview(b.get());
    EXPECT_FALSE(root->layer()->needsLayout());
    root->bringSubviewToFront(a.get());  // c b a
    EXPECT_TRUE(root->layer()->needsLayout());
    EXPECT_EQ(root->subviews()->objectAtIndex(2), a.get());
}

class RoundView : public UIView {
public:
    using UIView::UIView;
    // Only the inscribed circle takes touches.
    bool pointInside_withEvent(CGPoint point, UIEvent*) override {
        const CGRect b = bounds();
        const CGFloat dx = point.x - CGRectGetMidX(b), dy = point.y - CGRectGetMidY(b);
        // Compares squared distances, with the radius taken from the width, so it suits square
        // views. At width 100 the limit is 2500: the corner point (2, 2) gives 48 * 48 * 2 = 4608
        // and is refused, while the centre gives 0.
        return dx * dx + dy * dy <= b.size.width * b.size.width / 4;
    }
};

TEST(UIView, HitTestsFrontToBackAndPassesOverViewsThatTakeNoTouches) {
    auto window = make<UIWindow>(CGRectMake(0, 0, 300, 300));
    auto back = viewWithFrame(0, 0, 300, 300);
    auto hidden = viewWithFrame(0, 0, 100, 100);
    hidden->setHidden(true);
    auto transparent = viewWithFrame(100, 0, 100, 100);
    // Below 0.01, the alpha under which UIKit treats a view as transparent to touches.
    transparent->setAlpha(0.005);
    auto inert = viewWithFrame(200, 0, 100, 100);
    inert->setUserInteractionEnabled(false);
    auto round = make<RoundView>(CGRectMake(0, 100, 100, 100));
    // A child that sticks out of its parent is not reached outside the parent.
    auto parent = viewWithFrame(100, 100, 50, 50);
    // In window coordinates it covers 125..175 on both axes while its parent ends at 150. So (140,
    // 140) reaches it, (120, 120) reaches only the parent, and (160, 160), though inside this
    // view, goes to back.
    auto overhang = viewWithFrame(25, 25, 50, 50);
    parent->addSubview(overhang.get());
    // Scaled about its centre by 2: its bounds 0..50 cover 200..300 of the window.
    auto scaled = viewWithFrame(225, 225, 50, 50);
    scaled->setTransform(CGAffineTransformMakeScale(2, 2));
    // Its 25..50 in the scaled parent covers 250..300 of the window. The point (290, 290) maps to
    // (290 - 200) / 2 = 45 and hits it; (210, 210) maps to 5 and hits the parent alone.
    auto scaledChild = viewWithFrame(25, 25, 25, 25);
    scaled->addSubview(scaledChild.get());
    window->addSubview(back.get());
    // These are siblings in front of back and do not overlap one another, so a point refused by
    // one of them can only fall through to back.
    for (UIView* view : std::initializer_list<UIView*>{hidden.get(), transparent.get(), inert.get(), round.get(), parent.get(), scaled.get()})
        back->addSubview(view);

    const struct {
        CGPoint point;
        UIView* expected;
    } cases[] = {
        {{50, 50}, back.get()},          {{150, 50}, back.get()},        {{250, 50}, back.get()},
        {{50, 150}, round.get()},        {{2, 102}, back.get()},         {{140, 140}, overhang.get()},
        {{120, 120}, parent.get()},      {{160, 160}, back.get()},       {{210, 210}, scaled.get()},
        {{290, 290}, scaledChild.get()}, {{-1, 5}, nullptr},
    };
    // The point (2, 102) is inside the round view's frame but outside its circle, and (-1, 5) is
    // outside the window itself, where no view is found.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(window->hitTest_withEvent(c.point, nullptr), c.expected);
    }
}

TEST(UIView, ConvertsPointsAndRectsThroughTransformedAncestors) {
    auto window = make<UIWindow>(CGRectMake(0, 0, 400, 400));
    auto outer = viewWithFrame(100, 50, 200, 200);
    // Now the point (10, 20) of outer's own space appears at its frame's origin, (100, 50) in the
    // window.
    outer->setBounds(CGRectMake(10, 20, 200, 200));  // scrolled by (10, 20)
    auto turned = viewWithFrame(0, 0, 100, 50);
    turned->setTransform(CGAffineTransformMakeRotation(M_PI / 2));
    window->addSubview(outer.get());
    outer->addSubview(turned.get());

    // A null view stands for the window's coordinates.
    const CGPoint origin = outer->convertPoint_toView(CGPointMake(10, 20), nullptr);
    EXPECT_NEAR(origin.x, 100, 1e-9);
    EXPECT_NEAR(origin.y, 50, 1e-9);
    // The quarter turn about the centre (50, 25) takes the top-left corner to (75, -25).
    const CGPoint corner = turned->convertPoint_toView(CGPointZero, outer.get());
    EXPECT_NEAR(corner.x, 75, 1e-9);
    EXPECT_NEAR(corner.y, -25, 1e-9);
    // There and back through a rotation and a scrolled ancestor must give the same point, which
    // fails if either direction leaves out a step or applies the steps in another order.
    const CGPoint back = turned->convertPoint_fromView(turned->convertPoint_toView(CGPointMake(3, 4), window.get()), window.get());
    EXPECT_NEAR(back.x, 3, 1e-9);
    EXPECT_NEAR(back.y, 4, 1e-9);
    // The 100 by 50 view turned about (50, 25) becomes 50 wide and 100 high around the same
    // centre: x from 25 to 75, y from -25 to 75.
    expectRect(turned->convertRect_toView(turned->bounds(), outer.get()), CGRectMake(25, -25, 50, 100));
    // The frame is the box around the transformed bounds in the superview's space, so it equals
    // the converted rectangle and not the one the view was made with.
    expectRect(turned->frame(), CGRectMake(25, -25, 50, 100));
}

TEST(UIView, ResizesSubviewsByTheirMasksAndLaysOutOnceAPass) {
    std::vector<std::string> trace;
    auto parent = make<TracingView>("parent", &trace);
    parent->setFrame(CGRectMake(0, 0, 100, 100));
    const NSUInteger W = UIViewAutoresizingFlexibleWidth, H = UIViewAutoresizingFlexibleHeight,
                     L = UIViewAutoresizingFlexibleLeftMargin, R = UIViewAutoresizingFlexibleRightMargin,
                     T = UIViewAutoresizingFlexibleTopMargin, B = UIViewAutoresizingFlexibleBottomMargin;
    // The parent grows by 100 each way. A child starts with a left margin of 10, a width of 30 and
    // a right margin of 60, and vertically with 20, 40 and 40. A single flexible part takes the
    // whole 100, so the width becomes 130. Flexible left and right margins share it as 10 to 60,
    // which puts x at 10 + 100 * 10 / 70, about 24.29.
    const struct {
        NSUInteger mask;
        CGRect after;
    } cases[] = {
        {UIViewAutoresizingNone, CGRectMake(10, 20, 30, 40)},
        {W | H, CGRectMake(10, 20, 130, 140)},
        {L | T, CGRectMake(110, 120, 30, 40)},
        // The margins and the width share the change by their lengths: 10, 30, 60 of 100.
        {L | W | R, CGRectMake(20, 20, 60, 40)},
        {B, CGRectMake(10, 20, 30, 40)},
        {L | R, CGRectMake(10 + 100 * 10.0 / 70, 20, 30, 40)},
    };
    std::vector<Ref<UIView>> children;
    for (const auto& c : cases) {
        auto child = viewWithFrame(10, 20, 30, 40);
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child.get());
        children.push_back(child);
    }
    // Runs the layout that adding the children asked for, so that the trace afterwards holds only
    // what the resize causes.
    parent->layoutIfNeeded();
    trace.clear();
    // The same frame is set twice on purpose: the second call changes no size and must not stretch
    // the children again.
    parent->setFrame(CGRectMake(0, 0, 200, 200));
    parent->setFrame(CGRectMake(0, 0, 200, 200));
    // The children's frames have changed already, inside setFrame, although layoutSubviews has not
    // run yet.
    for (size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(i);
        expectRect(children[i]->frame(), cases[i].after);
    }
    EXPECT_TRUE(trace.empty()) << "layout waits for the pass";
    parent->layoutIfNeeded();
    parent->layoutIfNeeded();
    // Two frame changes and two passes add up to one layoutSubviews: the first pass clears the
    // mark and the second finds nothing to do.
    EXPECT_EQ(trace, std::vector<std::string>{"parent layoutSubviews"});
}

// Fills its left half red and its right half blue, and counts its draws.
class HalvesView : public UIView {
public:
    using UIView::UIView;
    int draws = 0;
    CGRect lastRect{};
    void drawRect(CGRect rect) override {
        ++draws;
        lastRect = rect;
        // The view's drawing context is current during drawRect, so nothing has to be begun or
        // ended here.
        CGContextRef c = UIGraphicsGetCurrentContext();
        const CGRect b = bounds();
        CGContextSetRGBFillColor(c, 1, 0, 0, 1);
        CGContextFillRect(c, CGRectMake(0, 0, b.size.width / 2, b.size.height));
        CGContextSetRGBFillColor(c, 0, 0, 1, 1);
        CGContextFillRect(c, CGRectMake(b.size.width / 2, 0, b.size.width / 2, b.size.height));
    }
};

// Allows two steps of 255 in each channel for rounding while colours are converted and blended.
void expectPixel(RGBA actual, RGBA expected) {
    EXPECT_NEAR(actual.r, expected.r, 2);
    EXPECT_NEAR(actual.g, expected.g, 2);
    EXPECT_NEAR(actual.b, expected.b, 2);
    EXPECT_NEAR(actual.a, expected.a, 2);
}

TEST(UIView, DrawsIntoItsLayersBackingStoreAtTheScreenScale) {
    for (CGFloat scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        // The scale belongs to a shared profile and is set before the views are made, so that
        // their backing stores are drawn at it.
        ASSERT_TRUE(UIDeviceProfile::shared().setScale(scale));
        auto root = viewWithFrame(0, 0, 8, 4);
        root->setBackgroundColor(UIColor::whiteColor().get());
        auto halves = make<HalvesView>(CGRectMake(2, 0, 4, 4));
        auto plain = viewWithFrame(0, 0, 2, 2);
        plain->setBackgroundColor(UIColor::greenColor().get());
        root->addSubview(halves.get());
        root->addSubview(plain.get());

        // 8 by 4 points are 8 by 4 pixels at scale 1 and 16 by 8 at scale 2.
        const auto pixels = static_cast<size_t>(8 * scale), rows = static_cast<size_t>(4 * scale);
        RGBABitmap bitmap(pixels, rows);
        // A bitmap context has its origin at the bottom left with y going up, while layers count
        // down from the top. Moving up by the full height and negating y turns it over: at scale
        // 2, layer y 0 lands at 8 and y 4 at 0.
        CGContextTranslateCTM(bitmap.context(), 0, static_cast<CGFloat>(rows));
        CGContextScaleCTM(bitmap.context(), scale, -scale);
        root->layer()->renderInContext(bitmap.context());
        // Takes points and finds the pixel that holds them: (2.5, 3.5) is pixel (2, 3) at scale 1
        // and (5, 7) at scale 2.
        const auto at = [&](CGFloat x, CGFloat y) { return bitmap.at(size_t(x * scale), size_t(y * scale)); };
        // Across the root, plain covers 0..2 in its upper half, halves covers 2..6 with its
        // colours meeting at 4, and the rest shows the root's white. The samples at 3.5 and 4.5
        // lie on either side of the seam.
        expectPixel(at(0.5, 0.5), {0, 255, 0, 255});
        expectPixel(at(2.5, 3.5), {255, 0, 0, 255});
        expectPixel(at(3.5, 3.5), {255, 0, 0, 255});
        expectPixel(at(4.5, 3.5), {0, 0, 255, 255});
        expectPixel(at(7.5, 3.5), {255, 255, 255, 255});
        EXPECT_EQ(halves->draws, 1);
        ASSERT_TRUE(halves->layer()->contents());
        // The store is measured in pixels, 8 wide at scale 2, while the rectangle passed to
        // drawRect stays in points, 4 by 4 at both scales.
        EXPECT_EQ(CGImageGetWidth(halves->layer()->contents()), size_t(4 * scale));
        EXPECT_EQ(plain->layer()->contents(), nullptr) << "a view that does not draw has no backing store";
        expectRect(halves->lastRect, CGRectMake(0, 0, 4, 4));

        root->layer()->renderInContext(bitmap.context());
        EXPECT_EQ(halves->draws, 1) << "drawn again only when marked";
        halves->setNeedsDisplay();
        root->layer()->renderInContext(bitmap.context());
        EXPECT_EQ(halves->draws, 2);
    }
    // The profile is shared, so the changed scale would otherwise carry over into later tests.
    UIDeviceProfile::shared().reset();
}

TEST(UIView, RedrawsOnABoundsChangeOnlyInTheRedrawContentMode) {
    auto view = make<HalvesView>(CGRectMake(0, 0, 4, 4));
    // The first display makes the drawing that the resize below is expected to reuse.
    view->layer()->displayIfNeeded();
    view->setFrame(CGRectMake(0, 0, 8, 4));
    view->layer()->displayIfNeeded();
    EXPECT_EQ(view->draws, 1) << "scale to fill stretches the old drawing";
    EXPECT_EQ(view->layer()->contentsGravity(), kCAGravityResize);

    view->setContentMode(UIViewContentModeRedraw);
    // Changes the width from 8 to 6, so the bounds really differ; together with the change of mode
    // it must cost exactly one more draw.
    view->setFrame(CGRectMake(0, 0, 6, 4));
    view->layer()->displayIfNeeded();
    EXPECT_EQ(view->draws, 2);

    // The other content modes choose how the layer places its existing contents, so each is
    // checked by the gravity it sets on the layer.
    const struct {
        UIViewContentMode mode;
        NSString* gravity;
    } gravities[] = {
        {UIViewContentModeScaleAspectFit, kCAGravityResizeAspect}, {UIViewContentModeCenter, kCAGravityCenter},
        {UIViewContentModeTopLeft, kCAGravityTopLeft},             {UIViewContentModeBottomRight, kCAGravityBottomRight},
    };
    for (const auto& g : gravities) {
        view->setContentMode(g.mode);
        EXPECT_TRUE(view->layer()->contentsGravity()->isEqualToString(g.gravity)) << g.mode;
    }
}

}  // namespace
