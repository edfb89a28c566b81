/*
 * Checks the view extensions on small trees built by hand: the order and result of the downward
 * walk, the upward search, the border insets and the rendered snapshots. The first three need
 * nothing but views, while the snapshot test runs in an application fixture, as its image depends
 * on the screen's scale. TestMeasuringView registers its own answer at load time, to show that a
 * subclass can have itself measured.
 */
#include "ui-toolkit/Extensions/UIView+YJIExtensions.h"

#include <gtest/gtest.h>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"

// A view that measures its subviews although it is not a plain view, as a container may ask.
class TestMeasuringView : public UIView {
    VORN_DECLARE_CLASS(TestMeasuringView)
public:
    // The registration below ties this to the message name, so the method's own name does not
    // matter.
    bool recurse() { return true; }
};
VORN_DEFINE_CLASS(TestMeasuringView, UIView)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool measuringRegistered = registerMethod<&TestMeasuringView::recurse>(
    TestMeasuringView::classObject(), "recurseWhenComputingBorderEdgeInsets");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Some callers drop the returned reference; the superview then keeps the view alive.
Ref<UIView> viewAt(CGRect frame, UIView* superview = nullptr) {
    Ref<UIView> view = make<UIView>(frame);
    if (superview)
        superview->addSubview(view.get());
    return view;
}

// Turns insets into text in the order top, left, bottom, right, so that one string comparison
// covers all four and a failure shows them.
std::string spell(UIEdgeInsets i) {
    char text[64];
    std::snprintf(text, sizeof text, "%g %g %g %g", i.top, i.left, i.bottom, i.right);
    return text;
}

TEST(UIViewYJIExtensions, ViewTreeWalkAnswersStopOrGoOn) {
    // root ─ a ─ a1
    //      └ b ─ b1
    Ref<UIView> root = viewAt(CGRectMake(0, 0, 100, 100));
    Ref<UIView> a = viewAt(CGRectMake(0, 0, 10, 10), root.get()), a1 = viewAt(CGRectMake(0, 0, 1, 1), a.get());
    Ref<UIView> b = viewAt(CGRectMake(0, 0, 10, 10), root.get()), b1 = viewAt(CGRectMake(0, 0, 1, 1), b.get());
    // Lets the walk be recorded as a readable string. A view missing from the map would make at()
    // throw.
    const std::map<UIView*, std::string> names = {
        {root.get(), "root"}, {a.get(), "a"}, {a1.get(), "a1"}, {b.get(), "b"}, {b1.get(), "b1"}};

    const struct {
        std::map<std::string, NSInteger> answers;  // 2 for a view not named
        const char* visited;
        NSInteger result;
    } cases[] = {
        {{}, "root a a1 b b1", 2},
        {{{"root", 1}}, "root", 2},
        {{{"a", 1}}, "root a b b1", 2},
        {{{"a1", 0}}, "root a a1", 0},
        {{{"b", 7}}, "root a a1 b", 0},
    };
    // When a1 answers 0, b is not reached although it belongs to root: the stop passes up through
    // a. The 7 stands for an answer outside the enum and stops the walk as well, but only after b
    // itself was visited.
    for (const auto& c : cases) {
        std::string visited;
        const NSInteger result = applyToViewTree(root.get(), [&](UIView* view) {
            const std::string& name = names.at(view);
            visited += (visited.empty() ? "" : " ") + name;
            auto answer = c.answers.find(name);
            return answer == c.answers.end() ? NSInteger(2) : answer->second;
        });
        EXPECT_EQ(visited, c.visited);
        EXPECT_EQ(result, c.result) << c.visited;
    }
    EXPECT_EQ(applyToViewTree(root.get(), nullptr), 0);
}

TEST(UIViewYJIExtensions, ContainingViewWalksUpFromTheViewItself) {
    Ref<UIView> root = viewAt(CGRectMake(0, 0, 100, 100));
    Ref<UIButton> button = make<UIButton>(CGRectMake(0, 0, 50, 50));
    root->addSubview(button.get());
    Ref<UIView> inner = viewAt(CGRectMake(0, 0, 5, 5), button.get());

    EXPECT_EQ(containingViewOfClass(inner.get(), UIButton::classObject()), button.get());
    EXPECT_EQ(containingViewOfClass(button.get(), UIButton::classObject()), button.get());
    // A button is also a control, so a search for the base class finds it.
    EXPECT_EQ(containingViewOfClass(inner.get(), UIControl::classObject()), button.get());
    // No view up to the top matches, so the walk runs out and answers null.
    EXPECT_EQ(containingViewOfClass(root.get(), UIButton::classObject()), nullptr);
    EXPECT_EQ(containingViewMatching(inner.get(), nullptr), inner.get());
    // The test accepts only root, so the search has to pass over the button.
    EXPECT_EQ(containingViewMatching(inner.get(), [&](UIView* v) { return v == root.get(); }), root.get());
}

TEST(UIViewYJIExtensions, BorderInsetsMeasureTheVisibleContentOfPlainViews) {
    Ref<UIView> root = viewAt(CGRectMake(0, 0, 100, 80));
    // Only hidden or transparent subviews: nothing to measure.
    Ref<UIView> hidden = viewAt(CGRectMake(0, 0, 100, 80), root.get());
    hidden->setHidden(true);
    Ref<UIView> clear = viewAt(CGRectMake(0, 0, 100, 80), root.get());
    clear->setAlpha(0);
    // Each of the two fills root, so this result alone would also come from counting them; the
    // next measurement, made with both still in place, tells the cases apart.
    EXPECT_EQ(spell(borderEdgeInsets(root.get())), "0 0 0 0");

    // A plain subview inset by its own content: a plain view within it at 5,5.
    Ref<UIView> panel = viewAt(CGRectMake(10, 20, 60, 40), root.get());
    // The panel is 60 by 40, so this content gives it insets of 5, 5, 25 and 35.
    viewAt(CGRectMake(5, 5, 20, 10), panel.get());
    // It has no subviews, so its full bounds count. In root, 100 by 80, the union leaves 25 above,
    // 15 to the left, 80 - 40 = 40 below and 100 - 90 = 10 to the right.
    Ref<UIView> other = viewAt(CGRectMake(50, 30, 40, 10), root.get());
    // panel's content is 15,25 20x10; other is 50,30 40x10: united 15,25 to 90,40.
    EXPECT_EQ(spell(borderEdgeInsets(root.get())), "25 15 40 10");

    // Any other class answers zero insets, whatever it holds, unless it asks to be measured.
    Ref<UIButton> button = make<UIButton>(CGRectMake(0, 0, 50, 50));
    // Were the button measured, this subview would give 10 10 35 35, as the same layout does for
    // the measuring view below.
    viewAt(CGRectMake(10, 10, 5, 5), button.get());
    EXPECT_EQ(spell(borderEdgeInsets(button.get())), "0 0 0 0");
    Ref<TestMeasuringView> measuring = make<TestMeasuringView>();
    measuring->setFrame(CGRectMake(0, 0, 50, 50));
    viewAt(CGRectMake(10, 10, 5, 5), measuring.get());
    EXPECT_EQ(spell(borderEdgeInsets(measuring.get())), "10 10 35 35");
}

class UIViewSnapshot : public vorn_test::ApplicationFixture {
protected:
    // The 2 is the scale expected of the image in the test.
    UIViewSnapshot() : ApplicationFixture(2) {}
};

TEST_F(UIViewSnapshot, RendersTheLaidOutViewAtTheScreenScale) {
    Ref<UIView> view = viewAt(CGRectMake(0, 0, 20, 10));
    view->setBackgroundColor(UIColor::redColor().get());
    Ref<UIView> half = viewAt(CGRectMake(10, 0, 10, 10), view.get());
    half->setBackgroundColor(UIColor::blueColor().get());

    // The height of 5.5 is what makes rounding up visible: cutting it off would give 10 pixels
    // instead of 12.
    Ref<UIImage> image = snapshotImageWithScale(view.get(), 0.55);
    ASSERT_TRUE(image);
    // 11 × 5.5 points, rounded up to 11 × 6, at scale 2.
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(CGImageGetWidth(image->CGImage()), 22u);
    EXPECT_EQ(CGImageGetHeight(image->CGImage()), 12u);
    // The colours meet at the middle of the 22 pixels, so column 2 is in the red half and column
    // 19 in the blue.
    EXPECT_EQ(rgb(image->CGImage(), 2, 6), 0xFF0000u);
    EXPECT_EQ(rgb(image->CGImage(), 19, 6), 0x0000FFu);

    Ref<UIImage> whole = snapshotImage(view.get());
    ASSERT_TRUE(whole);
    // At factor 1 the 20 points become 40 pixels.
    EXPECT_EQ(CGImageGetWidth(whole->CGImage()), 40u);
    // Empty bounds have nothing to scale, so there is no image.
    EXPECT_FALSE(snapshotImage(viewAt(CGRectZero).get()));
}

}  // namespace
