// The segmented control: fixed and fitted layouts, selection by press, index and tag, and the
// value-changed action after every press.
#include <gtest/gtest.h>

#include "app/Classes/Editors/EditorsTestSupport.h"
#include "app/Classes/Editors/VornSegmentedControl.h"

namespace {

using vorn_test::str;

// Builds controls inside the fixture's window, so that touches can be played against them, and
// records their value-changed actions.
class SegmentedControl : public vorn_test::EditorsFixture {
protected:
    Ref<VornSegmentedControl> control(size_t segments, bool fits) {
        // The control sits at y 100 while the expected segment frames start at y 0, which shows
        // that layout works in the control's bounds and not in its frame.
        Ref<VornSegmentedControl> control = make<VornSegmentedControl>(CGRectMake(0, 100, 300, 30));
        // Titles count from 0 and tags from 10 in tens, so an index mistaken for a tag finds no
        // segment.
        for (size_t i = 0; i < segments; ++i)
            control->addSegmentWithTitle_tag(NSString::stringWithFormat(NS("%d"), int(i)).get(),
                                             NSInteger(10 * (i + 1)));
        control->setSizesSegmentsToFit(fits);
        control->addTarget_action_forControlEvents(recorder.get(), "first:", UIControlEventValueChanged);
        window->addSubview(control.get());
        // Segments become subviews only during layout, so this must run before a test can press
        // one or check its frame.
        window->layoutIfNeeded();
        return control;
    }
    // One digit for each segment in order, 1 for selected: "010" means that only the middle one of
    // three is.
    static std::string selection(VornSegmentedControl* control) {
        std::string text;
        for (NSInteger i = 0; i < control->segmentCount(); ++i)
            text += control->segmentAtIndex(i)->isSelected() ? '1' : '0';
        return text;
    }
    void press(VornSegmentedControl* control, NSInteger index) {
        const std::string point = at(control->segmentAtIndex(index));
        // The control acts on the beginning of the touch; the end completes it so that the next
        // press starts afresh.
        run("touch 1 began " + point + "\ntouch 1 ended " + point);
    }
    Ref<vorn_test::ActionRecorder> recorder = make<vorn_test::ActionRecorder>();
};

// Compares exact frames, including the rounding. In the fitted case the last segment starts at 6 *
// 42 = 252 and is 300 - 252 = 48 wide; the lone fixed one starts at floor((300 - 57) / 2) = 121.
TEST_F(SegmentedControl, FittedSegmentsShareTheWidthAndFixedOnesAreCentred) {
    const struct {
        size_t count;
        bool fits;
        std::vector<std::string> frames;
        // Expected artwork positions: 0 for the left end, 1 for the middle, 2 for the right end.
        std::vector<NSInteger> positions;
    } cases[] = {
        // floor(300 / 7) + 1 = 43 points at steps of 42; the last ends at the right edge.
        {7, true, {"0,0 43x30", "42,0 43x30", "84,0 43x30", "126,0 43x30", "168,0 43x30", "210,0 43x30", "252,0 48x30"},
         {0, 1, 1, 1, 1, 1, 2}},
        // 57 points each, from floor((300 - 171) / 2) = 64 at steps of 56.
        {3, false, {"64,0 57x30", "120,0 57x30", "176,0 57x30"}, {0, 1, 2}},
        // A single segment is a left end.
        {1, false, {"121,0 57x30"}, {0}},
    };
    for (const auto& c : cases) {
        // The local variable hides the fixture's method of the same name, so the call needs
        // "this->".
        Ref<VornSegmentedControl> control = this->control(c.count, c.fits);
        for (size_t i = 0; i < c.count; ++i) {
            VornSegmentedControlButton* segment = control->segmentAtIndex(NSInteger(i));
            EXPECT_EQ(str(segment->frame()), c.frames[i]) << c.count << " segment " << i;
            EXPECT_EQ(segment->buttonPosition(), c.positions[i]) << c.count << " segment " << i;
            EXPECT_EQ(segment->superview(), control.get());
        }
        // Each case puts its control in the same place, so the old one leaves the window before
        // the next is built.
        control->removeFromSuperview();
    }
}

// Each entry in selections is the state after the press at the same place in presses. Pressing
// segment 1 twice keeps it when an empty selection is not allowed and clears it when it is; with
// multiple selection each press toggles just its own segment.
TEST_F(SegmentedControl, PressesSelectByTheModeAndAlwaysSendValueChanged) {
    const struct {
        bool multiple;
        bool empty;
        std::vector<NSInteger> presses;
        std::vector<std::string> selections;
    } cases[] = {
        {false, false, {1, 1, 2}, {"010", "010", "001"}},
        {false, true, {1, 1, 2}, {"010", "000", "001"}},
        {true, true, {0, 2, 0, 0}, {"100", "101", "001", "101"}},
    };
    for (const auto& c : cases) {
        Ref<VornSegmentedControl> control = this->control(3, false);
        control->setAllowsMultipleSelection(c.multiple);
        control->setAllowsEmptySelection(c.empty);
        // The recorder is shared by all the cases, so it is emptied before the presses are
        // counted.
        recorder->received.clear();
        for (size_t i = 0; i < c.presses.size(); ++i) {
            press(control.get(), c.presses[i]);
            EXPECT_EQ(selection(control.get()), c.selections[i]) << c.multiple << c.empty << " press " << i;
            EXPECT_EQ(recorder->received.size(), i + 1) << "one value-changed action for each press";
        }
        control->removeFromSuperview();
    }
}

TEST_F(SegmentedControl, SelectionByIndexAndByTag) {
    Ref<VornSegmentedControl> control = this->control(4, true);
    control->setSelectedSegmentIndex(2);
    EXPECT_EQ(selection(control.get()), "0010");
    EXPECT_EQ(control->selectedSegment(), control->segmentAtIndex(2));
    // Indexes just outside both ends, -1 and 4 for four segments, find no segment and so clear the
    // selection.
    control->setSelectedSegmentIndex(-1);
    EXPECT_EQ(selection(control.get()), "0000");
    EXPECT_EQ(control->selectedSegmentIndex(), -1);
    control->setSelectedSegmentIndex(4);
    EXPECT_EQ(control->selectedSegmentIndex(), -1);
    EXPECT_EQ(control->segmentAtIndex(4), nullptr);
    EXPECT_EQ(control->segmentAtIndex(-1), nullptr);

    // Tags 10, 20, 30, 40; the set names them out of order and with one that is not there.
    Ref<NSMutableIndexSet> tags = make<NSMutableIndexSet>();
    tags->addIndex(40);
    tags->addIndex(20);
    tags->addIndex(99);
    control->selectSegmentsWithTags(tags.get());
    EXPECT_EQ(selection(control.get()), "0101");
    Ref<NSIndexSet> selectedTags = control->tagsForSelectedSegments();
    // Tag 99 matched no segment, so it does not come back: the answer is built from the selected
    // segments and not from the set passed in.
    EXPECT_EQ(selectedTags->count(), 2u);
    EXPECT_TRUE(selectedTags->containsIndex(20) && selectedTags->containsIndex(40));
    Ref<NSIndexSet> indexes = control->indexesOfSelectedSegements();
    EXPECT_TRUE(indexes->count() == 2 && indexes->containsIndex(1) && indexes->containsIndex(3));

    // Turning multiple selection off keeps the first selected segment.
    control->setAllowsMultipleSelection(true);
    // The flag had to be on first, because this setter does nothing when the value is unchanged
    // and would have left "0101".
    control->setAllowsMulitpleSelection(false);
    EXPECT_EQ(selection(control.get()), "0100");

    // Selected segments draw in front of their neighbours.
    control->layoutIfNeeded();
    // Deselecting segment 3 asked for a new layout, which moved segment 1 to the end of the
    // subviews, the front.
    EXPECT_EQ(control->subviews()->lastObject(), control->segmentAtIndex(1));
}

// The press is played as usual, but the segment was disabled along with the control and sends no
// touch-down, so neither the selection nor the recorder changes.
TEST_F(SegmentedControl, ADisabledControlDisablesItsSegmentsAndSendsNothing) {
    Ref<VornSegmentedControl> control = this->control(3, false);
    control->setEnabled(false);
    for (NSInteger i = 0; i < 3; ++i)
        EXPECT_FALSE(control->segmentAtIndex(i)->isEnabled());
    press(control.get(), 1);
    EXPECT_EQ(selection(control.get()), "000");
    EXPECT_TRUE(recorder->received.empty());
}

TEST_F(SegmentedControl, RemovingSegmentsAndTheUnportedCountSetter) {
    Ref<VornSegmentedControl> control = this->control(3, false);
    control->removeAllSegments();
    EXPECT_EQ(control->segmentCount(), 0);
    // The segments must be gone from the view tree as well as from the control's list.
    EXPECT_EQ(control->subviews()->count(), 0u);
    // A death test runs its statement in a child process, so the stop does not end the test run;
    // the text is matched against the error output.
    EXPECT_DEATH(control->setSegmentCount(2), "KZFinishPorting at");
}

}  // namespace
