/*
 * Checks how slices are stacked in an inspector pane and how the pane swaps, drops and scrolls
 * them. The layout function is tried first on bare containers, with frames compared as strings. A
 * pane on a stage window is then driven through fades, updates, memory warnings and keyboard
 * notices, with host.advance moving time on so that both the middle and the end of an animation
 * can be seen. Last come segment widths and a pane whose title control picks the slice set.
 */
#include "ui-library/iPad/Inspectors/YJIStackedSlicesInspectorPane.h"

#include <gtest/gtest.h>

#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UITextField.h"
#include "ui-library/iPad/Inspectors/TestSupport/InspectorFixture.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"

using namespace inspector_test;

namespace {

struct SliceSpec {
    CGFloat height;
    bool flexible;
};

// Slices of the given heights stacked in a container of 320 by the height given.
struct Stack {
    Ref<UIView> container;
    std::vector<Ref<SizedSlice>> slices;
    CGFloat total;

    // Each view joins the container before the layout runs, because a slice whose view is
    // elsewhere is left out of the stacking.
    Stack(CGFloat containerHeight, const std::vector<SliceSpec>& specs)
        : container(make<UIView>(CGRectMake(0, 0, YJIInspectorContentWidth, containerHeight))) {
        std::vector<id> list;
        for (const SliceSpec& spec : specs) {
            slices.push_back(make<SizedSlice>(spec.height, spec.flexible));
            container->addSubview(slices.back()->view());
            list.emplace_back(slices.back().get());
        }
        total = YJILayoutStackedSlices(container, make<NSArray>(std::move(list)), nullptr);
    }
    std::vector<std::string> frames() const {
        std::vector<std::string> result;
        for (const Ref<SizedSlice>& slice : slices)
            result.push_back(frameOf(slice->view()));
        return result;
    }
};

}  // namespace

// The frames follow from 10 points above the first slice and below the last, 14 between slices and
// 9 at each side. Two fixed slices need 10 + 50 + 14 + 60 + 10 = 144. A flexible slice between two
// of 50 gets 300 - 148 = 152. Two flexible ones in 301 have 267 to share, 133 each, so the total
// is 300 and one point stays unused.
TEST(YJILayoutStackedSlices, StacksFixedSlicesAndSharesTheSpareHeightAmongFlexibleOnes) {
    const struct {
        const char* what;
        CGFloat containerHeight;
        std::vector<SliceSpec> slices;
        std::vector<std::string> frames;
        // The height the stack needs, which may exceed the container: 10 + 200 + 14 + 46 + 14 +
        // 200 + 10 = 494 in one of 300.
        CGFloat total;
    } cases[] = {
        {"two fixed", 300, {{50, false}, {60, false}}, {"{{9, 10}, {302, 50}}", "{{9, 74}, {302, 60}}"}, 144},
        {"a flexible one between fixed ones",
         300,
         {{50, false}, {46, true}, {50, false}},
         {"{{9, 10}, {302, 50}}", "{{9, 74}, {302, 152}}", "{{9, 240}, {302, 50}}"},
         300},
        {"fixed ones overflow: the flexible one keeps its minimum",
         300,
         {{200, false}, {10, true}, {200, false}},
         {"{{9, 10}, {302, 200}}", "{{9, 224}, {302, 46}}", "{{9, 284}, {302, 200}}"},
         494},
        {"a slice of no height takes no gap",
         300,
         {{50, false}, {0, false}, {60, false}},
         {"{{9, 10}, {302, 50}}", "{{9, 60}, {302, 0}}", "{{9, 74}, {302, 60}}"},
         144},
        {"two flexible ones share the spare height rounded down",
         301,
         {{50, true}, {50, true}},
         {"{{9, 10}, {302, 133}}", "{{9, 157}, {302, 133}}"},
         300},
    };
    for (const auto& c : cases) {
        Stack stack(c.containerHeight, c.slices);
        EXPECT_EQ(stack.frames(), c.frames) << c.what;
        EXPECT_EQ(stack.total, c.total) << c.what;
    }
}

// The first slice of the list sets the top padding even when its view is not in the container: its
// top inset of 4 cuts the 10 to 6. The slice inside starts there, and the total is 6 + 60 + 10 =
// 76.
TEST(YJILayoutStackedSlices, SlicesOutsideTheContainerTakeNoPartButTheEndsStillPad) {
    Ref<UIView> container = make<UIView>(CGRectMake(0, 0, 320, 300));
    Ref<SizedSlice> outsideFirst = make<SizedSlice>(50, false, UIEdgeInsetsMake(4, 0, 0, 0));
    Ref<SizedSlice> inside = make<SizedSlice>(60);
    outsideFirst->view();
    container->addSubview(inside->view());
    const CGFloat total = YJILayoutStackedSlices(container, arrayOf({outsideFirst.get(), inside.get()}), nullptr);
    EXPECT_EQ(frameOf(inside->view()), "{{9, 6}, {302, 60}}");
    EXPECT_EQ(frameOf(outsideFirst->view()), "{{0, 0}, {302, 50}}");
    EXPECT_EQ(total, 76);
    // An empty list gives 0, without the padding at the two ends.
    EXPECT_EQ(YJILayoutStackedSlices(container, arrayOf({}), nullptr), 0);
}

namespace {

// A stacked pane on screen, 320 by 300, over slices that accept every object.
class PaneOnScreen : public InspectorStage {
protected:
    PaneOnScreen() {
        pane->view()->setFrame(CGRectMake(100, 100, 320, 300));
        window->addSubview(pane->view());
        pane->setInspectedObjects(arrayOf({NS("object")}));
    }
    ~PaneOnScreen() override { pane->view()->removeFromSuperview(); }

    // Reads the pane's list, not the view tree: during a fade a slice can be gone from here and
    // still pass inContent. A pane without a list gives an empty vector.
    std::vector<SizedSlice*> shown() const {
        std::vector<SizedSlice*> result;
        if (NSArray* slices = pane->slices()) {
            for (const id& slice : *slices)
                result.push_back(static_cast<SizedSlice*>(slice.get()));
        }
        return result;
    }
    // Asks isViewLoaded first, because view() would make the view of a slice that has none yet.
    bool inContent(SizedSlice* slice) { return slice->isViewLoaded() && slice->view()->superview() == pane->view(); }

    Ref<YJIStackedSlicesInspectorPane> pane = make<YJIStackedSlicesInspectorPane>();
    // The heights differ so that a y position tells which slice lies above: 94 is 10 + 70 + 14,
    // below third, and 84 is 10 + 60 + 14, below second.
    Ref<SizedSlice> first = make<SizedSlice>(50);
    Ref<SizedSlice> second = make<SizedSlice>(60);
    Ref<SizedSlice> third = make<SizedSlice>(70);
};

}  // namespace

TEST_F(PaneOnScreen, AFirstFillShowsAtOnceAndLaterChangesFadeWithTheLastOneWinning) {
    pane->setSlices(arrayOf({first.get()}));
    EXPECT_EQ(first->view()->alpha(), 1);
    EXPECT_EQ(first->parentViewController(), pane.get());
    // The next change must start from a pane at rest, or it would be held back itself.
    host.advance(0.5);
    ASSERT_FALSE(pane->isAnimating());

    pane->setSlices(arrayOf({second.get()}));
    EXPECT_TRUE(pane->isAnimating());
    // The slice going stays until the fade ends; the new one is in place at once.
    EXPECT_TRUE(inContent(first));
    EXPECT_EQ(frameOf(second->view()), "{{9, 10}, {302, 60}}");
    // Changes meanwhile wait for the fade: the last one wins.
    pane->setSlices(arrayOf({first.get()}));
    pane->setSlices(arrayOf({third.get(), second.get()}));
    EXPECT_EQ(shown(), std::vector<SizedSlice*>{second.get()});

    // One second covers the rest of the fade and also the change that waited for it, hence the
    // full alpha and no animation at the end.
    host.advance(1);
    EXPECT_EQ(shown(), (std::vector<SizedSlice*>{third.get(), second.get()}));
    EXPECT_FALSE(inContent(first));
    EXPECT_FALSE(first->parentViewController());
    EXPECT_EQ(third->view()->alpha(), 1);
    EXPECT_EQ(frameOf(second->view()), "{{9, 94}, {302, 60}}");
    EXPECT_FALSE(pane->isAnimating());
}

TEST_F(PaneOnScreen, WithoutAnimationsAChangeIsDoneBeforeItReturns) {
    pane->setSlices(arrayOf({first.get()}));
    host.advance(1);
    // No time is advanced after this block, so the list, views and parents checked below were
    // already settled when it returned.
    YJIWithoutAnimating([&] { pane->setSlices(arrayOf({second.get(), third.get()})); });
    EXPECT_FALSE(pane->isAnimating());
    EXPECT_FALSE(inContent(first));
    EXPECT_FALSE(first->parentViewController());
    EXPECT_EQ(second->view()->alpha(), 1);
    EXPECT_EQ(frameOf(third->view()), "{{9, 84}, {302, 70}}");
}

TEST_F(PaneOnScreen, ShowsTheAvailableSlicesThatAcceptTheObjectsAndTellsThemInOrder) {
    second->accepts = [](NSObject*) { return false; };
    YJIWithoutAnimating([&] {
        pane->setAvailableSlices(arrayOf({first.get(), second.get(), third.get()}));
        pane->updateInterfaceFromInspectedObjects(YJIInspectorUpdateReasonObjectsEdited);
    });
    EXPECT_EQ(shown(), (std::vector<SizedSlice*>{first.get(), third.get()}));
    // Exactly one entry: a shown slice is told once, with the reason given to the pane.
    EXPECT_EQ(first->updates, std::vector<YJIInspectorUpdateReason>{YJIInspectorUpdateReasonObjectsEdited});
    EXPECT_TRUE(second->updates.empty());
    // The content scrolls only when the slices do not fit.
    pane->view()->layoutIfNeeded();
    auto* content = pane->contentView();
    EXPECT_EQ(content->contentSize().height, 10 + 50 + 14 + 70 + 10);
    EXPECT_FALSE(content->isScrollEnabled());
    // The slice is resized by hand, reports it, and the pane is laid out again: 10 + 500 + 14 + 70
    // + 10 = 604 no longer fits in 300, where 154 did.
    first->view()->setFrame(CGRectMake(0, 0, 302, 500));
    first->sizeChanged();
    pane->view()->layoutIfNeeded();
    EXPECT_TRUE(content->isScrollEnabled());
}

TEST_F(PaneOnScreen, AMemoryWarningOffScreenGivesTheSlicesBack) {
    YJIWithoutAnimating([&] { pane->setAvailableSlices(arrayOf({first.get(), second.get()})); pane->updateSlices(); });
    ASSERT_EQ(shown().size(), 2u);
    // On screen nothing is given back.
    pane->viewWillAppear(false);
    pane->didReceiveMemoryWarning();
    EXPECT_EQ(shown().size(), 2u);
    // The view stays in the window throughout, so it is these calls, not the view tree, that tell
    // the pane it is off screen.
    pane->viewWillDisappear(false);
    pane->viewDidDisappear(false);

    pane->didReceiveMemoryWarning();
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(inContent(first));
    EXPECT_FALSE(first->parentViewController());
    // The pane has had two warnings by now, yet each slice counts one.
    EXPECT_EQ(first->memoryWarnings, 1);
    EXPECT_EQ(second->memoryWarnings, 1);
    // The next update brings them back.
    YJIWithoutAnimating([&] { pane->updateSlices(); });
    EXPECT_EQ(shown().size(), 2u);
}

TEST_F(PaneOnScreen, TheEditedFieldIsScrolledTwentyPointsClearOnceTheKeyboardShows) {
    Ref<SizedSlice> tall = make<SizedSlice>(600);
    YJIWithoutAnimating([&] { pane->setSlices(arrayOf({first.get(), tall.get()})); });
    pane->view()->layoutIfNeeded();
    Ref<UITextField> field = make<UITextField>(CGRectMake(10, 500, 200, 30));
    tall->view()->addSubview(field);
    UIScrollView* content = pane->contentView();
    // The offset that leaves 20 points between the field and the bottom of the 300 high pane. The
    // field ends at 74 + 500 + 30 = 604 in the content, so the offset is 604 + 20 - 300 = 324,
    // within the 384 that 684 of content allows.
    const CGFloat clear = CGRectGetMaxY(content->convertRect_fromView(field->bounds(), field)) + 20 - 300;

    // Editing brings the keyboard up, and once it shows the field is scrolled clear.
    ASSERT_TRUE(field->becomeFirstResponder());
    host.advance(1);
    EXPECT_EQ(content->contentOffset().y, clear);

    // Editing that begins while the keyboard comes up waits for it to show.
    content->setContentOffset(CGPointZero);
    // The notices are posted by hand to fix their order. The offset has to stay 0 although a
    // second passes after editing begins, which shows that the scroll waits for the did-show
    // notice and not for a delay.
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->postNotificationName_object(UIKeyboardWillShowNotification, nullptr);
    center->postNotificationName_object(UITextFieldTextDidBeginEditingNotification, field);
    host.advance(1);
    EXPECT_EQ(content->contentOffset().y, 0);
    center->postNotificationName_object(UIKeyboardDidShowNotification, nullptr);
    host.advance(1);
    EXPECT_EQ(content->contentOffset().y, clear);
    field->resignFirstResponder();
}

// The widths and one point for each divider add up to 320: 160 + 159 + 1 for two segments, 80 + 3
// * 79 + 3 for four. Where the division leaves a point over, the first segment takes it.
TEST(YJIInspectorSegmentWidths, SegmentsShareTheWidthLessTheirDividersWithoutOverflowing) {
    const struct {
        NSUInteger count;
        std::vector<CGFloat> widths;
    } cases[] = {
        {1, {320}},
        {2, {160, 159}},
        {3, {106, 106, 106}},
        {4, {80, 79, 79, 79}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(YJIInspectorSegmentWidths(c.count), c.widths) << c.count;
}

namespace {

class TwoSegmentPane : public YJIMultiSegmentStackedSlicesInspectorPane {
public:
    Ref<SizedSlice> font = make<SizedSlice>(50);
    Ref<SizedSlice> colour = make<SizedSlice>(60);
    Ref<NSArray> makeAvailableSegments() override {
        colour->setToolbarItems(arrayOf({UIBarButtonItem::itemWithTitle_style_target_action(
                                                NS("Swatches"), UIBarButtonItemStyleBordered, nullptr, "")
                                             .get()}));
        // The segments are temporaries passed as raw pointers, so they outlive this statement only
        // through the references the array holds.
        return arrayOf({make<YJIInspectorSegment>(NS("Font"), arrayOf({font.get()})).get(),
                        make<YJIInspectorSegment>(NS("Colour"), arrayOf({colour.get()})).get()});
    }
};

}  // namespace

TEST(YJIMultiSegmentStackedSlicesInspectorPane, TheControlSwitchesSliceSetsBackTitlesAndToolbarItems) {
    Ref<TwoSegmentPane> pane = make<TwoSegmentPane>();
    UISegmentedControl* control = pane->titleSegmentedControl();
    ASSERT_EQ(control->numberOfSegments(), 2u);
    EXPECT_EQ(pane->navigationItem()->titleView(), control);
    EXPECT_EQ(control->selectedSegmentIndex(), 0);
    EXPECT_EQ(std::string(pane->selectedSegment()->title()->UTF8String()), "Font");
    EXPECT_TRUE(pane->availableSlices()->isEqual(arrayOf({pane->font.get()})));
    EXPECT_EQ(std::string(pane->navigationItem()->backBarButtonItem()->title()->UTF8String()), "Font");
    // A segment whose first slice has no items gets a flexible space.
    ASSERT_EQ(pane->toolbarItems()->count(), 1u);
    EXPECT_EQ(static_cast<UIBarButtonItem*>(pane->toolbarItems()->objectAtIndex(0))->systemItem(),
              UIBarButtonSystemItemFlexibleSpace);

    // Setting the index from code sends no event, so the value change that a tap would cause is
    // sent by hand.
    control->setSelectedSegmentIndex(1);
    control->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(std::string(pane->selectedSegment()->title()->UTF8String()), "Colour");
    EXPECT_TRUE(pane->availableSlices()->isEqual(arrayOf({pane->colour.get()})));
    EXPECT_EQ(std::string(pane->navigationItem()->backBarButtonItem()->title()->UTF8String()), "Colour");
    EXPECT_TRUE(pane->toolbarItems()->isEqual(pane->colour->toolbarItems()));
}
