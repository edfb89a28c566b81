// The option picker: its sections and help row, what choosing a row sends and in which order,
// the one-group conveniences, and sizing for a popover.
#include <gtest/gtest.h>

#include "app/Classes/Editors/EditorsTestSupport.h"
#include "app/Classes/Editors/OptionPickerController.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UINavigationItem.h"

namespace {

// Turns C string literals into an array of strings in the same order, for the item factories.
Ref<NSArray> titles(std::initializer_list<const char*> names) {
    Ref<NSMutableArray> array = NSMutableArray::array();
    for (const char* name : names)
        array->addObject(NSString::stringWithUTF8String(name).get());
    return array;
}

// The tests build a picker, show it when they need real cells or a loaded table, and choose rows
// by calling the table's delegate method directly instead of simulating touches.
class OptionPicker : public vorn_test::EditorsFixture {
protected:
    Ref<OptionPickerController> picker(UITableViewStyle style, std::initializer_list<const char*> names) {
        Ref<OptionPickerController> picker = make<OptionPickerController>(style);
        // Works because a new picker has exactly one group to take the items.
        picker->setItems(OptionPickerItem::optionPickerItemsWithTitles(titles(names).get()).get());
        return picker;
    }
    // Shows the picker's table in the window, laid out.
    void show(OptionPickerController* picker, CGSize size = CGSizeMake(320, 400)) {
        // The frame comes before appearing, because viewWillAppear compares the table's height
        // with its rows and sizes the help header from its bounds.
        picker->tableView()->setFrame(CGRectMake(0, 0, size.width, size.height));
        picker->viewWillAppear(false);
        window->addSubview(picker->tableView());
        // Layout creates the visible cells, which cellForRowAtIndexPath and the sizing tests
        // depend on.
        window->layoutIfNeeded();
    }
    // Takes the section first, while the index path maker takes the row first.
    static void choose(OptionPickerController* picker, NSInteger section, NSInteger row) {
        picker->tableView_didSelectRowAtIndexPath(picker->tableView(), indexPathForRow_inSection(row, section).get());
    }
};

TEST_F(OptionPicker, ANewPickerHasOneEmptyGroupAndMarksNothing) {
    Ref<OptionPickerController> picker = make<OptionPickerController>();
    EXPECT_EQ(picker->numberOfOptionGroups(), 1);
    // An empty array, not null: null would mean that there is no single group.
    EXPECT_EQ(picker->items()->count(), 0u);
    EXPECT_EQ(picker->selectedItemIndex(), NSNotFound);
    EXPECT_EQ(picker->selectedItem(), nullptr);
    EXPECT_TRUE(picker->showsSelectedItem());
    EXPECT_TRUE(picker->helpButtonTitle()->isEqual(NS("Learn More")));
}

// Each case after the second spoils one condition of the working one: no text, empty text, no
// title, empty title. The first has both strings but the plain style.
TEST_F(OptionPicker, TheHelpSectionShowsOnlyInTheGroupedStyleWithTextAndTitle) {
    const struct {
        UITableViewStyle style;
        NSString* helpText;
        NSString* buttonTitle;
        bool shows;
    } cases[] = {
        {UITableViewStylePlain, NS("Help"), NS("Learn More"), false},
        {UITableViewStyleGrouped, NS("Help"), NS("Learn More"), true},
        {UITableViewStyleGrouped, nullptr, NS("Learn More"), false},
        {UITableViewStyleGrouped, NS(""), NS("Learn More"), false},
        {UITableViewStyleGrouped, NS("Help"), nullptr, false},
        {UITableViewStyleGrouped, NS("Help"), NS(""), false},
    };
    for (const auto& c : cases) {
        Ref<OptionPickerController> picker = this->picker(c.style, {"One"});
        picker->setHelpText(c.helpText);
        // Set in each case, null included, because a new picker already has a default title.
        picker->setHelpButtonTitle(c.buttonTitle);
        EXPECT_EQ(picker->showsHelpSection(), c.shows) << c.style << " " << (c.helpText ? c.helpText->UTF8String() : "-");
        // One section for the only group, and a second for help when it shows.
        EXPECT_EQ(picker->numberOfSectionsInTableView(picker->tableView()), c.shows ? 2 : 1);
    }
}

TEST_F(OptionPicker, AGroupedPickerWithHelpShowsTheOptionThenTheCentredHelpRow) {
    Ref<OptionPickerController> picker = this->picker(UITableViewStyleGrouped, {"Only"});
    picker->setHelpText(NS("Choose how the list is shown. Each style keeps its own sort."));
    show(picker.get());
    UITableView* table = picker->tableView();
    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(1), 1);
    // Asked of the picker itself, so the row is checked whether or not it is on screen.
    Ref<UITableViewCell> help = picker->tableView_cellForRowAtIndexPath(table, indexPathForRow_inSection(0, 1).get());
    EXPECT_TRUE(help->textLabel()->text()->isEqual(NS("Learn More")));
    EXPECT_EQ(help->textLabel()->textAlignment(), NSTextAlignmentCenter);
    // The help paragraph sits in the section's header, taller than one line of 16 points.
    EXPECT_GT(picker->tableView_heightForHeaderInSection(table, 1), 40);
    EXPECT_EQ(picker->tableView_viewForHeaderInSection(table, 1).get(), picker->helpHeaderView());

    // The table is loaded by now, so clearing the title reloads at once: the section goes and the
    // header view is dropped with it.
    picker->setHelpButtonTitle(nullptr);
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(picker->helpHeaderView(), nullptr);
}

// One recorder stands as target for all three, so its single list shows both the order and the
// sender of each message.
TEST_F(OptionPicker, ChoosingARowTellsPickerGroupAndItemInThatOrder) {
    Ref<OptionPickerController> picker = this->picker(UITableViewStylePlain, {"Zero", "One", "Two"});
    Ref<vorn_test::ActionRecorder> recorder = make<vorn_test::ActionRecorder>();
    auto* group = cast<OptionPickerGroup>(picker->optionGroups()->objectAtIndex(0));
    auto* item = cast<OptionPickerItem>(picker->items()->objectAtIndex(1));
    // Set in the reverse order, to show that the order of sending is fixed.
    item->setTarget(recorder.get());
    item->setAction("third:");
    group->setTarget(recorder.get());
    group->setAction("second:");
    picker->setTarget(recorder.get());
    picker->setAction("first:");
    show(picker.get());

    // Row 1 is the item fetched above, the only one given a target and action.
    choose(picker.get(), 0, 1);
    EXPECT_EQ(recorder->actions(), (std::vector<std::string>{"first:", "second:", "third:"}));
    EXPECT_EQ(recorder->received[0].sender, picker.get());
    EXPECT_EQ(recorder->received[1].sender, group);
    EXPECT_EQ(recorder->received[2].sender, item);
    EXPECT_EQ(picker->selectedItemIndex(), 1);
    EXPECT_EQ(picker->selectedItem(), item);

    // An action without a target, or a target without an action, sends nothing.
    recorder->received.clear();
    // The picker now has an action but no target, the group a target but no action, and row 2's
    // item has neither. The selection must move all the same.
    picker->setTarget(nullptr);
    group->setAction("");
    choose(picker.get(), 0, 2);
    EXPECT_TRUE(recorder->received.empty());
    EXPECT_EQ(picker->selectedItemIndex(), 2);
}

TEST_F(OptionPicker, TheChosenRowCarriesTheCheckmarkOnlyWhileSelectionShows) {
    Ref<OptionPickerController> picker = this->picker(UITableViewStylePlain, {"Zero", "One"});
    show(picker.get());
    UITableView* table = picker->tableView();
    auto cellAt = [&](NSInteger row) {
        return picker->tableView_cellForRowAtIndexPath(table, indexPathForRow_inSection(row, 0).get());
    };
    // Choosing row 1 must leave row 0 plain, so both rows are looked at.
    choose(picker.get(), 0, 1);
    EXPECT_EQ(cellAt(0)->accessoryView(), nullptr);
    Ref<UITableViewCell> chosen = cellAt(1);
    EXPECT_NE(chosen->accessoryView(), nullptr);
    EXPECT_TRUE(chosen->accessibilityValue()->isEqual(NS("Selected")));
    EXPECT_TRUE(chosen->textLabel()->textColor()->isEqual(UIColor_VornExtensions::selectedOptionColor().get()));

    // Hiding the selection changes only the look: choosing row 0 still moves the index, but its
    // cell gets neither a checkmark nor a spoken value.
    picker->setShowsSelectedItem(false);
    choose(picker.get(), 0, 0);
    EXPECT_EQ(picker->selectedItemIndex(), 0);
    EXPECT_EQ(cellAt(0)->accessoryView(), nullptr);
    EXPECT_EQ(cellAt(0)->accessibilityValue(), nullptr);
}

TEST_F(OptionPicker, TheHelpRowSendsTheHelpActionWithThePicker) {
    Ref<OptionPickerController> picker = this->picker(UITableViewStyleGrouped, {"Only"});
    Ref<vorn_test::ActionRecorder> recorder = make<vorn_test::ActionRecorder>();
    picker->setHelpText(NS("Help"));
    picker->setHelpButtonTarget(recorder.get());
    picker->setHelpButtonAction("first:");
    // The picker's own action is set as well, so that the single recorded message proves the help
    // row does not send it.
    picker->setTarget(recorder.get());
    picker->setAction("second:");
    show(picker.get());
    // With one group, the help section is section 1.
    choose(picker.get(), 1, 0);
    ASSERT_EQ(recorder->actions(), std::vector<std::string>{"first:"});
    EXPECT_EQ(recorder->received[0].sender, picker.get());
    // Touching the help row chooses nothing, so the index keeps its starting value.
    EXPECT_EQ(picker->selectedItemIndex(), NSNotFound);
}

TEST_F(OptionPicker, OneGroupConveniencesAnswerNothingForSeveralGroups) {
    Ref<OptionPickerController> picker = make<OptionPickerController>();
    Ref<OptionPickerGroup> first = make<OptionPickerGroup>();
    Ref<OptionPickerGroup> second = make<OptionPickerGroup>();
    first->setItems(OptionPickerItem::optionPickerItemsWithTitles(titles({"A", "B"}).get()).get());
    picker->setOptionGroups(NSArray::arrayWithObjects({first, second}).get());
    // Handing over the groups links them to the picker, and the link reaches the items the group
    // already had.
    EXPECT_EQ(first->optionPicker(), picker.get());
    EXPECT_EQ(cast<OptionPickerItem>(first->items()->objectAtIndex(0))->optionPicker(), picker.get());

    // Each setter is given a value that would show if it reached the first group: an index of 1,
    // no items, a title. The checks on that group below find two items and no selection.
    picker->setSelectedItemIndex(1);
    picker->setItems(NSArray::array().get());
    picker->setItemsSectionTitle(NS("Ignored"));
    EXPECT_EQ(picker->items(), nullptr);
    EXPECT_EQ(picker->itemsSectionTitle(), nullptr);
    EXPECT_EQ(picker->selectedItemIndex(), NSNotFound);
    EXPECT_EQ(first->selectedItemIndex(), NSNotFound);
    EXPECT_EQ(first->items()->count(), 2u);

    // Replacing the groups lets go of the old ones.
    picker->setOptionGroups(NSArray::arrayWithObject(second.get()).get());
    EXPECT_EQ(first->optionPicker(), nullptr);
}

TEST_F(OptionPicker, SelectedItemOutsideTheItemsIsNone) {
    Ref<OptionPickerController> picker = this->picker(UITableViewStylePlain, {"A", "B"});
    // One past the end of two items, one below the start, and the mark for no selection: each must
    // give null rather than reach into the array.
    for (NSInteger index : {NSInteger(2), NSInteger(-1), NSNotFound}) {
        picker->setSelectedItemIndex(index);
        EXPECT_EQ(picker->selectedItem(), nullptr) << index;
    }
}

TEST_F(OptionPicker, ItemsTakeDetailTextsAndImagesByPositionAndCopiesKeepTheirValues) {
    // Three titles but two details, and no image array at all: the shorter list leaves the third
    // item without a detail.
    Ref<NSArray> items = OptionPickerItem::optionPickerItemsWithTitles_detailText_images(
        titles({"A", "B", "C"}).get(), titles({"first", "second"}).get(), nullptr);
    ASSERT_EQ(items->count(), 3u);
    EXPECT_TRUE(cast<OptionPickerItem>(items->objectAtIndex(1))->detailText()->isEqual(NS("second")));
    EXPECT_EQ(cast<OptionPickerItem>(items->objectAtIndex(2))->detailText(), nullptr);

    auto* item = cast<OptionPickerItem>(items->objectAtIndex(0));
    item->setTag(7);
    item->setRepresentedObject(NS("value"));
    // The copy carries the texts and the tag over, and its represented object is the same one as
    // the original's.
    Ref<OptionPickerItem> copy = cast<OptionPickerItem>(item->copy());
    EXPECT_TRUE(copy->title()->isEqual(NS("A")));
    EXPECT_TRUE(copy->detailText()->isEqual(NS("first")));
    EXPECT_EQ(copy->tag(), 7);
    EXPECT_EQ(copy->representedObject(), item->representedObject());
}

TEST_F(OptionPicker, SizingNeverGoesBelowTwoHundredPointsOfWidth) {
    // Three rows of 44 points that have no cells on screen: only the margins count.
    Ref<OptionPickerController> picker = this->picker(UITableViewStylePlain, {"A", "B", "C"});
    picker->tableView()->setRowHeight(44);
    // Width 0 + 26 + 24 = 50, raised to 200; height 3 * 44 - 1 = 131.
    EXPECT_EQ(vorn_test::str(picker->idealSize()), "200x131");
    // The bound caps the height but never the floor of the width.
    EXPECT_EQ(vorn_test::str(picker->sizeThatFits(CGSizeMake(150, 100))), "200x100");
}

TEST_F(OptionPicker, SizingFollowsTheWidestShownRowAndTheGroupedMargins) {
    Ref<OptionPickerController> picker = this->picker(UITableViewStyleGrouped, {"Short", "A much longer option title"});
    // The detail is made the longest text, to show that sizing looks at more than titles. It is
    // set before showing, so that the cell is built with it.
    cast<OptionPickerItem>(picker->items()->objectAtIndex(0))
        ->setDetailText(NS("A detail line that is longer than either of the titles above"));
    show(picker.get(), CGSizeMake(700, 400));
    UITableView* table = picker->tableView();
    UITableViewCell* detailed = table->cellForRowAtIndexPath(indexPathForRow_inSection(0, 0).get());
    // Sizing measures only rows that have cells, so without this one the expected width would mean
    // nothing.
    ASSERT_NE(detailed, nullptr);
    const CGFloat detailWidth = detailed->detailTextLabel()->sizeThatFits(CGSizeMake(1e6, 1e6)).width;
    const CGSize size = picker->idealSize();
    // The grouped margin, the room beside the text and the checkmark's column; the items have no
    // images, so no gap is added.
    EXPECT_EQ(size.width, detailWidth + 18 + 26 + 24);
    // Two rows less one point, plus the grouped margin. The group has no title, so no header
    // height is added.
    EXPECT_EQ(size.height, 2 * table->rowHeight() - 1 + 18);
}

TEST_F(OptionPicker, AGroupedPickerWithHelpSizesWithTheHelpBelowTheRows) {
    Ref<OptionPickerController> picker = this->picker(UITableViewStyleGrouped, {"A", "B"});
    // Taken before the table is shown, so no cell is measured: 18 + 26 + 24 = 68, raised to 200.
    // Once shown, the one-letter titles are still far too narrow to pass 200, so the widths can be
    // compared.
    const CGSize withoutHelp = picker->idealSize();
    picker->setHelpText(NS("Some words of help, long enough to wrap over more than one line in the popover."));
    show(picker.get());
    const CGSize withHelp = picker->idealSize();
    EXPECT_EQ(withHelp.width, withoutHelp.width);
    // Help adds its header's height and one more row, for the button.
    EXPECT_EQ(withHelp.height,
              withoutHelp.height + picker->helpHeaderView()->frame().size.height + picker->tableView()->rowHeight());
}

TEST_F(OptionPicker, AppearingSetsScrollingOnThePadAndTheTitleTraitOnThePhone) {
    {
        // The tablet idiom lasts only for this block, so the phone's can be set after it.
        vorn_test::ScopedIdiom pad(UIUserInterfaceIdiomPad);
        // Three rows of 44 points need 131: a taller view has nothing to scroll.
        for (const auto& [height, scrolls] : {std::pair{400.0, false}, std::pair{100.0, true}}) {
            Ref<OptionPickerController> picker = this->picker(UITableViewStylePlain, {"A", "B", "C"});
            // Set before showing, because viewWillAppear works out the need to scroll from the row
            // height.
            picker->tableView()->setRowHeight(44);
            show(picker.get(), CGSizeMake(320, height));
            EXPECT_EQ(picker->tableView()->isScrollEnabled(), scrolls) << height;
            // Takes the table out of the shared window before the next round shows another.
            picker->tableView()->removeFromSuperview();
        }
    }
    vorn_test::ScopedIdiom phone(UIUserInterfaceIdiomPhone);
    Ref<OptionPickerController> picker = this->picker(UITableViewStylePlain, {"A"});
    Ref<UILabel> title = make<UILabel>();
    // The title view must be in place before the picker appears, as that is when it gets the
    // trait.
    picker->navigationItem()->setTitleView(title.get());
    show(picker.get(), CGSizeMake(320, 40));
    // The phone branch leaves scrolling alone, so the table keeps it on.
    EXPECT_TRUE(picker->tableView()->isScrollEnabled());
    // Tests the one bit, since the label may have other traits of its own.
    EXPECT_TRUE(title->accessibilityTraits() & UIAccessibilityTraitSummaryElement);
}

}  // namespace
