// The list after edits: the animated update against a fresh reload over random edits, the
// threshold between animating and reloading, a table that refuses its batch, the header views of
// sections that go, the first row clear of the pinned band, the saved first visible item, and
// expanding and collapsing from a header.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/Controllers/FlattenedSection.h"
#include "app/Controllers/OutlineController.h"
#include "app/Controllers/OutlineHeaderView.h"
#include "app/Controllers/OutlineTableView.h"
#include "app/Controllers/SectionHeaderView.h"
#include "app/TestSupport/OutlineListFixture.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSException.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

std::string identifierOf(NSObject* row) {
    auto* identifier = cast<NSString>(row->valueForKey(NS("persistentIdentifier")).get());
    return identifier ? identifier->UTF8String() : "(none)";
}

// What the sections say the table holds.
Rows sectionRows(OutlineController* list) {
    Rows rows;
    for (const id& object : list->flattenedSections()->objects()) {
        // The section is added before its rows, so one without rows keeps its place as an empty
        // list.
        rows.emplace_back();
        for (const id& row : cast<FlattenedSection>(object.get())->children()->objects())
            rows.back().push_back(identifierOf(row));
    }
    return rows;
}

// A table that counts its reloads and batches, and can refuse its next batch.
class CountingTable : public OutlineTableView {
public:
    using OutlineTableView::OutlineTableView;
    void reloadData() override {
        ++reloads;
        OutlineTableView::reloadData();
    }
    // A refusal clears its flag first, because the raise leaves the function: just one batch is
    // refused. A refused batch is not counted and does not reach the table's own endUpdates.
    void endUpdates() override {
        if (refuseNextBatch) {
            refuseNextBatch = false;
            NSException::raise(NSInternalInconsistencyException, NS("refused for the test"));
        }
        ++batches;
        OutlineTableView::endUpdates();
    }
    // Running totals from the table's creation, set-up included; a test that wants exact counts
    // takes differences.
    int reloads = 0;
    int batches = 0;
    bool refuseNextBatch = false;
};

class OutlineUpdatesTest : public vorn_test::OutlineListFixture {
protected:
    // With the remaining style, completing an action takes its row away and reopening it brings
    // the row back, which the tests use as an edit.
    OutlineUpdatesTest() {
        controller->setProjectViewStyle(AppViewStyleRemaining);
        controller->setContextViewStyle(AppViewStyleRemaining);
    }

    // The list in a window, optionally over a table of the test's, set up as the list sets its own.
    Ref<OutlineController> shown(NSObject* top, CGRect frame = CGRectMake(0, 0, 703, 704), CountingTable* table = nullptr) {
        // Takes the list through its appearance in order: top object, table, window,
        // viewWillAppear, then a layout at once, so that cells and header views exist when a test
        // reads them. A table of the test's own is handed over before view() is first called here,
        // with the list as its delegate and data source, so the list works on it from the start.
        Ref<OutlineController> list = make<OutlineController>();
        list->setTopLevelObject(top);
        if (table) {
            table->setDelegate(list.get());
            table->setDataSource(list.get());
            table->setSectionHeaderHeight(OutlineController::ContentSectionHeaderHeight);
            table->setContentInset(UIEdgeInsetsMake(OutlineController::TableVerticalInset, 0,
                                                    OutlineController::TableVerticalInset, 0));
            list->setTableView(table);
        }
        list->view()->setFrame(frame);
        if (table)
            list->view()->addSubview(table);
        window->addSubview(list->view());
        list->viewWillAppear(false);
        list->tableView()->layoutIfNeeded();
        return list;
    }

    // What the table shows: its rows per section, read from its cells where they show.
    Rows tableRows(OutlineController* list) {
        // The counts come from the table and the objects from the list, so a batch that left the
        // table with old counts shows as a difference from sectionRows.
        UITableView* table = list->tableView();
        Rows rows;
        for (NSInteger s = 0; s < table->numberOfSections(); ++s) {
            rows.emplace_back();
            for (NSInteger r = 0; r < table->numberOfRowsInSection(s); ++r)
                rows.back().push_back(identifierOf(
                    list->_rowObjectAtIndexPath_inTableView(indexPathForRow_inSection(r, s), table).get()));
        }
        return rows;
    }

    // Views that an update animates out are still in the table until the clock moves on; half a
    // second is enough for the updates here.
    void finishAnimations() { host.advance(0.5); }
};

// Runs 40 edits through one list and compares it after each with a list made new from the same
// saved model. A difference left by one animated update would carry into the next, so the
// comparisons are ASSERTs and stop at the first step that differs.
TEST_F(OutlineUpdatesTest, AnimatedUpdatesAfterRandomEditsShowWhatAFreshReloadShows) {
    TQMProjectInfo* work = project("work");
    std::vector<TQMTask*> actions;
    for (int i = 0; i < 6; ++i)
        actions.push_back(action(("a" + std::to_string(i)).c_str(), work->task()));
    save();
    Ref<CountingTable> table = make<CountingTable>(CGRectMake(0, 0, 703, 704), UITableViewStylePlain);
    Ref<OutlineController> list = shown(nullptr, CGRectMake(0, 0, 703, 704), table);
    // Changes what the top level shows, so an update without animation follows to give the table
    // its starting rows before the edits are animated.
    list->setShowProjectsAtTopLevel(true);
    list->updateOutlineWithAnimation(false);

    // std::mt19937 gives the same numbers for a seed on any platform, and taking remainders keeps
    // the picks the same too, so a failing step can be run again.
    std::mt19937 random(59);
    int made = 0;
    for (int step = 0; step < 40; ++step) {
        // Deleted actions stay in the vector and are passed over here. Completed ones remain
        // candidates, so a later step can reopen them.
        std::vector<TQMTask*> live;
        for (TQMTask* candidate : actions)
            if (!candidate->hasBeenDeletedOrInvalidated())
                live.push_back(candidate);
        // With no live action the step is forced to make one, since the other kinds may use the
        // target.
        const int kind = live.empty() ? 0 : int(random() % 4);
        TQMTask* target = live.empty() ? nullptr : live[random() % live.size()];
        switch (kind) {
        case 0:  // a new action, at the top level or under another
            actions.push_back(action(("n" + std::to_string(made++)).c_str(), target && random() % 2 ? target : work->task()));
            break;
        case 1:  // completed or reopened
            target->setDateCompleted_updateProjectState(target->completed() ? nullptr : NSDate::date().get(), true);
            break;
        case 2:
            ASSERT_TRUE(context->deleteObject_error(target, nullptr));
            break;
        default:  // a new project of its own makes a new section
            // One time in three a project is added; otherwise the action is renamed, which leaves
            // the rows' identifiers as they were.
            if (random() % 3 == 0)
                project(("p" + std::to_string(made++)).c_str());
            else
                target->setValue_forKey(NSString::stringWithFormat(NS("renamed %d"), step), NS("name"));
        }
        save();
        list->updateOutlineWithAnimation(true);
        finishAnimations();
        Ref<OutlineController> fresh = shown(nullptr);
        fresh->setShowProjectsAtTopLevel(true);
        fresh->updateOutlineWithAnimation(false);
        // The first check compares what the sections hold, the second what the table reports; a
        // table out of step with its sections would pass the first and fail the second.
        ASSERT_EQ(sectionRows(list), sectionRows(fresh)) << "step " << step;
        ASSERT_EQ(tableRows(list), sectionRows(fresh)) << "step " << step;
        fresh->view()->removeFromSuperview();
    }
    EXPECT_GT(table->batches, 30) << "small edits animate rather than reload";
}

TEST_F(OutlineUpdatesTest, FiftyChangedIdentifiersAnimateFiftyOneReloadAndEditModeReloads) {
    TQMProjectInfo* work = project("work");
    save();
    Ref<CountingTable> table = make<CountingTable>(CGRectMake(0, 0, 703, 704), UITableViewStylePlain);
    Ref<OutlineController> list = shown(work, CGRectMake(0, 0, 703, 704), table);

    const struct {
        int added;
        bool editing;
        int reloads;
        int batches;
    } cases[] = {{50, false, 0, 1}, {51, false, 1, 0}, {1, true, 1, 0}};
    // Runs on through the cases, so the names are x0 to x49, then x50 to x100, then x101, and each
    // added action is new to the list.
    int made = 0;
    for (const auto& c : cases) {
        for (int i = 0; i < c.added; ++i)
            action(("x" + std::to_string(made++)).c_str(), work->task());
        save();
        table->setEditing(c.editing);
        // Read after the editing switch, so a reload caused by the switch itself would not count.
        const int reloads = table->reloads, batches = table->batches;
        list->updateOutlineWithAnimation(true);
        finishAnimations();
        EXPECT_EQ(table->reloads - reloads, c.reloads) << c.added << (c.editing ? " editing" : "");
        EXPECT_EQ(table->batches - batches, c.batches) << c.added << (c.editing ? " editing" : "");
        EXPECT_EQ(tableRows(list), sectionRows(list));
    }
}

TEST_F(OutlineUpdatesTest, ATableThatRefusesItsBatchIsBuiltAgainAtTheSameOffset) {
    TQMProjectInfo* work = project("work");
    // At 52 points a row, thirty action rows come to 1560, well over the table's height of 400, so
    // an offset of 300 is a real scroll position.
    for (int i = 0; i < 30; ++i)
        action(("a" + std::to_string(i)).c_str(), work->task());
    save();
    Ref<CountingTable> table = make<CountingTable>(CGRectMake(0, 0, 703, 400), UITableViewStylePlain);
    Ref<OutlineController> list = shown(work, CGRectMake(0, 0, 703, 400), table);
    table->setContentOffset(CGPointMake(0, 300));
    action("late", work->task());
    save();
    // One new action is few enough to animate, so the update ends in the refused endUpdates. The
    // flag is set this late so that no batch of the set-up uses it up.
    table->refuseNextBatch = true;
    list->updateOutlineWithAnimation(true);
    finishAnimations();

    UITableView* rebuilt = list->tableView();
    // The test's reference keeps the old table alive, so the two pointers can be compared and the
    // old table asked for its superview.
    ASSERT_NE(rebuilt, table.get());
    EXPECT_EQ(table->superview(), nullptr);
    EXPECT_EQ(rebuilt->superview(), list->view());
    EXPECT_EQ(rebuilt->contentOffset().y, 300);
    EXPECT_EQ(tableRows(list), sectionRows(list));
}

TEST_F(OutlineUpdatesTest, TheHeaderOfASectionThatGoesStaysUntilTheAnimationEnds) {
    TQMContext* home = contextObject("home");
    TQMContext* office = contextObject("office");
    TQMProjectInfo* work = project("work");
    action("milk", work->task(), {{TQMContextKey, home}});
    TQMTask* report = action("report", work->task(), {{TQMContextKey, office}});
    save();
    Ref<OutlineController> list = shown(nullptr);
    UITableView* table = list->tableView();
    // Two contexts give four sections, because a content section is followed by its cap section:
    // home is at 0 and 1, office at 2 and 3.
    ASSERT_EQ(table->numberOfSections(), 4);
    Ref<UIView> officeHeader = table->headerViewForSection(2);
    ASSERT_TRUE(cast<SectionHeaderView>(officeHeader.get()));

    report->setDateCompleted_updateProjectState(NSDate::date(), true);
    save();
    list->updateOutlineWithAnimation(true);
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(officeHeader->superview(), table) << "the header animates out with its section";
    finishAnimations();
    EXPECT_EQ(officeHeader->superview(), nullptr);
}

TEST_F(OutlineUpdatesTest, TheFirstRowStartsBelowThePinnedBand) {
    TQMProjectInfo* work = project("work");
    action("first", work->task());
    save();
    Ref<OutlineController> list = shown(work);
    auto* table = cast<OutlineTableView>(list->tableView());
    // At rest the offset is minus the top inset. The band starts at the offset and is the inset
    // plus 58 high, so it ends at 58 in the table's coordinates, and the first row must not begin
    // above that.
    EXPECT_EQ(table->contentOffset().y, -OutlineController::TableVerticalInset);
    const CGRect band = table->convertRect_toView(table->outlineHeaderView()->frame(), window);
    const CGRect first = table->convertRect_toView(table->rectForRowAtIndexPath(indexPathForRow_inSection(0, 0)), window);
    const CGRect header = table->convertRect_toView(table->rectForHeaderInSection(0), window);
    EXPECT_LE(CGRectGetMaxY(band), CGRectGetMinY(first));
    EXPECT_LE(CGRectGetMaxY(header), CGRectGetMinY(first));
}

TEST_F(OutlineUpdatesTest, TheFirstVisibleItemIsSavedIntoTheArchiveAndRestored) {
    TQMProjectInfo* work = project("work");
    std::vector<TQMTask*> actions;
    for (int i = 0; i < 30; ++i)
        actions.push_back(action(("a" + std::to_string(i)).c_str(), work->task()));
    TQMProjectInfo* later = project("later");
    action("b", later->task());
    save();
    const CGRect frame = CGRectMake(0, 0, 703, 400);
    Ref<OutlineController> list = shown(nullptr, frame);
    list->setShowProjectsAtTopLevel(true);
    list->updateOutlineWithAnimation(false);
    UITableView* table = list->tableView();
    auto path = [](NSArray* identifiers) {
        std::string text;
        for (const id& identifier : identifiers ? identifiers->objects() : std::vector<id>())
            text += (text.empty() ? "" : " / ") + std::string(cast<NSString>(identifier.get())->UTF8String());
        return identifiers ? text : "(none)";
    };
    auto pathOf = [&](OutlineController* shownList) { return path(shownList->_firstVisibleItemIdentifierPath()); };

    // Row 5 of the project's section just below the pinned header: the top line lies in it.
    const CGFloat rowTop = table->rectForRowAtIndexPath(indexPathForRow_inSection(5, 0)).origin.y;
    // An item shows at its own y minus the offset: here that is the inset plus 58, the lower edge
    // of the pinned header.
    table->setContentOffset(CGPointMake(0, rowTop - OutlineController::TableVerticalInset - 58));
    EXPECT_EQ(pathOf(list), "work / a5");
    // The line inside the second section's header, scrolled to the top: that section alone.
    const CGRect laterHeader = table->rectForHeaderInSection(2);
    // The sections are work, its cap and later, hence index 2. The header shows at the inset plus
    // 10, so a line at the inset plus 58 falls 48 points into it.
    table->setContentOffset(CGPointMake(0, laterHeader.origin.y - OutlineController::TableVerticalInset - 10));
    EXPECT_EQ(pathOf(list), "later");

    // Back at row 5, then through the archive into a new list.
    table->setContentOffset(CGPointMake(0, rowTop - OutlineController::TableVerticalInset - 58));
    Ref<NSMutableDictionary> archive = list->archiveDictionary();
    ASSERT_TRUE(archive);
    // Reads the archive before the view is asked for and calls no update itself: viewWillAppear
    // has to build the rows and put the position back.
    auto restoredFrom = [&](NSDictionary* saved) {
        Ref<OutlineController> restored = make<OutlineController>();
        EXPECT_TRUE(restored->initWithArchiveDictionary(saved));
        restored->setShowProjectsAtTopLevel(true);
        restored->view()->setFrame(frame);
        window->addSubview(restored->view());
        restored->viewWillAppear(false);
        return restored;
    };
    Ref<OutlineController> restored = restoredFrom(archive);
    EXPECT_EQ(restored->tableView()->contentOffset().y, table->contentOffset().y);
    EXPECT_EQ(pathOf(restored), "work / a5");

    // A row that has gone leaves its section's header at the top; a section that has gone leaves
    // the offset alone.
    ASSERT_TRUE(context->deleteObject_error(actions[5], nullptr));
    save();
    Ref<OutlineController> withoutRow = restoredFrom(archive);
    EXPECT_EQ(withoutRow->tableView()->contentOffset().y,
              withoutRow->tableView()->rectForHeaderInSection(0).origin.y - OutlineController::TableVerticalInset);
    // The action a6 still exists under "work", yet the offset stays at rest: a row is not looked
    // for outside the section named before it.
    archive->setObject_forKey(NSArray::arrayWithObjects({NS("gone"), NS("a6")}), NS("firstVisibleItem"));
    Ref<OutlineController> withoutSection = restoredFrom(archive);
    EXPECT_EQ(withoutSection->tableView()->contentOffset().y, -OutlineController::TableVerticalInset);
}

TEST_F(OutlineUpdatesTest, TouchingADisclosureKeepsTheNodesHeaderAtItsHeight) {
    TQMFolder* folder = folderObject("F");
    for (const char* name : {"p1", "p2", "p3"}) {
        TQMProjectInfo* p = project(name, folder);
        for (int i = 0; i < 4; ++i)
            action((std::string(name) + "-" + std::to_string(i)).c_str(), p->task());
    }
    save();
    Ref<OutlineController> list = shown(nullptr);
    list->setShowProjectsAtTopLevel(true);
    list->updateOutlineWithAnimation(false);
    UITableView* table = list->tableView();
    table->setContentOffset(CGPointMake(0, 100));
    auto* header = cast<SectionHeaderView>(table->headerViewForSection(0));
    ASSERT_NE(header, nullptr);
    Ref<OutlineNode> node = header->outlineNode();
    const CGFloat before = list->yPositionForPersistentIdentifier(node->persistentIdentifier());
    // The twelve actions are among these rows; they go with the collapse, and expanding has to
    // bring the same number back.
    const size_t rowsBefore = sectionRows(list)[0].size();

    list->disclosureTouchedInSectionHeaderView(header);
    finishAnimations();
    EXPECT_FALSE(node->expanded());
    EXPECT_LT(sectionRows(list)[0].size(), rowsBefore);
    EXPECT_EQ(list->yPositionForPersistentIdentifier(node->persistentIdentifier()), before);
    EXPECT_EQ(tableRows(list), sectionRows(list));
    EXPECT_TRUE(list->canExpandAll());

    // Collapsing section 0 made canExpandAll true; once that node is open again it turns false, so
    // no other node was left collapsed.
    list->expandAllSavingScrollPositionOfNode(list->_outlineNodeForSectionIndex(0));
    EXPECT_TRUE(list->_outlineNodeForSectionIndex(0)->expanded());
    EXPECT_FALSE(list->canExpandAll());
    EXPECT_EQ(sectionRows(list)[0].size(), rowsBefore);
}

}  // namespace
