// The move pickers over an open database: the candidates they offer and what a choice writes.
#include <gtest/gtest.h>

#include "app/Classes/Editors/ActionReorganizeController.h"
#include "app/Classes/Editors/ContextReorganizeController.h"
#include "app/Classes/Editors/EditorModelAccess.h"
#include "app/Classes/Editors/FolderReorganizeController.h"
#include "app/TestSupport/EditorFixture.h"
#include "app/TestSupport/ShownAlert.h"
#include "app/UIKit-Extensions/UIImage+TQMExtensions.h"
#include "model/TQMFolder.h"
#include "platform/UIKit/AlertPresenter.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIAlertView.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UITableViewCell.h"

namespace {

using vorn_test::EditorFixture;

// The fixture is itself the delegate of both pickers, so a test can tell whether a choice was
// passed on. Both callbacks add to reports, but only a moved action sets movedTo.
class ReorganizeControllersTest : public EditorFixture,
                                  public ActionReorganizeControllerDelegate,
                                  public ContextReorganizeControllerDelegate {
protected:
    // The candidates as "level:name".
    std::vector<std::string> candidates(ReorganizeController* picker) {
        // Loads the table first, because viewWillAppear reloads it. Appearing rebuilds the list,
        // so each call here returns candidates that match the model and view style of that moment.
        picker->view();
        picker->viewWillAppear(false);
        std::vector<std::string> listed;
        for (NSUInteger index = 0; index < picker->candidates()->count(); ++index)
            listed.push_back(std::to_string(picker->indentations()[index]) + ":" +
                             cast<NSString>(picker->candidates()->objectAtIndex(index)->valueForKey(TQMNameKey).get())
                                 ->UTF8String());
        return listed;
    }
    // Makes the child an action of the parent's project: a task saved without a parent is an
    // inbox item, which stays one (assigned to the project) when it is only re-parented.
    void place(TQMTask* child, TQMTask* parent) {
        EditorMakeLastActionOfTask(child, parent);
        child->setValue_forKey(NSNumber::numberWithBool(false).get(), TQMInInboxKey);
        context()->processPendingChanges();
    }
    void actionReorganizeController_didMoveActionToParentAction(ActionReorganizeController*, TQMTask* parent) override {
        movedTo = parent;
        ++reports;
    }
    void contextReorganizeController_didMoveContextToParentContext(ContextReorganizeController*, TQMContext*) override {
        ++reports;
    }
    TQMTask* movedTo = nullptr;
    int reports = 0;
};

// The tree is House with Paint, Roof and Done already; Paint holds Buy paint and Walls, and Buy
// paint holds Brushes. Both pickings use this one tree, so the lists differ only by the action
// being moved.
TEST_F(ReorganizeControllersTest, ActionCandidatesAreDepthFirstWithoutTheActionsSubtreeOrCompletedActions) {
    TQMProjectInfo* house = project("House");
    TQMTask* paint = task("Paint");
    TQMTask* buyPaint = task("Buy paint");
    TQMTask* walls = task("Walls");
    TQMTask* brushes = task("Brushes");
    TQMTask* roof = task("Roof");
    TQMTask* done = task("Done already");
    settle();
    place(paint, house->task());
    place(roof, house->task());
    place(done, house->task());
    place(buyPaint, paint);
    place(walls, paint);
    place(brushes, buyPaint);
    done->setValue_forKey(NSDate::date().get(), TQMDateCompletedKey);
    settle();

    Ref<ActionReorganizeController> picker = make<ActionReorganizeController>();
    picker->setAction(buyPaint);
    // Buy paint is left out together with Brushes below it, and Done already because it is
    // completed. Levels start at 1 for the project's direct actions, so Walls under Paint is 2.
    EXPECT_EQ(candidates(picker.get()), (std::vector<std::string>{"1:Paint", "2:Walls", "1:Roof"}));
    EXPECT_TRUE(picker->canMoveUpToContainer()) << "it sits inside another action";

    picker->setAction(roof);
    // With Roof as the moved action, Buy paint is a destination again and brings Brushes back at
    // level 3.
    EXPECT_EQ(candidates(picker.get()),
              (std::vector<std::string>{"1:Paint", "2:Buy paint", "3:Brushes", "2:Walls"}));
    EXPECT_FALSE(picker->canMoveUpToContainer()) << "it sits at the top of its project";

    picker->setDelegate(this);
    // Candidate 3, counting from 0, is Walls: Paint, Buy paint and Brushes come before it. The
    // fixed rows are added because chooseRow takes table rows, not candidate indexes.
    picker->chooseRow(picker->fixedRowCount() + 3);
    EXPECT_EQ(movedTo, walls);
    EXPECT_EQ(roof->parent(), walls);
    EXPECT_EQ(undoManager()->undoActionName()->UTF8String(), "Move Action");
    picker->chooseRow(ActionReorganizeController::HeadingRow);
    EXPECT_EQ(reports, 1) << "the heading is no destination";
}

// Converting leaves the picker without an action and gives the task a project. The null folder
// passed below stands for the top level, where the new project must be last by rank.
TEST_F(ReorganizeControllersTest, ConvertingAnActionMakesAProjectAtTheEndOfTheTopLevel) {
    TQMTask* action = inboxTask("Plan the trip");
    settle();
    Ref<ActionReorganizeController> picker = make<ActionReorganizeController>();
    picker->setAction(action);
    picker->chooseRow(ActionReorganizeController::ConvertRow);
    context()->processPendingChanges();
    EXPECT_EQ(picker->action(), nullptr);
    ASSERT_NE(action->projectInfo(), nullptr);
    EXPECT_EQ(TQMFolderChildrenSortedByRank(context(), nullptr)->lastObject(), action->projectInfo());
    EXPECT_EQ(undoManager()->undoActionName()->UTF8String(), "Convert to Project");
}

TEST_F(ReorganizeControllersTest, DroppedContextsAppearOnlyWhileTheListShowsEverything) {
    TQMContext* shops = contextObject("Shops");
    TQMContext* grocer = contextObject("Grocer");
    TQMContext* closed = contextObject("Closed shop", {{TQMStatusKey, TQMStatusDropped}});
    TQMContext* office = contextObject("Office");
    settle();
    // Puts Grocer and Closed shop under Shops, which is why they are expected at level 2 and Shops
    // at level 1.
    ASSERT_TRUE(grocer->setParent_error(shops, nullptr));
    ASSERT_TRUE(closed->setParent_error(shops, nullptr));
    settle();

    // The new database also holds the default document's contexts: only this test's count.
    auto ownCandidates = [&](ContextReorganizeController* picker) {
        std::vector<std::string> listed = candidates(picker);
        // Drops the rows that hold none of the three names. The search looks inside the whole
        // "level:name" text, so the rows that stay keep their level for the comparison.
        std::erase_if(listed, [](const std::string& row) {
            return row.find("Shops") == std::string::npos && row.find("Grocer") == std::string::npos &&
                   row.find("Closed shop") == std::string::npos;
        });
        return listed;
    };
    Ref<ContextReorganizeController> picker = make<ContextReorganizeController>();
    picker->setContext(office);
    const struct {
        NSInteger style;
        std::vector<std::string> expected;
    } cases[] = {
        {AppViewStyleRemaining, {"1:Shops", "2:Grocer"}},
        {AppViewStyleAll, {"1:Shops", "2:Grocer", "2:Closed shop"}},
    };
    // One picker serves both styles, since ownCandidates rebuilds its list after each change. The
    // style that shows everything has to come last: the icon loop below reads the list left by the
    // final pass and needs the dropped context in it.
    for (const auto& c : cases) {
        controller->setContextViewStyle(c.style);
        EXPECT_EQ(ownCandidates(picker.get()), c.expected) << "style " << c.style;
    }
    // Each row shows its context's own icon: the dropped one carries its badge.
    for (NSUInteger index = 0; index < picker->candidates()->count(); ++index) {
        auto* candidate = cast<TQMContext>(picker->candidates()->objectAtIndex(index));
        // Cells are asked for by table row, so candidate 0 is found at row fixedRowCount().
        Ref<UITableViewCell> cell = picker->tableView_cellForRowAtIndexPath(
            nullptr, indexPathForRow_inSection(NSInteger(index) + picker->fixedRowCount(), 0));
        EXPECT_EQ(cell->imageView()->image(), UIImage_TQMExtensions::imageForContext(candidate).get())
            << candidates(picker.get())[index];
    }
    // Without this check the loop above would also pass if every context had the same icon.
    EXPECT_NE(UIImage_TQMExtensions::imageForContext(closed).get(), UIImage_TQMExtensions::imageForContext(shops).get());
    picker->setContext(shops);
    // The view style still shows everything here, so Closed shop is missing because it lies under
    // Shops, not because it is dropped.
    EXPECT_EQ(ownCandidates(picker.get()), std::vector<std::string>{}) << "a context's subtree is no destination";
}

// Makes the picker's list out of date on purpose, then chooses a row that is no longer a valid
// destination.
TEST_F(ReorganizeControllersTest, ARefusedParentIsShownNamesNoUndoStepAndStillClosesThePicker) {
    TQMContext* errands = contextObject("Errands");
    TQMContext* store = contextObject("Store");
    settle();
    Ref<ContextReorganizeController> picker = make<ContextReorganizeController>();
    picker->setContext(errands);
    picker->setDelegate(this);
    std::vector<std::string> listed = candidates(picker.get());
    // The row is looked up by its text because the database holds other contexts too, so its
    // position is not fixed.
    const auto storeRow = std::find(listed.begin(), listed.end(), "1:Store") - listed.begin();
    // The list was built before the store moved under the context being moved.
    ASSERT_TRUE(store->setParent_error(errands, nullptr));
    settle();
    // The list is not rebuilt before this choice, so the row still means Store. Store is now a
    // child of Errands, and taking it as the parent would close a loop, so the move is refused and
    // Errands stays at the top level.
    picker->chooseRow(picker->fixedRowCount() + storeRow);
    EXPECT_EQ(errands->parent(), nullptr);
    EXPECT_FALSE(undoManager()->canUndo()) << "no undo step was named";
    // The delegate is told once even though nothing moved.
    EXPECT_EQ(reports, 1);
    UIAlertView* alert = vorn_test::shownAlert();
    EXPECT_NE(alert, nullptr) << "the refusal is shown";
    // The check above does not end the test when it fails, so the pointer is tested before use.
    // Dismissing keeps the alert from staying up after the test.
    if (alert)
        alert->dismissWithClickedButtonIndex_animated(0, false);
}

}  // namespace
