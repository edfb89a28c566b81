/*
 * Checks the segmented control's layout, selection rules, lookups and backgrounds, mostly through
 * tables of cases. Helpers build a control whose segments carry the numbers from 0 up, press a
 * segment by sending its touch action, and write the selection as a string with one mark per
 * segment. Presses thus take the same path as a user's touch, from the button through
 * _segmentPressed to the counted value-changed action. The gallery fixtures at the end draw light
 * and dark rows and compare them with stored images at two scales.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorSegmentedControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSNumber.h"
#include "ui-library/iPad/Inspectors/TestSupport/InspectorFixture.h"

using namespace inspector_test;

// Counts value-changed actions.
class SegmentTarget : public NSObject {
    VORN_DECLARE_CLASS(SegmentTarget)
public:
    int changes = 0;
    void changed(NSObject*) { ++changes; }
};
// The action is looked up by the name "changed:", so the registration below must use the same
// string as addTarget_action_forControlEvents.
VORN_DEFINE_CLASS(SegmentTarget, NSObject)
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool segmentTargetRegistered =
    registerMethod<&SegmentTarget::changed>(SegmentTarget::classObject(), "changed:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Segment i shows i as its title and carries the number i, so a segment can be found by index or
// by value.
Ref<YJIInspectorSegmentedControl> controlWith(int count, CGFloat width = 320) {
    Ref<YJIInspectorSegmentedControl> control =
        make<YJIInspectorSegmentedControl>(CGRectMake(0, 0, width, YJIInspectorSegmentedControl::buttonHeight()));
    for (int i = 0; i < count; ++i)
        control->addSegmentWithText_representedObject(NSString::stringWithFormat(NS("%d"), i), NSNumber::numberWithInt(i));
    return control;
}

// One mark per segment, x for selected: ".x.x" means that segments 1 and 3 of four are selected.
std::string selection(YJIInspectorSegmentedControl* control) {
    std::string marks;
    for (NSInteger i = 0; i < control->segmentCount(); ++i)
        marks += control->segmentAtIndex(i)->isSelected() ? 'x' : '.';
    return marks;
}

// The index must be within the row, because segmentAtIndex gives null outside it.
void press(YJIInspectorSegmentedControl* control, NSInteger index) {
    control->segmentAtIndex(index)->sendActionsForControlEvents(UIControlEventTouchUpInside);
}

}  // namespace

TEST(YJIInspectorSegmentedControl, SegmentsShareTheWidthOrStand57PointsWideInTheMiddle) {
    // Fitted, 320 / 3 is about 106.7, so the edges fall at 0, 106, 213 and 320. Unfitted, four
    // segments take 228 points and start at 46. Seven take 399, so the row starts at -40 and ends
    // at 359.
    const struct {
        int count;
        CGFloat width;
        bool fit;
        std::vector<std::pair<CGFloat, CGFloat>> frames;  // left edge and width
    } cases[] = {
        {3, 320, true, {{0, 106}, {106, 107}, {213, 107}}},
        {4, 320, false, {{46, 57}, {103, 57}, {160, 57}, {217, 57}}},
        {1, 320, true, {{0, 320}}},
        // Wider than the control: it overflows equally on both sides.
        {7, 320, false, {{-40, 57}, {17, 57}, {74, 57}, {131, 57}, {188, 57}, {245, 57}, {302, 57}}},
    };
    for (const auto& c : cases) {
        Ref<YJIInspectorSegmentedControl> control = controlWith(c.count, c.width);
        control->setSizesSegmentsToFit(c.fit);
        // Frames, positions and the superview are set only during layout, so it has to run before
        // any of them is read.
        control->layoutIfNeeded();
        for (NSInteger i = 0; i < c.count; ++i) {
            YJIInspectorSegmentedControlButton* segment = control->segmentAtIndex(i);
            const CGRect frame = segment->frame();
            EXPECT_EQ(frame.origin.x, c.frames[size_t(i)].first) << c.count << " segment " << i;
            EXPECT_EQ(frame.size.width, c.frames[size_t(i)].second) << c.count << " segment " << i;
            EXPECT_EQ(frame.size.height, 46);
            EXPECT_EQ(segment->superview(), control.get());
            // A lone segment has index 0 and is expected to be a left end, not a right one.
            const int position = i == 0 ? 0 : i == c.count - 1 ? 2 : 1;
            EXPECT_EQ(segment->buttonPosition(), position) << c.count << " segment " << i;
        }
    }
}

TEST(YJIInspectorSegmentedControl, PressesFollowTheSelectionRules) {
    // The strings have four marks to match the four segments built below.
    const struct {
        const char* what;
        bool multiple, empty;
        const char* before;
        NSInteger pressed;
        const char* after;
    } cases[] = {
        {"single: another segment", false, false, "x...", 2, "..x."},
        {"single: the selected one stays", false, false, "x...", 0, "x..."},
        {"empty allowed: the selected one goes", false, true, ".x..", 1, "...."},
        {"empty allowed: another segment", false, true, ".x..", 3, "...x"},
        {"multiple: on", true, false, "x...", 2, "x.x."},
        {"multiple: off", true, true, "x.x.", 0, "..x."},
    };
    for (const auto& c : cases) {
        Ref<YJIInspectorSegmentedControl> control = controlWith(4);
        Ref<SegmentTarget> target = make<SegmentTarget>();
        control->addTarget_action_forControlEvents(target, "changed:", UIControlEventValueChanged);
        control->setAllowsMultipleSelection(c.multiple);
        control->setAllowsEmptySelection(c.empty);
        // Sets the flags directly, past the selection rules and without an action, so a case can
        // start from any pattern and the count stays at 0 until the press.
        for (NSInteger i = 0; i < 4; ++i)
            control->segmentAtIndex(i)->setSelected(c.before[i] == 'x');
        press(control, c.pressed);
        EXPECT_EQ(selection(control), c.after) << c.what;
        // One action per press, including the case where the selected segment is pressed again and
        // nothing changes.
        EXPECT_EQ(target->changes, 1) << c.what;
    }
}

TEST(YJIInspectorSegmentedControl, SelectionByIndexSegmentOrRepresentedObject) {
    Ref<YJIInspectorSegmentedControl> control = controlWith(4);
    control->setAllowsMultipleSelection(true);
    control->setSelectedSegmentIndex(2);
    EXPECT_EQ(selection(control), "..x.");
    EXPECT_EQ(control->selectedSegment(), control->segmentAtIndex(2));
    // 4 is the first index past the end. Segment 2 is selected again in each round, so that there
    // is a selection to be cleared.
    for (NSInteger none : {-1, 4, 9}) {
        control->setSelectedSegmentIndex(2);
        control->setSelectedSegmentIndex(none);
        EXPECT_EQ(selection(control), "....") << none;
        EXPECT_EQ(control->selectedSegmentIndex(), -1);
        EXPECT_FALSE(control->selectedSegment());
    }
    EXPECT_FALSE(control->segmentAtIndex(-1));
    EXPECT_FALSE(control->segmentAtIndex(4));

    // Turning multiple selection off keeps the first selected segment only.
    press(control, 1);
    // The loop left nothing selected, so these two presses alone make up the pattern.
    press(control, 3);
    EXPECT_EQ(selection(control), ".x.x");
    control->setAllowsMultipleSelection(false);
    EXPECT_EQ(selection(control), ".x..");

    // Equal values match; no value matches a segment without one, and the null object too.
    EXPECT_EQ(control->segmentWithRepresentedObject(NSNumber::numberWithInt(3)), control->segmentAtIndex(3));
    EXPECT_FALSE(control->segmentWithRepresentedObject(NSNumber::numberWithInt(7)));
    // At this point each segment carries a number, so null finds nothing; the same call succeeds
    // once segments without a value are added.
    EXPECT_FALSE(control->segmentWithRepresentedObject(nullptr));
    YJIInspectorSegmentedControlButton* bare = control->addSegmentWithText(NS("bare"));
    control->addSegmentWithText(NS("bare too"));
    // Two segments now lack a value, and the earlier one is returned.
    EXPECT_EQ(control->segmentWithRepresentedObject(nullptr), bare);
    EXPECT_EQ(control->segmentWithRepresentedObject(NSNull::null()), bare);

    control->removeAllSegments();
    EXPECT_EQ(control->segmentCount(), 0);
    EXPECT_FALSE(control->firstSegment());
}

TEST(YJIInspectorSegmentedControl, SegmentsTakeTheirBackgroundsByStylePositionAndWidth) {
    // Comes before the first button is made, because the button's constructor already loads its
    // background images by name.
    vorn_test::YJIUseSourceTreeResources();
    Ref<YJIInspectorSegmentedControlButton> segment = make<YJIInspectorSegmentedControlButton>();
    // 7 lies beyond the right end, 2, and is therefore stored as the middle.
    segment->setButtonPosition(7);
    EXPECT_EQ(segment->buttonPosition(), YJIInspectorSegmentedControlButtonPositionCenter);
    // Left and right are the cap widths expected on the background image. The end images keep 12
    // points on the rounded side and 7 on the other.
    const struct {
        int position;
        bool dark;
        CGFloat left, right;
    } cases[] = {
        {0, false, 12, 7},
        // The middle images are 13 points wide: even caps.
        {1, false, 6, 6},
        {2, false, 7, 12},
        {0, true, 12, 7},
        {2, true, 7, 12},
    };
    for (const auto& c : cases) {
        segment->setButtonPosition(c.position);
        segment->setDark(c.dark);
        for (NSUInteger state : {UIControlStateNormal, UIControlStateSelected}) {
            Ref<UIImage> image = segment->backgroundImageForState(state);
            // Stops the test here if an image is not found, since the checks below read its caps.
            ASSERT_TRUE(image) << c.position << " " << c.dark << " " << state;
            EXPECT_EQ(image->capInsets().left, c.left) << c.position << " " << c.dark;
            EXPECT_EQ(image->capInsets().right, c.right) << c.position << " " << c.dark;
            EXPECT_EQ(image->capInsets().top, 0);
        }
    }

    // The control hands its style and its enabled state to every segment, but keeps its own.
    Ref<YJIInspectorSegmentedControl> control = controlWith(2);
    control->setDark(true);
    control->setEnabled(false);
    // The control's setEnabled reaches only its segments, so its own state is still the initial
    // one.
    EXPECT_TRUE(control->isEnabled());
    for (NSInteger i = 0; i < 2; ++i) {
        EXPECT_TRUE(control->segmentAtIndex(i)->isDark());
        EXPECT_FALSE(control->segmentAtIndex(i)->isEnabled());
    }
    // Added after setDark, so the segment can only have the style from the flag the control
    // remembered.
    EXPECT_TRUE(control->addSegmentWithText(NS("late"))->isDark());
}

namespace {

// Fitted and unfitted rows, text and embossed images, light and dark, with selections.
class SegmentGallery : public InspectorStage {
protected:
    explicit SegmentGallery(CGFloat scale) : InspectorStage(scale) {
        Ref<UIView> backdrop = make<UIView>(CGRectMake(0, 44, 320, 280));
        backdrop->setBackgroundColor(UIColor::colorWithRed_green_blue_alpha(220 / 255.0, 223 / 255.0, 228 / 255.0, 1));
        window->addSubview(backdrop);
        // Each style takes 130 points: a fitted row at y and an image row at y + 60. The rows
        // start at 10, 70, 140 and 200, and the last ends at 246, inside the 280-point backdrop.
        CGFloat y = 10;
        for (bool dark : {false, true}) {
            Ref<YJIInspectorSegmentedControl> fitted = controlWith(3, 300);
            fitted->setFrame(CGRectMake(10, y, 300, 46));
            fitted->setSizesSegmentsToFit(true);
            fitted->setDark(dark);
            fitted->setSelectedSegmentIndex(1);
            backdrop->addSubview(fitted);
            Ref<YJIInspectorSegmentedControl> images = make<YJIInspectorSegmentedControl>(CGRectMake(10, y + 60, 300, 46));
            // Set before the images are added, because each image is embossed for the style in
            // force at that moment.
            images->setDark(dark);
            // Switched on before two segments are selected; switching it off afterwards would keep
            // only the first.
            images->setAllowsMultipleSelection(true);
            for (int i = 0; i < 4; ++i)
                images->addSegmentWithImageNamed(NS("YJINavigationArrow.png"));
            images->segmentAtIndex(0)->setSelected(true);
            images->segmentAtIndex(2)->setSelected(true);
            backdrop->addSubview(images);
            y += 130;
        }
    }
};

// The test framework creates fixtures without arguments, so the scale is fixed by a subclass.
class SegmentGalleryAtScale1 : public SegmentGallery {
protected:
    SegmentGalleryAtScale1() : SegmentGallery(1) {}
};
class SegmentGalleryAtScale2 : public SegmentGallery {
protected:
    SegmentGalleryAtScale2() : SegmentGallery(2) {}
};

}  // namespace

TEST_F(SegmentGalleryAtScale1, DrawsAsTheGolden) {
    expectGoldenIn("inspector-segments", "/ui-library/goldens/");
}

// The same scene as above at scale 2, compared with its own stored image.
TEST_F(SegmentGalleryAtScale2, DrawsAsTheGolden) {
    expectGoldenIn("inspector-segments@2x", "/ui-library/goldens/");
}
