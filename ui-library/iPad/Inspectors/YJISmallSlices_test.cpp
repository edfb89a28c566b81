/*
 * Tests the small inspector slices: action and editable text wells, option lists, instruction
 * text, padding and detail rows. Two counting subclasses record the actions sent to them, and a
 * detail slice with three fixed rows stands in for a real one. The tests that need an inspector
 * run on the SliceStage fixture, where slices are offered first and objects inspected afterwards.
 * Rows are then read and selected by calling the slice's table methods directly, without touches.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"
#include "ui-library/iPad/Inspectors/TestSupport/InspectorFixture.h"
#include "ui-library/iPad/Inspectors/TestSupport/SliceStage.h"
#include "ui-library/iPad/Inspectors/YJIDetailInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIEditableTextWellInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIEmptyPaddingInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIInspectorTableFunctions.h"
#include "ui-library/iPad/Inspectors/YJIInstructionTextInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIOptionListInspectorSlice.h"

using namespace inspector_test;

// An action slice that counts what it is sent.
class CountingActionSlice : public YJIActionInspectorSlice {
    VORN_DECLARE_CLASS(CountingActionSlice)
public:
    int actions = 0;
    // Registered below under the name "act:", which is how the slice is given its action; without
    // the registration the name would not lead to this method.
    void act(NSObject*) { ++actions; }
};
VORN_DEFINE_CLASS(CountingActionSlice, YJIActionInspectorSlice)
class CountingEditableSlice : public YJIEditableTextWellInspectorSlice {
    VORN_DECLARE_CLASS(CountingEditableSlice)
public:
    int actions = 0;
    void act(NSObject*) { ++actions; }
};
VORN_DEFINE_CLASS(CountingEditableSlice, YJIEditableTextWellInspectorSlice)
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool countingSlicesRegistered =
    registerMethod<&CountingActionSlice::act>(CountingActionSlice::classObject(), "act:") &&
    registerMethod<&CountingEditableSlice::act>(CountingEditableSlice::classObject(), "act:");
VORN_LOAD_TIME_REGISTRATION_END

TEST(YJIActionInspectorSlice, TheWellActsAsAButtonOrAsAnEditableValue) {
    Ref<CountingActionSlice> button = make<CountingActionSlice>();
    button->initWithTitle_action(NS("Clear"), "act:");
    YJIInspectorTextWell* well = button->textWell();
    EXPECT_EQ(button->view(), well);
    EXPECT_EQ(well->style(), YJIInspectorTextWellStyleCombined);
    EXPECT_EQ(well->backgroundType(), YJIInspectorWellBackgroundTypeButton);
    EXPECT_EQ(well->cornerType(), YJIInspectorWellCornerTypeLargeRadius);
    EXPECT_EQ(stringOf(well->text()), "Clear");
    EXPECT_EQ(stringOf(well->accessibilityLabel()), "Clear");
    EXPECT_FALSE(well->isEditable());
    // Only the touch may count for a button: two events are sent, and the count must end at 1.
    well->sendActionsForControlEvents(UIControlEventTouchUpInside);
    well->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(button->actions, 1);

    Ref<CountingEditableSlice> field = make<CountingEditableSlice>();
    field->initWithTitle_action(NS("Name"), "act:");
    well = field->textWell();
    EXPECT_EQ(well->style(), YJIInspectorTextWellStyleLabelAndValue);
    EXPECT_EQ(well->backgroundType(), YJIInspectorWellBackgroundTypeNormal);
    EXPECT_EQ(stringOf(well->label()), "Name");
    // The title went to the label, so the value stays empty until something fills it.
    EXPECT_FALSE(well->text());
    EXPECT_TRUE(well->isEditable());
    // The reverse of the button: a touch leaves the count at 0, and only a changed value raises it
    // to 1.
    well->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(field->actions, 0);
    well->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(field->actions, 1);

    // Unloading lets the well go; the next request makes another (the old one held here, so
    // that the new one cannot take its address).
    Ref<YJIInspectorTextWell> unloaded(well);
    // Both calls are needed to stand for an unload: the slice drops its well, and the cleared view
    // makes the next request load again.
    field->viewDidUnload();
    field->setView(nullptr);
    EXPECT_NE(field->textWell(), unloaded.get());
}

namespace {

// A null alignment leaves the key out altogether, so the dictionary has no value rather than an
// NSNull.
Ref<NSMutableDictionary> objectWith(NSObject* alignment) {
    Ref<NSMutableDictionary> object = make<NSMutableDictionary>();
    if (alignment)
        object->setObject_forKey(alignment, NS("alignment"));
    return object;
}

bool chosen(UITableViewCell* cell) {
    // Compares the image by identity, so this relies on the selection image being one shared
    // object.
    return cell->imageView()->image() == YJITableViewItemSelectionImage(UIControlStateSelected).get();
}

}  // namespace

TEST_F(SliceStage, AnOptionListShowsTheLastObjectsChoiceAndSetsEveryObject) {
    // Seven values: two whole options and one left over, which is reported and left out.
    Ref<YJIOptionListInspectorSlice> slice =
        YJIOptionListInspectorSlice::optionListSliceWithObjectClass_keyPath_titlesSubtitlesAndObjectValues(
            NSMutableDictionary::classObject(), NS("alignment"),
            {NS("Left"), NS("Ragged right"), NSNumber::numberWithInt(0), NS("Natural"), NS("As the script runs"),
             NSNull::null(), NS("Right")});
    // The slice has to be on offer before the objects are inspected, since inspecting is what
    // picks the slices to show.
    offer({slice});
    Ref<NSMutableDictionary> first = objectWith(NSNumber::numberWithInt(0));
    Ref<NSMutableDictionary> last = objectWith(nullptr);
    // The string is not of the option list's object class, so the last object that counts is the
    // dictionary without an alignment.
    inspect({first, last, NS("not a dictionary")});
    UITableView* table = slice->tableView();
    // Seven values at three to an option make two rows; the lone "Right" gets none.
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    // Asks the slice for a fresh cell each time, so a check sees the current choice without the
    // table having to reload.
    auto cellAt = [&](NSInteger row) {
        return slice->tableView_cellForRowAtIndexPath(table, indexPathForRow_inSection(row, 0));
    };
    EXPECT_EQ(stringOf(cellAt(1)->textLabel()->text()), "Natural");
    EXPECT_EQ(stringOf(cellAt(1)->detailTextLabel()->text()), "As the script runs");
    // The last object has no value, which the null option stands for.
    EXPECT_FALSE(chosen(cellAt(0)));
    EXPECT_TRUE(chosen(cellAt(1)));

    // Choosing "Left" must write 0 to both dictionaries: the first held 0 already, while the last
    // gains the key.
    slice->tableView_didSelectRowAtIndexPath(table, indexPathForRow_inSection(0, 0));
    EXPECT_TRUE(first->objectForKey(NS("alignment"))->isEqual(NSNumber::numberWithInt(0)));
    EXPECT_TRUE(last->objectForKey(NS("alignment"))->isEqual(NSNumber::numberWithInt(0)));
    // One choice makes one pair of notices, although two objects were set.
    EXPECT_EQ(notices.notices, (std::vector<std::string>{"will", "did"}));
    EXPECT_TRUE(chosen(cellAt(0)));
}

TEST_F(SliceStage, InstructionTextIsInsetAndPaddingTakesOnlySpareHeight) {
    Ref<YJIInstructionTextInspectorSlice> text = YJIInstructionTextInspectorSlice::sliceWithInstructionText(NS("Tap"));
    // The height is 0 until the view exists, which is why the view is requested before the
    // measurements that follow.
    EXPECT_EQ(text->minimumHeightForWidth(300), 0);
    text->view();
    EXPECT_EQ(text->paddingToInspectorSides(), 15);
    const CGFloat oneLine = text->minimumHeightForWidth(300);
    EXPECT_GT(oneLine, 0);
    text->setInstructionText(NS("Tap a task to see its details here, then tap a field to change it; "
                                "the changes are kept as soon as you make them."));
    // At the same width of 300 the longer text wraps to more lines, so the height must grow.
    EXPECT_GT(text->minimumHeightForWidth(300), oneLine);
    EXPECT_EQ(stringOf(cast<UILabel>(text->view())->text()).substr(0, 3), "Tap");

    Ref<YJIEmptyPaddingInspectorSlice> padding = make<YJIEmptyPaddingInspectorSlice>();
    // The padding asks for no height of its own; the flexible mask checked next is what lets it
    // take up spare room.
    EXPECT_EQ(padding->minimumHeightForWidth(300), 0);
    EXPECT_TRUE(padding->view()->autoresizingMask() & UIViewAutoresizingFlexibleHeight);
    EXPECT_TRUE(padding->isAppropriateForInspectedObject(nullptr));
}

namespace {

// Rows for "Due", "Repeat" (without a value yet) and "Locked" (disabled); each pushes a pane.
class TestDetailSlice : public YJIDetailInspectorSlice {
public:
    NSUInteger itemCount() override { return 3; }
    void updateItem_atIndex(YJIDetailInspectorSliceItem* item, NSUInteger index) override {
        // Has one title for each index below itemCount; raising the count without adding a title
        // would read past the end.
        static NSString* const titles[] = {NS("Due"), NS("Repeat"), NS("Locked")};
        item->setTitle(titles[index]);
        // Only row 0 ever gets a value, and that is null until the test fills it, so at first it
        // shows the placeholder as well.
        if (index == 0)
            item->setValue(value);
        item->setEnabled(index != 2);
    }
    Ref<NSString> placeholderValueForItemAtIndex(NSUInteger) override { return NS("None"); }
    Ref<YJIInspectorPane> makeDetailsPaneForItemAtIndex(NSUInteger) override { return make<YJIInspectorPane>(); }
    bool isAppropriateForInspectedObject(NSObject*) override { return true; }
    Ref<NSString> value;
};

}  // namespace

TEST_F(SliceStage, DetailRowsShowPlaceholdersDimmedAndPushTheirPanes) {
    // The base kind: one row titled with the slice's title.
    Ref<YJIDetailInspectorSlice> plain = make<YJIDetailInspectorSlice>();
    plain->setTitle(NS("Details"));
    plain->view();
    // The base class needs no overrides to give a row, and the slice's own title becomes the row's
    // text.
    EXPECT_EQ(plain->tableView()->numberOfRowsInSection(0), 1);
    Ref<UITableViewCell> only = plain->tableView_cellForRowAtIndexPath(plain->tableView(), indexPathForRow_inSection(0, 0));
    EXPECT_EQ(stringOf(only->textLabel()->text()), "Details");

    Ref<TestDetailSlice> slice = make<TestDetailSlice>();
    offer({slice});
    inspect({NS("task")});
    UITableView* table = slice->tableView();
    auto cellAt = [&](NSInteger row) {
        return slice->tableView_cellForRowAtIndexPath(table, indexPathForRow_inSection(row, 0));
    };
    Ref<UIColor> dimmed = YJIInspector::disabledLabelTextColor();
    // Without its value the row shows the placeholder dimmed; once filled, in the detail colour.
    EXPECT_EQ(stringOf(cellAt(0)->detailTextLabel()->text()), "None");
    EXPECT_TRUE(cellAt(0)->detailTextLabel()->textColor()->isEqual(dimmed));
    // No reload is needed for this to show: cellAt makes the slice fill the item again from the
    // new value.
    slice->value = NS("Tomorrow");
    EXPECT_EQ(stringOf(cellAt(0)->detailTextLabel()->text()), "Tomorrow");
    EXPECT_FALSE(cellAt(0)->detailTextLabel()->textColor()->isEqual(dimmed));

    // Gives the table its rows before any selection is tried on them.
    table->reloadData();
    table->layoutIfNeeded();
    // A null answer refuses the selection, here because row 2, "Locked", is disabled.
    EXPECT_FALSE(slice->tableView_willSelectRowAtIndexPath(table, indexPathForRow_inSection(2, 0)));
    Ref<NSIndexPath> second = indexPathForRow_inSection(1, 0);
    // Will-select comes before did-select, as a table view would call them; an enabled row lets
    // the selection go ahead.
    ASSERT_TRUE(slice->tableView_willSelectRowAtIndexPath(table, second));
    slice->tableView_didSelectRowAtIndexPath(table, second);
    auto* pushed = cast<YJIInspectorPane>(inspector->navigationController()->topViewController());
    // If nothing had been pushed, the top controller would still be the fixture's own pane.
    ASSERT_NE(pushed, pane.get());
    EXPECT_EQ(pushed->parentSlice(), slice.get());
    // The pane was made without a title, so "Repeat" can only have come from the chosen row's
    // item.
    EXPECT_EQ(stringOf(pushed->title()), "Repeat");
}
