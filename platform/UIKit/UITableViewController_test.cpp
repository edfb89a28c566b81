/*
 * Checks that a controller and the table it makes stay in step, using a source of three rows with
 * bare cells. The first test sets the editing mode before the table exists, changes it afterwards,
 * and then repeats appearances to see what becomes of the selection. The second selects rows
 * straight on the table, with no appearance in between.
 */
#include <gtest/gtest.h>

#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIKit.h"
#include "platform/UIKit/UITableViewController.h"

namespace {

class ThreeRows : public UITableViewController {
public:
    using UITableViewController::UITableViewController;
    NSInteger tableView_numberOfRowsInSection(UITableView*, NSInteger) override { return 3; }
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView*, NSIndexPath*) override {
        return make<UITableViewCell>(UITableViewCellStyleDefault, nullptr);
    }
};

TEST(UITableViewController, ItsTableHasTheStyleTheControllerAsSourceAndFollowsTheEditingMode) {
    auto controller = make<ThreeRows>(UITableViewStyleGrouped);
    controller->setEditing(true);
    UITableView* table = controller->tableView();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->style(), UITableViewStyleGrouped);
    EXPECT_EQ(table->dataSource(), controller.get());
    EXPECT_TRUE(table->isEditing()) << "the mode set before the table was made";
    controller->setEditing_animated(false, true);
    EXPECT_FALSE(table->isEditing());

    // Coming back to the table clears the selection, unless the controller keeps it.
    struct Case {
        bool clears;
        bool selectedAfter;
    };
    // This first appearance takes the loading branch, so both cases below reach the one that may
    // clear the selection.
    controller->viewWillAppear(false);
    for (const Case& c : {Case{true, false}, Case{false, true}}) {
        controller->clearsSelectionOnViewWillAppear = c.clears;
        // Row 1 is selected afresh for each case, since the first case leaves nothing selected.
        table->selectRowAtIndexPath_animated_scrollPosition(indexPathForRow_inSection(1, 0).get(), false,
                                                            UITableViewScrollPositionNone);
        controller->viewWillAppear(false);
        EXPECT_EQ(table->indexPathForSelectedRow() != nullptr, c.selectedAfter) << c.clears;
    }
}

TEST(UITableViewController, SelectingAnotherRowReplacesASelectionOnlyTheTableHeld) {
    auto controller = make<ThreeRows>(UITableViewStylePlain);
    UITableView* table = controller->tableView();
    table->selectRowAtIndexPath_animated_scrollPosition(indexPathForRow_inSection(0, 0).get(), false,
                                                        UITableViewScrollPositionNone);
    // Row 0 is still selected here, so the answer must change from 0 to 2 without any deselecting
    // call.
    table->selectRowAtIndexPath_animated_scrollPosition(indexPathForRow_inSection(2, 0).get(), false,
                                                        UITableViewScrollPositionNone);
    ASSERT_NE(table->indexPathForSelectedRow(), nullptr);
    EXPECT_EQ(row(table->indexPathForSelectedRow().get()), 2);
}

}  // namespace
