/*
 * Checks where a well puts its contents and end views, when it looks pressed, and how its drawn
 * decorations are sized and cached. The first three tests build a plain 200 by 40 well and read
 * its geometry, subviews and colours back. The cache test calls the drawing functions directly,
 * without a well. The golden tests compare a gallery of wells, built by one fixture at scale 1 and
 * at scale 2, with stored pictures.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorWell.h"

#include <gtest/gtest.h>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIImageView.h"
#include "ui-library/iPad/Inspectors/TestSupport/InspectorFixture.h"

using namespace inspector_test;

// Counts the actions it is sent.
class TestWellTarget : public NSObject {
    VORN_DECLARE_CLASS(TestWellTarget)
public:
    int taps = 0;
    void tapped(NSObject*) { ++taps; }
};
// The wells are given their action as the string "tapped:", so the method is registered under
// exactly that name, at load time and before a test body runs.
VORN_DEFINE_CLASS(TestWellTarget, NSObject)
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool testWellTargetRegistered =
    registerMethod<&TestWellTarget::tapped>(TestWellTarget::classObject(), "tapped:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

Ref<UIView> square(CGFloat side) {
    return make<UIView>(CGRectMake(0, 0, side, side));
}

}  // namespace

// An end view gets a square as wide as the interior is high, here 37. With a left view only, the
// contents start at 1 + 37 = 38 and are 198 - 37 - 10 = 151 wide; with both views, 198 - 74 = 124
// is left.
TEST(YJIInspectorWell, TheContentsLeaveASquareForEachEndViewElseTenPoints) {
    const struct {
        const char* what;
        bool left, right;
        CGRect contents;
    } cases[] = {
        // The interior of 200 by 40 is (1, 1, 198, 37).
        {"neither", false, false, CGRectMake(11, 1, 178, 37)},
        {"left", true, false, CGRectMake(38, 1, 151, 37)},
        {"right", false, true, CGRectMake(11, 1, 151, 37)},
        {"both", true, true, CGRectMake(38, 1, 124, 37)},
    };
    for (const auto& c : cases) {
        Ref<YJIInspectorWell> well = make<YJIInspectorWell>(CGRectMake(0, 0, 200, 40));
        Ref<UIView> left = square(17), right = square(17);
        if (c.left)
            well->setLeftView(left);
        if (c.right)
            well->setRightView(right);
        EXPECT_TRUE(CGRectEqualToRect(well->contentsRect(), c.contents))
            << c.what << ": " << NSStringFromCGRect(well->contentsRect())->UTF8String();
        // The frames are read only after a layout. A 17 point view in a 37 point square has (37 -
        // 17) / 2 = 10 on each side, which gives 1 + 10 = 11 at the left and 199 - 37 + 10 = 172
        // at the right.
        well->layoutIfNeeded();
        // End views sit centred in their squares, on whole points.
        if (c.left)
            EXPECT_EQ(frameOf(left), "{{11, 11}, {17, 17}}") << c.what;
        if (c.right)
            EXPECT_EQ(frameOf(right), "{{172, 11}, {17, 17}}") << c.what;
    }
}

TEST(YJIInspectorWell, EndViewsAreReplacedOnlyByAnotherView) {
    Ref<YJIInspectorWell> well = make<YJIInspectorWell>(CGRectMake(0, 0, 200, 40));
    Ref<UIView> first = square(10), second = square(10);
    well->setLeftView(first);
    well->setLeftView(first);
    EXPECT_EQ(well->subviews()->count(), 1u);
    well->setLeftView(second);
    EXPECT_FALSE(first->superview());
    EXPECT_EQ(second->superview(), well.get());
    well->setLeftView(nullptr);
    EXPECT_EQ(well->subviews()->count(), 0u);

    Ref<TestWellTarget> target = make<TestWellTarget>();
    well->setNavigationTarget_action(target, "tapped:");
    // Setting a navigation target also puts the arrow in as the right view. The image is compared
    // by pointer, so it has to be one shared object.
    auto* arrow = dynamic_cast<UIImageView*>(well->rightView());
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->image(), YJIInspectorWell::navigationArrowImage().get());
    well->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(target->taps, 1);
}

// The listener waits for the value-changed event, not for a touch, so having a target is what
// counts. A well without one can be highlighted too, but shouldDrawHighlighted stays false and the
// text keeps its ordinary colour.
TEST(YJIInspectorWell, OnlyAWellSomeoneListensToLooksPressed) {
    const struct {
        const char* what;
        bool listened;
        NSInteger background;
        Ref<UIColor> pressedColour;
    } cases[] = {
        {"nobody listens", false, YJIInspectorWellBackgroundTypeNormal, YJIInspectorWell::classTextColor()},
        {"a normal well", true, YJIInspectorWellBackgroundTypeNormal, YJIInspectorWell::highlightedTextColor()},
        {"a button well", true, YJIInspectorWellBackgroundTypeButton, YJIInspectorWell::highlightedButtonTextColor()},
    };
    for (const auto& c : cases) {
        Ref<YJIInspectorWell> well = make<YJIInspectorWell>(CGRectMake(0, 0, 200, 40));
        Ref<TestWellTarget> target = make<TestWellTarget>();
        well->setBackgroundType(c.background);
        if (c.listened)
            well->addTarget_action_forControlEvents(target, "tapped:", UIControlEventValueChanged);
        EXPECT_TRUE(well->textColor()->isEqual(YJIInspectorWell::classTextColor())) << c.what;
        well->setHighlighted(true);
        EXPECT_EQ(well->shouldDrawHighlighted(), c.listened) << c.what;
        EXPECT_TRUE(well->textColor()->isEqual(c.pressedColour)) << c.what;
    }
}

TEST(YJIInspectorWell, DecorationsAreCachedByAllFourInputs) {
    NSCache* cache = YJIInspectorWellBorderShadowCache();
    // Images left over from earlier tests would upset the count of 6 below. That count stands for
    // seven requests, of which the second repeats the first.
    cache->removeAllObjects();
    auto image = [&](NSInteger corner, bool dark, bool inner, CGFloat height) {
        return YJIWellCachedImage(cache, YJIWellDrawBorderAndInnerShadow, corner, dark, inner, height);
    };
    Ref<UIImage> plain = image(1, false, true, 40);
    EXPECT_EQ(image(1, false, true, 40).get(), plain.get());
    EXPECT_NE(image(1, true, true, 40).get(), plain.get());
    EXPECT_NE(image(1, false, false, 40).get(), plain.get());
    EXPECT_NE(image(1, false, true, 41).get(), plain.get());
    EXPECT_NE(image(2, false, true, 40).get(), plain.get());
    // The height exactly: a well a hair taller is drawn from its own image.
    EXPECT_NE(image(1, false, true, 40.000001).get(), plain.get());
    EXPECT_EQ(cache->count(), 6u);

    // The width is two caps and one point to stretch: 2 * 11 + 1 = 23. Corner 7 is sized like
    // corner 2. A height of 10 is less than 2 * 11 + 2 = 24, so that image is made 24 high.
    const struct {
        NSInteger corner;
        CGFloat height;
        CGSize size;
        CGFloat cap;
    } cases[] = {
        {0, 40, {7, 40}, 3},
        {1, 40, {9, 40}, 4},
        {2, 40, {23, 40}, 11},
        {7, 40, {23, 40}, 11},
        // Lower than its caps: drawn from an image 2c + 2 high.
        {2, 10, {23, 24}, 11},
    };
    for (const auto& c : cases) {
        Ref<UIImage> made = image(c.corner, false, true, c.height);
        EXPECT_TRUE(CGSizeEqualToSize(made->size(), c.size)) << c.corner << " " << c.height;
        // Only an image taller than its well is squeezed between top and bottom caps.
        const bool squeezed = made->size().height > c.height;
        EXPECT_EQ(made->capInsets().top, squeezed ? c.cap : 0);
        // The bottom cap is a point larger than the top one: 11 + 12 = 23 of the 24 points are
        // fixed, and one is left between them.
        EXPECT_EQ(made->capInsets().bottom, squeezed ? c.cap + 1 : 0);
        EXPECT_EQ(made->capInsets().left, c.cap);
        EXPECT_EQ(made->capInsets().right, c.cap);
    }
    EXPECT_EQ(std::string(YJIInspectorWellOuterShadowCache()->name()->UTF8String()), "YJIInspectorWell outer-shadow");
    EXPECT_EQ(std::string(cache->name()->UTF8String()), "YJIInspectorWell border-inner-shadow");
    // The interior loses one point at the left, top and right and two at the bottom: 40 - 1 - 2 =
    // 37.
    EXPECT_TRUE(CGRectEqualToRect(YJIWellInteriorRect(CGRectMake(10, 20, 100, 40)), CGRectMake(11, 21, 98, 37)));
}

namespace {

// Wells of every corner and background type, pressed and not, on the inspector's gradient.
class WellGallery : public InspectorStage {
protected:
    // Each corner type has a row of four wells, 75 apart: x runs 10, 85, 160, 235, and the last
    // well ends at 305 of 320. The rows start at 10, 70 and 130, which leaves y at 190 for the low
    // well.
    explicit WellGallery(CGFloat scale) : InspectorStage(scale) {
        Ref<UIView> backdrop = make<UIView>(CGRectMake(0, 44, 320, 300));
        backdrop->setBackgroundColor(UIColor::colorWithRed_green_blue_alpha(220 / 255.0, 223 / 255.0, 228 / 255.0, 1));
        window->addSubview(backdrop);
        CGFloat y = 10;
        for (NSInteger corner : {0, 1, 2}) {
            CGFloat x = 10;
            for (NSInteger background : {0, 1}) {
                for (bool pressed : {false, true}) {
                    Ref<YJIInspectorWell> well = make<YJIInspectorWell>(CGRectMake(x, y, 70, 40));
                    well->setCornerType(corner);
                    well->setBackgroundType(background);
                    // Without a target a highlighted well would look like an ordinary one, and the
                    // pressed wells in the picture would show nothing new.
                    well->addTarget_action_forControlEvents(target, "tapped:", UIControlEventTouchUpInside);
                    well->setHighlighted(pressed);
                    if (corner == 2 && !pressed)
                        well->setNavigationArrowRightView();
                    backdrop->addSubview(well);
                    x += 75;
                }
            }
            y += 60;
        }
        // A low well drawn from images taller than itself.
        Ref<YJIInspectorWell> low = make<YJIInspectorWell>(CGRectMake(10, y, 300, 12));
        low->setCornerType(2);
        backdrop->addSubview(low);
    }
    Ref<TestWellTarget> target = make<TestWellTarget>();
};

// TEST_F builds its fixture without arguments, so each scale needs a class of its own.
class WellGalleryAtScale1 : public WellGallery {
protected:
    WellGalleryAtScale1() : WellGallery(1) {}
};
class WellGalleryAtScale2 : public WellGallery {
protected:
    WellGalleryAtScale2() : WellGallery(2) {}
};

}  // namespace

TEST_F(WellGalleryAtScale1, DrawsAsTheGolden) {
    expectGoldenIn("inspector-wells", "/ui-library/goldens/");
}

TEST_F(WellGalleryAtScale2, DrawsAsTheGolden) {
    expectGoldenIn("inspector-wells@2x", "/ui-library/goldens/");
}
