/*
 * Drives a real option wheel on a test stage and checks its selected value, scroll offset and
 * value-changed actions together. The wheel is filled item by item, then moved by setting a value,
 * by calling its scroll-delegate methods directly, or by sending a touch to an item. A value set
 * in code must stay silent, while a tap or a strip coming to rest must send one action. A second
 * fixture draws the wheel at two scales and compares it with stored images.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorOptionWheel.h"

#include <gtest/gtest.h>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSNumber.h"
#include "ui-library/iPad/Inspectors/TestSupport/InspectorFixture.h"

using namespace inspector_test;

// Counts value-changed actions.
class WheelTarget : public NSObject {
    VORN_DECLARE_CLASS(WheelTarget)
public:
    int changes = 0;
    void changed(NSObject*) { ++changes; }
};
// The wheel is given its action as the string "changed:", so the method is registered below under
// exactly that name.
VORN_DEFINE_CLASS(WheelTarget, NSObject)
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool wheelTargetRegistered =
    registerMethod<&WheelTarget::changed>(WheelTarget::classObject(), "changed:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// A wheel of 200 by 50 points: a strip of 198 by 48, items 42 points square at a pitch of 43,
// the content inset 78 on both sides. Item i is centred under the mark at offset 43 i - 78.
class OptionWheel : public InspectorStage {
protected:
    // The target is attached before the items are added, so an action sent while the wheel fills
    // up would be counted too. The members declared further down are already initialised when this
    // body runs.
    OptionWheel() {
        window->addSubview(wheel);
        wheel->addTarget_action_forControlEvents(target, "changed:", UIControlEventValueChanged);
        for (int i = 0; i < 5; ++i)
            wheel->addItemWithImageNamed_value(NS("YJINavigationArrow.png"), NSNumber::numberWithInt(i * 10));
        wheel->layoutIfNeeded();
        wheel->scrollView()->layoutIfNeeded();
    }
    // Gives -1 when nothing is selected, which cannot be mistaken for one of the values 0 to 40.
    // Meant for number values; tests with string values compare the selected item instead.
    int selected() const {
        Ref<NSObject> value = wheel->selectedValue();
        return value ? cast<NSNumber>(value)->intValue() : -1;
    }
    CGFloat offset() const { return wheel->scrollView()->contentOffset().x; }
    // A snap to an item may be animated, so tests call this before they read the offset.
    void settle() { run("advance 2\n"); }

    Ref<YJIInspectorOptionWheel> wheel = make<YJIInspectorOptionWheel>(CGRectMake(10, 100, 200, 50));
    Ref<WheelTarget> target = make<WheelTarget>();
};

}  // namespace

TEST_F(OptionWheel, TheFirstItemIsSelectedAndCentredWithoutAnAction) {
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(offset(), -78);
    EXPECT_EQ(target->changes, 0);
    // Item 1 starts one pitch in, at 43, and is centred in the 48-point strip: (48 - 42) / 2 = 3.
    EXPECT_EQ(NSStringFromCGRect(wheel->items()[1]->frame())->UTF8String(), std::string("{{43, 3}, {42, 42}}"));
    EXPECT_EQ(wheel->scrollView()->contentSize().width, 5 * 43);
    // The mark is 20 points wide in a wheel of 200, so it starts at (200 - 20) / 2 = 90.
    EXPECT_EQ(wheel->selectionIndicator()->frame().origin.x, 90);

    // Programmatic selection snaps without an action; an unknown value changes nothing.
    wheel->setSelectedValue_animated(NSNumber::numberWithInt(30), false);
    EXPECT_EQ(selected(), 30);
    EXPECT_EQ(offset(), 3 * 43 - 78);
    // 35 lies between two items' values, so this also shows that a value is not rounded to the
    // nearest one.
    wheel->setSelectedValue_animated(NSNumber::numberWithInt(35), false);
    EXPECT_EQ(selected(), 30);
    EXPECT_EQ(offset(), 3 * 43 - 78);
    EXPECT_EQ(target->changes, 0);

    // New items leave nothing selected until someone chooses.
    std::vector<Ref<YJIInspectorOptionWheelItem>> items = {make<YJIInspectorOptionWheelItem>(CGRectZero)};
    items[0]->setValue(NS("only"));
    wheel->setItems(items);
    EXPECT_FALSE(wheel->selectedValue());
    EXPECT_FALSE(wheel->items()[0]->allTargets()->count());
    wheel->setSelectedValue(NS("only"));
    EXPECT_EQ(wheel->selectedItem(), items[0].get());
}

TEST_F(OptionWheel, ARestingStripSnapsToTheNearestItemTheLeftOneOnATie) {
    // The nearest item follows from (offset + 78) / 43. An offset of -56 gives 22 / 43, just over
    // a half, so item 1 with value 10; 41 gives 119 / 43, about 2.8, so item 3 with value 30; 500
    // gives about 13.4, which is held to the last item, 4.
    const struct {
        CGFloat restingOffset;
        int selected;
    } cases[] = {
        {-78, 0},
        {-78 + 21.5, 0},  // halfway between items 0 and 1
        {-78 + 22, 10},
        {-78 + 3 * 43 - 10, 30},
        {-200, 0},        // pulled past the first item
        {500, 40},        // past the last one
    };
    for (const auto& c : cases) {
        wheel->scrollView()->setContentOffset(CGPointMake(c.restingOffset, 0));
        const int before = target->changes;
        wheel->scrollViewDidEndDecelerating(wheel->scrollView());
        settle();
        EXPECT_EQ(selected(), c.selected) << c.restingOffset;
        // Values are ten times the index, so 30 / 10 * 43 - 78 = 51 is the offset that centres
        // item 3.
        EXPECT_EQ(offset(), c.selected / 10 * 43 - 78) << c.restingOffset;
        // One action is expected for each rest, even when the strip returns to the item already
        // selected, as in the first two cases.
        EXPECT_EQ(target->changes, before + 1) << c.restingOffset;
    }

    // A drag that ends with momentum waits for the strip to stop.
    wheel->scrollView()->setContentOffset(CGPointMake(-78 + 43, 0));
    const int before = target->changes;
    wheel->scrollViewDidEndDragging_willDecelerate(wheel->scrollView(), true);
    EXPECT_EQ(target->changes, before);
    // Without momentum no deceleration callback follows, so the wheel has to select here. The loop
    // left 40 selected, so reading 10 proves the change.
    wheel->scrollViewDidEndDragging_willDecelerate(wheel->scrollView(), false);
    EXPECT_EQ(selected(), 10);
    EXPECT_EQ(target->changes, before + 1);
}

TEST_F(OptionWheel, ATapSelectsTheItemAndTheGlowMarksItWhenAsked) {
    // Has to come before the new item is added: the items made by the fixture were added without
    // the highlight and keep one image for both states.
    wheel->setShowHighlight(true);
    YJIInspectorOptionWheelItem* glowing = wheel->addItemWithImageNamed_value(NS("YJINavigationArrow.png"), NS("glow"));
    YJIInspectorOptionWheelItem* plain = wheel->items()[0];
    EXPECT_NE(glowing->imageForState(UIControlStateSelected), glowing->imageForState(UIControlStateNormal));
    EXPECT_EQ(plain->imageForState(UIControlStateSelected), plain->imageForState(UIControlStateNormal));
    glowing->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    EXPECT_EQ(wheel->selectedItem(), glowing);
    EXPECT_TRUE(glowing->isSelected());
    // Five items precede the glowing one, so its index is 5 and its offset 137.
    EXPECT_EQ(offset(), 5 * 43 - 78);
    EXPECT_EQ(target->changes, 1);
    wheel->setSelectedValue(NSNumber::numberWithInt(0));
    EXPECT_FALSE(glowing->isSelected());
}

TEST_F(OptionWheel, TheMarkTakesTheBackgroundsColourOrWhite) {
    EXPECT_TRUE(wheel->selectionIndicator()->color()->isEqual(UIColor::whiteColor()));
    Ref<YJIInspectorBackgroundView> background = make<YJIInspectorBackgroundView>(CGRectMake(0, 44, 320, 400));
    window->addSubview(background);
    wheel->setFrame(CGRectMake(10, 200, 200, 50));
    background->addSubview(wheel);
    // Makes the mark ask for its colour again now that the wheel sits inside a background view.
    YJIContainingInspectorBackgroundViewColorsChanged(background);
    Ref<UIColor> expected = background->colorForYPosition_inView(0, wheel->selectionIndicator());
    EXPECT_TRUE(wheel->selectionIndicator()->color()->isEqual(expected));
    // Guards the comparison above: if the background were white here, a mark that had never been
    // updated would pass as well.
    EXPECT_FALSE(expected->isEqual(UIColor::whiteColor()));
}

namespace {

class WheelGallery : public InspectorStage {
protected:
    explicit WheelGallery(CGFloat scale) : InspectorStage(scale) {
        Ref<YJIInspectorBackgroundView> background = make<YJIInspectorBackgroundView>(CGRectMake(0, 44, 320, 120));
        window->addSubview(background);
        Ref<YJIInspectorOptionWheel> wheel = make<YJIInspectorOptionWheel>(CGRectMake(10, 20, 300, 60));
        wheel->setShowHighlight(true);
        for (int i = 0; i < 6; ++i)
            wheel->addItemWithImageNamed_value(NS("YJINavigationArrow.png"), NSNumber::numberWithInt(i));
        background->addSubview(wheel);
        wheel->layoutIfNeeded();
        // Selected without animation, so the picture does not catch the strip in motion.
        wheel->setSelectedValue_animated(NSNumber::numberWithInt(2), false);
    }
};

// TEST_F builds its fixture without arguments, so each scale needs a class of its own.
class WheelGalleryAtScale1 : public WheelGallery {
protected:
    WheelGalleryAtScale1() : WheelGallery(1) {}
};
class WheelGalleryAtScale2 : public WheelGallery {
protected:
    WheelGalleryAtScale2() : WheelGallery(2) {}
};

}  // namespace

TEST_F(WheelGalleryAtScale1, DrawsAsTheGolden) {
    expectGoldenIn("inspector-option-wheel", "/ui-library/goldens/");
}

TEST_F(WheelGalleryAtScale2, DrawsAsTheGolden) {
    expectGoldenIn("inspector-option-wheel@2x", "/ui-library/goldens/");
}
