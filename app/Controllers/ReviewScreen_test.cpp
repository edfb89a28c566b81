/*
 * Runs the review screen and the sidebar's review list together in a landscape window, with two
 * due projects in the store. The fixture begins the session, opens the review and then takes both
 * controllers from the tops of their navigation stacks. The tests press the tray's controls and
 * read back its labels, the stored values and the list's rows. The screen and the list follow the
 * same review manager, so marking a project reviewed on the screen also shows in the list.
 */
#include "app/Classes/HomeController.h"
#include "app/Controllers/ReviewController.h"
#include "app/Controllers/ReviewSidebarController.h"
#include "app/TestSupport/NavigationFixture.h"
#include "model/NSDate+TQMExtensions.h"
#include "platform/Foundation/NSDate.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UIPopoverController.h"

namespace {

class ReviewScreenTest : public vorn_test::NavigationFixture {
protected:
    // The order matters: the projects are saved and the session begun before the review opens, and
    // a second of host time passes before the controllers are looked up. A cast gives null when
    // another kind of controller is on top, which is why the tests first assert what they use.
    ReviewScreenTest() {
        window->setHidden(false);
        run("rotate landscape-left");
        openStore();
        Ref<NSDate> today = beginningOfDay(NSDate::date().get());
        first = dueProject("Garden", today.get(), 1);
        second = dueProject("Taxes", today.get(), 2);
        save();
        container();
        ReviewManager::sharedReviewManager()->beginReviewSession();
        controller->openReviewControllerWithProject(nullptr);
        host.advance(1);
        screen = cast<ReviewController>(content()->topViewController());
        list = cast<ReviewSidebarController>(interior()->topViewController());
    }
    // Takes both controllers off their stacks and lets the change finish. The list gives up its
    // place with the shared manager as it disappears, so the next test does not inherit it.
    ~ReviewScreenTest() override {
        interior()->popToRootViewControllerAnimated(false);
        content()->setRootViewController_animated(make<UIViewController>().get(), false);
        host.advance(1);
    }
    // The rank is written to the project's task; ranks 1 and 2 put Garden ahead of Taxes, so
    // Garden is reviewed first.
    TQMProjectInfo* dueProject(const char* name, NSDate* next, int rank) {
        TQMProjectInfo* info = project(name, nullptr, {{TQMReviewRepetitionStringKey, NS("@1w")}, {TQMNextReviewDateKey, next}});
        info->valueForKey(TQMTaskKey)->setValue_forKey(NSNumber::numberWithInt(rank), TQMRankKey);
        return info;
    }
    // A missing label and a label without text both read as the empty string, so a comparison
    // fails instead of crashing.
    std::string text(UILabel* label) { return label && label->text() ? label->text()->UTF8String() : ""; }

    TQMProjectInfo* first = nullptr;
    TQMProjectInfo* second = nullptr;
    // Borrowed from the navigation stacks, and meant for use only while the controllers are on
    // them.
    ReviewController* screen = nullptr;
    ReviewSidebarController* list = nullptr;
};

TEST_F(ReviewScreenTest, ReviewWalksThroughTheDueProjectsAndKeepsCheckMarks) {
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(screen->currentProjectNode() ? screen->topLevelObject() : nullptr, first);
    // The number and its caption are separate labels. The caption follows the number: plural for 2
    // here, singular once one project is left.
    EXPECT_EQ(text(screen->tray().counter.get()), "2");
    EXPECT_EQ(text(screen->tray().counterTitleLabel.get()), "unreviewed projects");
    EXPECT_EQ(text(screen->tray().reviewRepetitionLabel.get()), "1 week");
    EXPECT_TRUE(screen->tray().activeButton->isSelected());
    expectAppGolden("review-screen");

    // On Hold stores "inactive" under its undo name and stays selected.
    screen->buttonPressed(screen->tray().pauseButton.get());
    EXPECT_TRUE(first->valueForKey(TQMStatusKey)->isEqual(TQMStatusInactive));
    EXPECT_TRUE(context->undoManager()->undoActionName()->isEqual(NS("Status change")));
    EXPECT_TRUE(screen->tray().pauseButton->isSelected());
    EXPECT_FALSE(screen->tray().activeButton->isSelected());
    // Pressing it again changes nothing.
    screen->buttonPressed(screen->tray().pauseButton.get());
    EXPECT_TRUE(screen->tray().pauseButton->isSelected());

    // Garden is on hold by now, and can be marked reviewed all the same. The review then moves on
    // to Taxes by itself.
    screen->markReviewed(nullptr);
    host.advance(1);
    EXPECT_EQ(screen->topLevelObject(), second);
    EXPECT_EQ(text(screen->tray().counterTitleLabel.get()), "unreviewed project");
    // The reviewed project keeps its row, with a check mark.
    Ref<UITableViewCell> reviewed =
        list->tableView_cellForRowAtIndexPath(list->tableView(), indexPathForRow_inSection(0, 0).get());
    EXPECT_NE(cast<UIImageView>(reviewed->accessoryView()), nullptr);
    Ref<UITableViewCell> due = list->tableView_cellForRowAtIndexPath(list->tableView(), indexPathForRow_inSection(1, 0).get());
    EXPECT_EQ(due->accessoryView(), nullptr);

    // The last one: no project, the placeholder, the controls off.
    screen->markReviewed(nullptr);
    host.advance(1);
    EXPECT_EQ(screen->currentProjectNode(), nullptr);
    EXPECT_FALSE(screen->tray().rightButton->isEnabled());
    // Both rows remain after the last review, since a session keeps the projects it has reviewed.
    EXPECT_EQ(list->outlineNodes()->count(), 2u);
}

TEST_F(ReviewScreenTest, IntervalPickerStartsOnTheIntervalAndWritesCountAndUnit) {
    ASSERT_NE(screen, nullptr);
    // Rows count from zero, so a count of n sits in row n - 1: "@3d" starts on row 2 of the counts
    // and, as days come first, row 0 of the units.
    const struct {
        NSString* interval;
        NSInteger countRow, unitRow;
        const char* afterPickingShows;
    } cases[] = {
        {NS("@2w"), 1, 1, "2 weeks"},
        {NS("@3d"), 2, 0, "3 days"},
        {NS("@1y"), 0, 3, "1 year"},
    };
    UIPickerView* picker = screen->tray().intervalPicker.get();
    for (const auto& c : cases) {
        first->setValue_forKey(c.interval, TQMReviewRepetitionStringKey);
        screen->intervalButtonPressed(nullptr);
        host.advance(1);
        ASSERT_NE(screen->popover(), nullptr);
        EXPECT_EQ(picker->selectedRowInComponent(0), c.countRow) << c.interval->UTF8String();
        EXPECT_EQ(picker->selectedRowInComponent(1), c.unitRow) << c.interval->UTF8String();
        // Picks the unit that is already selected, so the count and unit are written back as they
        // were and the label must show the same interval in words.
        screen->pickerView_didSelectRow_inComponent(picker, c.unitRow, 1);
        EXPECT_EQ(text(screen->tray().reviewRepetitionLabel.get()), c.afterPickingShows) << c.interval->UTF8String();
        // Turning the device closes the popover at once.
        run("rotate portrait");
        EXPECT_EQ(screen->popover(), nullptr);
        // Returns to landscape so that the next interval opens its popover under the same
        // conditions as the first.
        run("rotate landscape-left");
    }
    EXPECT_TRUE(screen->pickerView_titleForRow_forComponent(picker, 0, 0)->isEqual(NS("1")));
}

}  // namespace
