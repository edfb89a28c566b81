/*
 * Checks a table view against a scripted source inside a headless host, from cell reuse and
 * geometry to batched updates, selection, editing and reordering. The fixture puts a table on
 * screen; a test changes the source's rows, tells the table through its update methods, and moves
 * time and touches along with small scripts. Results are read from cells, frames and the source's
 * trace of delegate calls. The source has to change before a batch ends, because the table then
 * compares its counts with what it was told.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSException.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UIViewController.h"
#include "platform/UIKit/UIWindow.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/TestTableSource.h"

// Hears when an animation block ends.
class TestUpdateListener : public NSObject {
    VORN_DECLARE_CLASS(TestUpdateListener)
public:
    std::vector<std::string> stops;
    // Has the shape of an animation's did-stop selector and is reached by name, through the
    // registration further down. An animation block without a name is noted as an empty string.
    void didStop_finished_context(NSString* name, NSNumber*, const void*) {
        stops.push_back(name ? name->UTF8String() : "");
    }
};

VORN_DEFINE_CLASS(TestUpdateListener, NSObject)

// Notes the editing states it is told of.
class TestTransitionCell : public UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    // Transitions in the order they were told, so a test can check that each "will" comes before
    // its "did".
    std::vector<std::string> states;
    void willTransitionToState(NSUInteger state) override { states.push_back("will " + std::to_string(state)); }
    void didTransitionToState(NSUInteger state) override { states.push_back("did " + std::to_string(state)); }
};

namespace {

using vorn_test::TestTableSource;
using vorn_test::visibleTitles;
using Titles = std::vector<std::string>;

// Runs while the program's globals are set up, before any test, so that the selector's name can be
// found when an animation ends. The fixture's check of the flag also gives the variable a use.
bool registered = [] {
    registerMethod<&TestUpdateListener::didStop_finished_context>(TestUpdateListener::classObject(),
                                                                   "animationDidStop:finished:context:");
    return true;
}();

// Takes pairs of section and row, the reverse of the helper it calls, which wants the row first:
// {0, 1} is row 1 of section 0.
Ref<NSArray> paths(std::initializer_list<std::pair<int, int>> rows) {
    auto array = NSMutableArray::array();
    for (auto [section, row] : rows)
        array->addObject(indexPathForRow_inSection(row, section).get());
    return array;
}

// Fractions are cut off, so frames that differ by less than a point can compare equal.
std::string rect(CGRect r) {
    return std::to_string(int(r.origin.x)) + "," + std::to_string(int(r.origin.y)) + " " +
           std::to_string(int(r.size.width)) + "x" + std::to_string(int(r.size.height));
}

// Each test gets its own application, host and window. The members are built in order, the bridge
// from the application and the host from the bridge, so their declarations can't be swapped
// freely; the source comes before the table and so outlives it.
struct TableFixture : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(registered);
        UIApplication::setSharedApplication(application.get());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // Some tests let go of their table, hence the check. The others drop the table's pointers
        // to the source before either is destroyed.
        if (table) {
            table->setDataSource(nullptr);
            table->setDelegate(nullptr);
        }
        UIApplication::setSharedApplication(nullptr);
    }
    // A table at (0, 0) in the window, 400 by 300 points.
    void show(UITableViewStyle style = UITableViewStylePlain) {
        // Calling this again replaces the fixture's reference, so a test that loops takes the old
        // table out of the window first. The layout at the end makes the cells at once, without
        // waiting for a frame.
        table = make<UITableView>(CGRectMake(0, 0, 400, 300), style);
        table->setDataSource(&source);
        table->setDelegate(&source);
        window->addSubview(table.get());
        table->layoutIfNeeded();
    }
    // Plays touches and passing time through the host. A script that fails ends this helper and
    // marks the test as failed, but the test's own body goes on.
    void run(const std::string& script) {
        Ref<NSError> error;
        ASSERT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(script).get(), NS("/"), &error)) << script;
    }

    Ref<UIApplication> application = make<UIApplication>();
    ApplicationHostBridge bridge{application.get()};
    HeadlessHost host{&bridge, 1000};
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    TestTableSource source;
    Ref<UITableView> table;
};

using TableView = TableFixture;

TEST_F(TableView, OnlyTheRowsThatShowHaveCellsAndScrolledOutCellsAreReused) {
    source.sections = {std::vector<std::string>(100, "row")};
    for (int i = 0; i < 100; ++i)
        source.sections[0][size_t(i)] = "r" + std::to_string(i);
    show();
    // 300 points of 44-point rows: rows 0 to 6.
    EXPECT_EQ(visibleTitles(table.get()), (Titles{"r0", "r1", "r2", "r3", "r4", "r5", "r6"}));
    // 300 / 44 is 6.8, so the seventh row shows in part and needs a cell too.
    EXPECT_EQ(source.cellsMade, 7);
    // The steps end at offset 2000, and 2000 / 44 is 45.45, so row 45 is at the top. The eighth
    // cell allowed below is needed from the first step on: offsets 40 to 340 touch rows 0 to 7.
    for (int step = 1; step <= 50; ++step)
        table->setContentOffset(CGPointMake(0, step * 40));
    EXPECT_EQ(visibleTitles(table.get()).front(), "r45");
    // Scrolling made no more cells than can show at once, plus one.
    EXPECT_LE(source.cellsMade, 8);
    EXPECT_EQ(table->contentSize().height, 4400);
    Ref<NSIndexPath> first = indexPathForRow_inSection(45, 0);
    EXPECT_EQ(table->indexPathForCell(table->cellForRowAtIndexPath(first.get()))->isEqual(first.get()), true);
    // A row that has scrolled out has no cell, even though the row itself exists.
    EXPECT_EQ(table->cellForRowAtIndexPath(indexPathForRow_inSection(0, 0).get()), nullptr);
}

TEST_F(TableView, QueriesOutsideTheTableAnswerEmptyOrNothingWithoutReadingPastItsRows) {
    source.sections = {{"a", "b"}, {"c"}};
    show();
    // One row past the end, a negative row, one section past the end, a negative section, a path
    // with a section but no row, and no path at all.
    const std::vector<Ref<NSIndexPath>> outside = {
        indexPathForRow_inSection(2, 0), indexPathForRow_inSection(-1, 0), indexPathForRow_inSection(0, 2),
        indexPathForRow_inSection(0, -1), make<NSIndexPath>(std::vector<NSUInteger>{0}), nullptr};
    for (const auto& path : outside) {
        EXPECT_TRUE(CGRectIsEmpty(table->rectForRowAtIndexPath(path.get())));
        EXPECT_EQ(table->cellForRowAtIndexPath(path.get()), nullptr);
    }
    for (NSInteger section : {-1, 2, 1000}) {
        EXPECT_TRUE(CGRectIsEmpty(table->rectForSection(section)));
        EXPECT_TRUE(CGRectIsEmpty(table->rectForHeaderInSection(section)));
        EXPECT_TRUE(CGRectIsEmpty(table->rectForFooterInSection(section)));
        EXPECT_EQ(table->numberOfRowsInSection(section), 0);
    }
    // Three rows of 44 points end at 132, so 500 is below the last row and -5 above the first.
    EXPECT_EQ(table->indexPathForRowAtPoint(CGPointMake(10, 500)), nullptr);
    EXPECT_EQ(table->indexPathForRowAtPoint(CGPointMake(10, -5)), nullptr);
    EXPECT_EQ(table->indexPathForCell(nullptr), nullptr);
    // Scrolling to a row that is not there does nothing.
    table->scrollToRowAtIndexPath_atScrollPosition_animated(indexPathForRow_inSection(9, 9).get(),
                                                            UITableViewScrollPositionTop, false);
    EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(TableView, PlainHeadersFloatAtTheTopWhileTheirSectionShows) {
    source.sections = {Titles(10, "a"), Titles(10, "b")};
    source.headerTitles = {"First", "Second"};
    show();
    // The first section takes 22 + 10 * 44 = 462 points, which is where the second header starts.
    EXPECT_EQ(rect(table->rectForHeaderInSection(1)), "0,462 400x22");
    table->setContentOffset(CGPointMake(0, 100));
    EXPECT_EQ(rect(table->headerViewForSection(0)->frame()), "0,100 400x22");
    // Near its section's end the next header pushes it up.
    table->setContentOffset(CGPointMake(0, 450));
    // The first section ends at 462 and its header is 22 tall, so it can't go below 440 although
    // the offset is already 450.
    EXPECT_EQ(rect(table->headerViewForSection(0)->frame()), "0,440 400x22");
    EXPECT_EQ(rect(table->headerViewForSection(1)->frame()), "0,462 400x22");
    table->setContentOffset(CGPointMake(0, 600));
    // At 600 the first section lies wholly above the visible part, so its header view is gone and
    // the second header floats instead.
    EXPECT_EQ(table->headerViewForSection(0), nullptr);
    EXPECT_EQ(rect(table->headerViewForSection(1)->frame()), "0,600 400x22");
}

// A table that keeps a band of its own above everything, as a list's header band does: it
// raises the band after each layout, and counts its layouts.
class BandedTable : public UITableView {
public:
    using UITableView::UITableView;
    // The band is moved only when it isn't already the last subview. A layout that finds it in
    // place leaves the subviews alone, which is what allows the table to come to rest.
    void layoutSubviews() override {
        ++layouts;
        UITableView::layoutSubviews();
        if (band->superview() != this)
            addSubview(band.get());
        else if (subviews()->lastObject() != band.get())
            bringSubviewToFront(band.get());
    }
    Ref<UIView> band = make<UIView>(CGRectMake(0, 0, 400, 10));
    int layouts = 0;
};

TEST_F(TableView, FloatingHeadersUnderAViewOfTheTablesOwnDoNotLayItOutOnEveryFrame) {
    source.sections = {Titles(10, "a"), Titles(10, "b")};
    source.headerTitles = {"First", "Second"};
    auto banded = make<BandedTable>(CGRectMake(0, 0, 400, 300), UITableViewStylePlain);
    // Shares the same object with the fixture, so its clean-up clears this table's source too,
    // while the local reference still gives access to the layout count.
    table = Ref<UITableView>(banded.get());
    table->setDataSource(&source);
    table->setDelegate(&source);
    window->addSubview(table.get());
    table->setContentOffset(CGPointMake(0, 450));
    run("advance 0.1");
    // The first tenth of a second takes up the layouts that the new table and its offset call for;
    // the count after that is the resting one.
    const int settled = banded->layouts;
    run("advance 1");
    EXPECT_EQ(banded->layouts, settled) << "an idle second laid the table out again";
    EXPECT_EQ(table->subviews()->lastObject(), banded->band.get());
    // The headers still stand above the rows.
    Ref<NSArray> views = table->subviews();
    // A later subview lies above an earlier one, so each cell must come before the floating
    // header. The band being last must not have cost the headers their place.
    const NSUInteger header = views->indexOfObject(table->headerViewForSection(0));
    for (NSObject* view : *views)
        if (dynamic_cast<UITableViewCell*>(view))
            EXPECT_LT(views->indexOfObject(view), header);
}

TEST_F(TableView, ScrollToRowPutsTheRowAtThePositionAskedWithinTheContent) {
    source.sections = {Titles(30, "x")};
    show();
    // Row 10 spans 440 to 484 in a 300-point view: its top gives 440, its middle 462 - 150 = 312,
    // its bottom 184. The last two cases hit the limits: row 0 at the bottom would need 44 - 300,
    // which becomes 0, and row 29 at the top would need 1276, which becomes 1020.
    const struct {
        int row;
        UITableViewScrollPosition position;
        CGFloat expected;
    } cases[] = {
        {10, UITableViewScrollPositionTop, 440},
        {10, UITableViewScrollPositionMiddle, 440 + 22 - 150},
        {10, UITableViewScrollPositionBottom, 484 - 300},
        {0, UITableViewScrollPositionBottom, 0},
        {29, UITableViewScrollPositionTop, 1320 - 300},
    };
    for (const auto& c : cases) {
        // Starts each case from an offset none of them expects, so a call that did nothing would
        // fail.
        table->setContentOffset(CGPointMake(0, 600));
        table->scrollToRowAtIndexPath_atScrollPosition_animated(indexPathForRow_inSection(c.row, 0).get(), c.position, false);
        EXPECT_EQ(table->contentOffset().y, c.expected) << c.row << " " << c.position;
    }
}

TEST_F(TableView, TheWorkedExampleOfAnUpdateRunsAsOneBatchAndEndsInTheCallersDidStop) {
    source.sections = {{"A", "B", "C", "D"}};
    show();
    auto listener = make<TestUpdateListener>();
    // Keeps the cell that shows C, so the test can tell the same cell moving from a new one with
    // equal text.
    Ref<UITableViewCell> cellOfC = table->cellForRowAtIndexPath(indexPathForRow_inSection(2, 0).get());
    // Previous A, B, C, D; current C, A, D, E: delete 0 and 1, insert 1 (A again) and 3 (E).
    source.sections = {{"C", "A", "D", "E"}};
    // The caller's block is open around the whole batch, so the batch's own animations run inside
    // it and mustn't replace its delegate, duration or name.
    UIView::beginAnimations_context(NS("UpdateOutline"), nullptr);
    UIView::setAnimationDuration(0.3);
    UIView::setAnimationDelegate(listener.get());
    UIView::setAnimationDidStopSelector("animationDidStop:finished:context:");
    table->beginUpdates();
    // Deleted rows are numbered as they were before the batch and inserted rows as they will be
    // after it. Taking 0 and 1 from A, B, C, D leaves C, D; filling places 1 and 3 gives C, A, D,
    // E. The order within a list doesn't matter, as the deletes here go from high to low.
    table->deleteRowsAtIndexPaths_withRowAnimation(paths({{0, 1}, {0, 0}}).get(), UITableViewRowAnimationMiddle);
    table->insertRowsAtIndexPaths_withRowAnimation(paths({{0, 1}, {0, 3}}).get(), UITableViewRowAnimationMiddle);
    table->endUpdates();
    // The caller's block has something of its own to animate, so it ends after its duration.
    Ref<UIView> marker = make<UIView>(CGRectZero);
    table->addSubview(marker.get());
    marker->setCenter(CGPointMake(0, 1));
    UIView::commitAnimations();

    EXPECT_EQ(visibleTitles(table.get()), (Titles{"C", "A", "D", "E"}));
    // The cell that showed C kept its content and moves to row 0.
    EXPECT_EQ(table->cellForRowAtIndexPath(indexPathForRow_inSection(0, 0).get()), cellOfC.get());
    // The frame reads as its final value at once, although the animation on screen has only begun.
    EXPECT_EQ(rect(cellOfC->frame()), "0,0 400x44");
    // At 0.1 of 0.3 seconds the block is still running, so nobody may have been told yet; 0.4 more
    // takes it past its end.
    run("advance 0.1\n");
    EXPECT_TRUE(listener->stops.empty());
    run("advance 0.4\n");
    EXPECT_EQ(listener->stops, (Titles{"UpdateOutline"}));
    // The rows that left are gone from the table once their animation ended.
    size_t cells = 0;
    Ref<NSArray> subviews = table->subviews();
    for (NSObject* view : *subviews)
        cells += cast<UITableViewCell>(view) ? 1 : 0;
    // Just the four current rows remain as subviews. The leaving cells for A and B would make it
    // six.
    EXPECT_EQ(cells, 4u);
    const Titles rows = {"0,0 400x44", "0,44 400x44", "0,88 400x44", "0,132 400x44"};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(rect(table->cellForRowAtIndexPath(indexPathForRow_inSection(row, 0).get())->frame()), rows[size_t(row)]);
}

TEST_F(TableView, EachRowAnimationTakesALeavingRowItsOwnWay) {
    // The leaving row starts at 0,44 and is 400 by 44. Sideways it moves by its full width, up or
    // down by its own height, and the middle animation closes it to no height at its centre, 44 +
    // 22 = 66, without fading. Automatic behaves like a fade here.
    const struct {
        UITableViewRowAnimation animation;
        const char* frame;  // where the leaving row goes; empty: it is gone at once
        float alpha;
    } cases[] = {
        {UITableViewRowAnimationFade, "0,44 400x44", 0},     {UITableViewRowAnimationRight, "400,44 400x44", 0},
        {UITableViewRowAnimationLeft, "-400,44 400x44", 0},  {UITableViewRowAnimationTop, "0,0 400x44", 0},
        {UITableViewRowAnimationBottom, "0,88 400x44", 0},   {UITableViewRowAnimationMiddle, "0,66 400x0", 1},
        {UITableViewRowAnimationAutomatic, "0,44 400x44", 0}, {UITableViewRowAnimationNone, "", 1},
    };
    for (const auto& c : cases) {
        source.sections = {{"a", "b", "c"}};
        show();
        // The reference keeps the cell alive after the table lets it go, so its superview and
        // alpha can still be read.
        Ref<UITableViewCell> leaving = table->cellForRowAtIndexPath(indexPathForRow_inSection(1, 0).get());
        source.sections = {{"a", "c"}};
        table->deleteRowsAtIndexPaths_withRowAnimation(paths({{0, 1}}).get(), c.animation);
        // Checked straight after the call, before time passes, so these are the values the
        // animation heads for.
        if (*c.frame) {
            EXPECT_EQ(leaving->superview(), table.get()) << c.animation;
            EXPECT_EQ(rect(leaving->frame()), c.frame) << c.animation;
            EXPECT_EQ(leaving->alpha(), c.alpha) << c.animation;
        } else {
            EXPECT_EQ(leaving->superview(), nullptr);
        }
        // The row below moves up into its place, and the leaving row is gone once it is over.
        EXPECT_EQ(rect(table->cellForRowAtIndexPath(indexPathForRow_inSection(1, 0).get())->frame()), "0,44 400x44");
        run("advance 0.5\n");
        EXPECT_EQ(leaving->superview(), nullptr) << c.animation;
        // The fade is undone once the row has left, so the cell isn't transparent if it is used
        // for another row.
        EXPECT_EQ(leaving->alpha(), 1) << c.animation;
        // The next case shows a new table in the same place, so this one must be out of the window
        // first.
        table->removeFromSuperview();
    }
}

TEST_F(TableView, SectionUpdatesMoveTheSectionsThatStay) {
    source.sections = {{"a0", "a1"}, {"b0"}, {"c0", "c1"}};
    source.headerTitles = {"A", "B", "C"};
    show();
    // B goes from its old index 1 and N arrives at new index 0, so A moves from section 0 to 1
    // while C stays at 2.
    source.sections = {{"n0"}, {"a0", "a1"}, {"c0", "c1"}};
    source.headerTitles = {"N", "A", "C"};
    table->beginUpdates();
    table->deleteSections_withRowAnimation(NSIndexSet::indexSetWithIndex(1).get(), UITableViewRowAnimationFade);
    table->insertSections_withRowAnimation(NSIndexSet::indexSetWithIndex(0).get(), UITableViewRowAnimationFade);
    table->endUpdates();
    run("advance 0.5\n");
    EXPECT_EQ(visibleTitles(table.get()), (Titles{"n0", "a0", "a1", "c0", "c1"}));
    EXPECT_EQ(table->numberOfSections(), 3);
    // The new first section takes a 22-point header and one row, 66 points. A's section follows
    // with 22 + 2 * 44 = 110.
    EXPECT_EQ(rect(table->rectForSection(1)), "0,66 400x110");
}

// The source notes each row whose height it is asked for. A batch must ask about inserted and
// reloaded rows and carry over the known heights of the rest, even when those rows change their
// index.
TEST_F(TableView, ABatchAsksTheHeightsOfTheRowsItBringsAndKeepsTheOthers) {
    using Sections = std::vector<std::vector<std::string>>;
    using Heights = std::vector<std::vector<CGFloat>>;
    // Each case gives the rows and heights after the batch, the update calls made, and the rows
    // the table should ask about, numbered as they are afterwards.
    const struct Case {
        const char* what;
        Sections now;
        Heights nowHeights;
        std::function<void(UITableView*)> update;
        Titles asked;
    } cases[] = {
        {"rows deleted, inserted and reloaded", {{"a", "x", "c", "d"}, {"y", "e", "f"}}, {{10, 15, 33, 40}, {25, 50, 60}},
         [](UITableView* t) {
             // Row b leaves, x takes its place and y comes in at the head of section 1. With c
             // reloaded, that makes 0.1, 0.2 and 1.0 the rows to ask about; e and f move down one
             // row and keep 50 and 60.
             t->deleteRowsAtIndexPaths_withRowAnimation(paths({{0, 1}}).get(), UITableViewRowAnimationFade);
             t->insertRowsAtIndexPaths_withRowAnimation(paths({{0, 1}, {1, 0}}).get(), UITableViewRowAnimationFade);
             t->reloadRowsAtIndexPaths_withRowAnimation(paths({{0, 2}}).get(), UITableViewRowAnimationFade);
         },
         {"0.1", "0.2", "1.0"}},
        {"a section inserted before one that stays, one deleted", {{"n", "m"}, {"e", "f"}}, {{5, 6}, {50, 60}},
         [](UITableView* t) {
             // Both calls name section 0, the old one and the new one. The section of e and f
             // stays at index 1 and isn't asked about again.
             t->deleteSections_withRowAnimation(NSIndexSet::indexSetWithIndex(0).get(), UITableViewRowAnimationFade);
             t->insertSections_withRowAnimation(NSIndexSet::indexSetWithIndex(0).get(), UITableViewRowAnimationFade);
         },
         {"0.0", "0.1"}},
        {"a section reloaded", {{"a", "b", "c", "d"}, {"e", "f"}}, {{10, 20, 30, 40}, {55, 65}},
         [](UITableView* t) {
             t->reloadSections_withRowAnimation(NSIndexSet::indexSetWithIndex(1).get(), UITableViewRowAnimationFade);
         },
         {"1.0", "1.1"}},
        // An empty batch is how a caller animates rows to heights they changed.
        {"nothing but new heights", {{"a", "b", "c", "d"}, {"e", "f"}}, {{10, 20, 30, 40}, {50, 90}},
         [](UITableView*) {}, {"0.0", "0.1", "0.2", "0.3", "1.0", "1.1"}},
    };
    for (const Case& c : cases) {
        source.sections = {{"a", "b", "c", "d"}, {"e", "f"}};
        source.heights = {{10, 20, 30, 40}, {50, 60}};
        show();
        source.sections = c.now;
        source.heights = c.nowHeights;
        // Showing the table asked for every height already, so the list is emptied to hold the
        // batch's questions alone.
        source.heightsAsked.clear();
        table->beginUpdates();
        c.update(table.get());
        table->endUpdates();
        // Has to be read before the fresh table is built, since that one puts its questions to the
        // same source.
        EXPECT_EQ(source.heightsAsked, c.asked) << c.what;
        run("advance 0.5\n");
        // Where every row lies is where a table loaded afresh puts it.
        Ref<UITableView> fresh = make<UITableView>(CGRectMake(0, 0, 400, 300), UITableViewStylePlain);
        fresh->setDataSource(&source);
        fresh->setDelegate(&source);
        for (NSInteger section = 0; section < NSInteger(c.now.size()); ++section)
            for (NSInteger row = 0; row < NSInteger(c.now[size_t(section)].size()); ++row) {
                Ref<NSIndexPath> path = indexPathForRow_inSection(row, section);
                EXPECT_EQ(rect(table->rectForRowAtIndexPath(path.get())), rect(fresh->rectForRowAtIndexPath(path.get())))
                    << c.what << " " << TestTableSource::name(path.get());
            }
        EXPECT_EQ(table->contentSize().height, fresh->contentSize().height) << c.what;
        // The source lives on into the next case, while this table ends with the loop's turn.
        fresh->setDataSource(nullptr);
        fresh->setDelegate(nullptr);
        table->removeFromSuperview();
    }
}

TEST_F(TableView, AnInconsistentBatchRaisesAndLeavesTheTableAsItWasFitToBeRemoved) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> now;
        std::function<void(UITableView*)> update;
    };
    // In the first three cases the counts don't add up: 3 - 1 isn't 3, 3 isn't 4, and 2 + 1
    // sections isn't 2. In the last two they do, 3 - 1 = 2 and 3 + 1 = 4, so only a check of the
    // row numbers themselves, 7 and 9, can catch them.
    const Case cases[] = {
        {"a row deleted but still counted", {{"a", "b", "c"}, {"d"}},
         [](UITableView* t) { t->deleteRowsAtIndexPaths_withRowAnimation(paths({{0, 1}}).get(), UITableViewRowAnimationFade); }},
        {"a row added without an insert", {{"a", "b", "c", "x"}, {"d"}}, [](UITableView*) {}},
        {"a section inserted but not counted", {{"a", "b", "c"}, {"d"}},
         [](UITableView* t) { t->insertSections_withRowAnimation(NSIndexSet::indexSetWithIndex(1).get(), UITableViewRowAnimationFade); }},
        {"a delete past the end", {{"a", "b"}, {"d"}},
         [](UITableView* t) { t->deleteRowsAtIndexPaths_withRowAnimation(paths({{0, 7}}).get(), UITableViewRowAnimationFade); }},
        {"an insert past the end", {{"a", "b", "c", "x"}, {"d"}},
         [](UITableView* t) { t->insertRowsAtIndexPaths_withRowAnimation(paths({{0, 9}}).get(), UITableViewRowAnimationFade); }},
    };
    for (const Case& c : cases) {
        source.sections = {{"a", "b", "c"}, {"d"}};
        show();
        source.sections = c.now;
        bool raised = false;
        // The exception may come from the update call or from the end of the batch; either counts,
        // as long as it bears the inconsistency name.
        try {
            table->beginUpdates();
            c.update(table.get());
            table->endUpdates();
        } catch (const NSException& exception) {
            raised = exception.name()->isEqualToString(NSInternalInconsistencyException);
        }
        EXPECT_TRUE(raised) << c.what;
        // The source already holds the new rows, so seeing a, b, c, d shows that the table kept
        // its earlier state and took over nothing from the refused batch.
        EXPECT_EQ(visibleTitles(table.get()), (Titles{"a", "b", "c", "d"})) << c.what;
        EXPECT_EQ(table->numberOfRowsInSection(0), 3) << c.what;
        // The list replaces the table: taking it away and letting it go leaves nothing behind.
        table->removeFromSuperview();
        // Drops the fixture's reference; the time that runs next would bring out any animation or
        // callback left over from the batch.
        table = nullptr;
        run("advance 0.5\n");
    }
}

TEST_F(TableView, UpdatesToATableThatHasNotLoadedYetLoadItAsItIs) {
    source.sections = {{"a", "b"}};
    // Built by hand rather than through show(), which would lay the table out and so load it
    // before the source changes.
    table = make<UITableView>(CGRectMake(0, 0, 400, 300), UITableViewStylePlain);
    table->setDataSource(&source);
    source.sections = {{"a", "x", "b"}};
    // The table has no earlier row count here, so it loads the three rows the source has now.
    // Adding the insert on top of them would count four.
    table->beginUpdates();
    table->insertRowsAtIndexPaths_withRowAnimation(paths({{0, 1}}).get(), UITableViewRowAnimationFade);
    table->endUpdates();
    EXPECT_EQ(visibleTitles(table.get()), (Titles{"a", "x", "b"}));
    source.sections = {{"a", "b"}};
    // By now the table has loaded, so this is an ordinary delete checked against its three rows.
    table->deleteRowsAtIndexPaths_withRowAnimation(paths({{0, 1}}).get(), UITableViewRowAnimationNone);
    EXPECT_EQ(visibleTitles(table.get()), (Titles{"a", "b"}));
}

TEST_F(TableView, ATableReleasedMidBatchTellsNobodyAfterwards) {
    source.sections = {{"a", "b", "c"}};
    show();
    source.sections = {{"a", "c"}};
    // Starts an animation that is still running when the table is taken away and released.
    table->deleteRowsAtIndexPaths_withRowAnimation(paths({{0, 1}}).get(), UITableViewRowAnimationLeft);
    table->removeFromSuperview();
    // The delegate is left set, and it is the same source, so a late call to it would show up in
    // the trace.
    table->setDataSource(nullptr);
    table = nullptr;
    source.trace.clear();
    run("advance 1\n");
    EXPECT_TRUE(source.trace.empty());
}

TEST_F(TableView, ATapSelectsTheRowAndTheSelectionFollowsUpdates) {
    source.sections = {{"a", "b", "c"}};
    show();
    // With 44-point rows y 60 lies in row 1 and y 100 in row 2. Touching down highlights the row;
    // selecting it waits for the finger to lift.
    run("touch 1 began 100 60\n");
    UITableViewCell* pressed = table->cellForRowAtIndexPath(indexPathForRow_inSection(1, 0).get());
    EXPECT_TRUE(pressed->isHighlighted());
    run("touch 1 ended 100 60\nadvance 0.1\ntouch 1 began 100 100\ntouch 1 ended 100 100\n");
    // The old row is deselected after the second tap and before the new row is selected, in that
    // order.
    EXPECT_EQ(source.trace, (Titles{"select 0.1", "deselect 0.1", "select 0.2"}));
    EXPECT_FALSE(pressed->isSelected());
    EXPECT_EQ(TestTableSource::name(table->indexPathForSelectedRow().get()), "0.2");
    // A row deleted above the selection moves it up.
    source.sections = {{"b", "c"}};
    table->deleteRowsAtIndexPaths_withRowAnimation(paths({{0, 0}}).get(), UITableViewRowAnimationNone);
    EXPECT_EQ(TestTableSource::name(table->indexPathForSelectedRow().get()), "0.1");
    table->deselectRowAtIndexPath_animated(table->indexPathForSelectedRow().get(), true);
    EXPECT_EQ(table->indexPathForSelectedRow(), nullptr);
    // A finger that stops the table scrolling is no tap; a drag is none either.
    source.trace.clear();
    // Sixty rows make 2640 points of content, so the table has room to scroll; with two rows a
    // drag would have nowhere to go.
    source.sections[0].resize(60, "more");
    table->reloadData();
    // The finger is lifted while still moving fast, 80 points in about 0.05 seconds, so the table
    // goes on scrolling by itself.
    run("touch 1 began 100 250\nadvance 0.016\ntouch 1 moved 100 230\nadvance 0.016\ntouch 1 moved 100 200\n"
        "advance 0.016\ntouch 1 moved 100 170\ntouch 1 ended 100 170\nadvance 0.1\n");
    ASSERT_TRUE(table->isDecelerating());
    // This touch has the shape of a tap, but it lands while the table is moving, so it stops the
    // movement and selects nothing.
    run("touch 1 began 100 100\ntouch 1 ended 100 100\n");
    EXPECT_FALSE(table->isDecelerating());
    run("touch 1 began 100 60\nadvance 0.02\ntouch 1 moved 100 80\nadvance 0.02\ntouch 1 moved 100 120\ntouch 1 ended 100 120\n");
    EXPECT_TRUE(source.trace.empty());
}

TEST_F(TableView, WithSeveralRowsSelectableTapsAddAndTakeAwayRowsThatFollowUpdates) {
    source.sections = {{"a", "b", "c", "d"}};
    show();
    table->setAllowsMultipleSelection(true);
    // Rows of 44 points: taps on d, b, then b again.
    run("touch 1 began 100 150\ntouch 1 ended 100 150\nadvance 0.1\ntouch 1 began 100 60\ntouch 1 ended 100 60\nadvance 0.1\n");
    // Lists the selected rows by name. With nothing selected the table answers null rather than an
    // empty array, hence the test before the loop.
    auto selected = [&] {
        std::vector<std::string> names;
        if (Ref<NSArray> rows = table->indexPathsForSelectedRows())
            for (NSObject* row : *rows)
                names.push_back(TestTableSource::name(static_cast<NSIndexPath*>(row)));
        return names;
    };
    // The tap on row 3 came first, so the answer follows the rows' order and not the order of
    // selection.
    EXPECT_EQ(selected(), (Titles{"0.1", "0.3"})) << "in table order";
    EXPECT_TRUE(table->cellForRowAtIndexPath(indexPathForRow_inSection(3, 0).get())->isSelected());
    run("touch 1 began 100 60\ntouch 1 ended 100 60\nadvance 0.1\n");
    EXPECT_EQ(source.trace, (Titles{"select 0.3", "select 0.1", "deselect 0.1"}));
    EXPECT_EQ(selected(), Titles{"0.3"});
    // A row inserted above moves the selection down; a reload or a change of mode forgets it.
    table->selectRowAtIndexPath_animated_scrollPosition(indexPathForRow_inSection(0, 0).get(), false, UITableViewScrollPositionNone);
    // Rows 0 and 3 are selected at this point; the insert above them turns these into 1 and 4.
    source.sections = {{"new", "a", "b", "c", "d"}};
    table->insertRowsAtIndexPaths_withRowAnimation(paths({{0, 0}}).get(), UITableViewRowAnimationNone);
    EXPECT_EQ(selected(), (Titles{"0.1", "0.4"}));
    table->reloadData();
    EXPECT_EQ(table->indexPathsForSelectedRows(), nullptr);
    table->selectRowAtIndexPath_animated_scrollPosition(indexPathForRow_inSection(2, 0).get(), false, UITableViewScrollPositionNone);
    table->setAllowsMultipleSelection(false);
    EXPECT_EQ(table->indexPathForSelectedRow(), nullptr);
}

TEST_F(TableView, EditingControlsSitWhereListsLookForThem) {
    source.sections = {{"a", "b", "c"}};
    source.commits = true;
    source.moves = true;
    show();
    // Entered without animation, so the controls can be measured at their final places straight
    // away.
    table->setEditing_animated(true, false);
    UITableViewCell* cell = table->cellForRowAtIndexPath(indexPathForRow_inSection(0, 0).get());
    cell->layoutIfNeeded();
    ASSERT_NE(cell->editingControl(), nullptr);
    EXPECT_LT(cell->editingControl()->frame().origin.x, 20);
    ASSERT_NE(cell->reorderControl(), nullptr);
    EXPECT_EQ(CGRectGetMaxX(cell->reorderControl()->frame()), 400);
    // The content makes way for the badge by exactly the width the cell class sets aside for it.
    EXPECT_EQ(cell->contentView()->frame().origin.x, UITableViewCell::EditingControlWidth);

    // The deletion badge asks for confirmation; the confirmation deletes.
    run("touch 1 began 15 22\ntouch 1 ended 15 22\nadvance 0.5\n");
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    UIControl* confirm = cell->deleteConfirmationButton();
    cell->layoutIfNeeded();
    EXPECT_GE(confirm->frame().size.width, 80);
    EXPECT_GT(CGRectGetMaxX(confirm->frame()), 400 - 28);
    // The point lies in the button's own coordinates and is turned into window coordinates for the
    // touch. The width check above guarantees that 40 points in is still on the button.
    const CGPoint centre = confirm->convertPoint_toView(CGPointMake(40, 15), nullptr);
    run("touch 1 began " + std::to_string(centre.x) + " " + std::to_string(centre.y) + "\ntouch 1 ended " +
        std::to_string(centre.x) + " " + std::to_string(centre.y) + "\nadvance 0.5\n");
    // Style 1 is delete. The source removes the row when it is told, which is why the table shows
    // b and c afterwards.
    EXPECT_EQ(source.trace, (Titles{"commit 1 0.0"}));
    EXPECT_EQ(visibleTitles(table.get()), (Titles{"b", "c"}));

    // An insertion badge inserts at once.
    source.trace.clear();
    source.editingStyle = UITableViewCellEditingStyleInsert;
    table->setEditing(false);
    table->setEditing(true);
    run("touch 1 began 15 22\ntouch 1 ended 15 22\nadvance 0.5\n");
    // Style 2 is insert, and it comes from a single tap with no confirmation between.
    EXPECT_EQ(source.trace, (Titles{"commit 2 0.0"}));
}

TEST_F(TableView, ASwipeShowsTheConfirmationAndATouchElsewherePutsItAway) {
    source.sections = {{"a", "b", "c"}};
    source.commits = true;
    show();
    // Moves 60 points to the left and only 2 down, within row 1, so it reads as a swipe rather
    // than a scroll.
    run("touch 1 began 300 60\nadvance 0.02\ntouch 1 moved 280 61\nadvance 0.02\ntouch 1 moved 240 62\n"
        "touch 1 ended 240 62\nadvance 0.5\n");
    UITableViewCell* cell = table->cellForRowAtIndexPath(indexPathForRow_inSection(1, 0).get());
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    EXPECT_EQ(TestTableSource::name(table->rowShowingDeleteConfirmation()), "0.1");
    // The swipe neither scrolled nor selected.
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_EQ(source.trace, (Titles{"begin editing 0.1"}));
    // The touch lands on row 2, but it is used up by putting the confirmation away: the trace
    // gains the end of editing and no selection.
    run("touch 1 began 100 110\ntouch 1 ended 100 110\nadvance 0.5\n");
    EXPECT_FALSE(cell->showingDeleteConfirmation());
    EXPECT_EQ(source.trace, (Titles{"begin editing 0.1", "end editing 0.1"}));
}

TEST_F(TableView, AReorderControlDragsARowToWhereTheDelegateSays) {
    source.sections = {{"a", "b", "c", "d"}};
    source.moves = true;
    source.commits = true;
    show();
    table->setEditing(true);
    table->layoutIfNeeded();
    // Row 0 dragged down by its control over row 1 to the middle of row 2; the delegate is asked
    // as the row under it changes, and the rows between make room.
    run("touch 1 began 385 22\nadvance 0.02\ntouch 1 moved 385 60\nadvance 0.02\ntouch 1 moved 385 110\n"
        "advance 0.5\n");
    // While the finger is down the rows keep their old numbers and only their cells move: rows 1
    // and 2 slide up by one row to fill the place of the dragged one.
    EXPECT_EQ(table->cellForRowAtIndexPath(indexPathForRow_inSection(1, 0).get())->frame().origin.y, 0);
    EXPECT_EQ(table->cellForRowAtIndexPath(indexPathForRow_inSection(2, 0).get())->frame().origin.y, 44);
    run("touch 1 ended 385 110\nadvance 0.5\n");
    // The delegate is asked once for each new row under the finger, at y 60 and y 110, and the
    // move itself is told only after the finger lifts.
    EXPECT_EQ(source.trace, (Titles{"propose 0.0 to 0.1", "propose 0.0 to 0.2", "move 0.0 to 0.2"}));
    EXPECT_EQ(visibleTitles(table.get()), (Titles{"b", "c", "a", "d"}));
    // The delegate may send it elsewhere.
    source.trace.clear();
    // Both moves of this drag, to 50 and 66, stay over row 1, so there is one proposal. The
    // delegate answers with row 3 instead, and b goes from the head of b, c, a, d to its end.
    source.moveRedirect = indexPathForRow_inSection(3, 0);
    run("touch 1 began 385 22\nadvance 0.02\ntouch 1 moved 385 50\nadvance 0.02\ntouch 1 moved 385 66\n"
        "touch 1 ended 385 66\nadvance 0.5\n");
    EXPECT_EQ(source.trace, (Titles{"propose 0.0 to 0.1", "move 0.0 to 0.3"}));
    EXPECT_EQ(visibleTitles(table.get()), (Titles{"c", "a", "d", "b"}));
    // The cells must have settled in the new order, without a gap or an overlap.
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(table->cellForRowAtIndexPath(indexPathForRow_inSection(row, 0).get())->frame().origin.y, 44 * row);
}

TEST_F(TableView, CellsTellTheirTransitionsLayOutByStyleAndComeBackFresh) {
    // Stands alone without a table, so its states and layout depend on nothing but the setters
    // called here.
    auto cell = make<TestTransitionCell>(UITableViewCellStyleSubtitle, NS("Cell"));
    cell->setFrame(CGRectMake(0, 0, 400, 60));
    cell->setEditingStyle(UITableViewCellEditingStyleDelete);
    cell->setEditing(true);
    cell->setShowingDeleteConfirmation_title(true, NS("Remove"), false);
    cell->setEditing(false);
    // The states are bits: 1 for the editing control and 2 for the confirmation, so both together
    // give 3. Leaving editing clears both in a single step, from 3 to 0.
    EXPECT_EQ(cell->states, (Titles{"will 1", "did 1", "will 3", "did 3", "will 0", "did 0"}));

    // The subtitle stands under the title; indentation moves the content right.
    cell->textLabel()->setText(NS("Title"));
    cell->detailTextLabel()->setText(NS("Detail"));
    cell->setIndentationLevel(2);
    cell->setIndentationWidth(32);
    cell->layoutIfNeeded();
    // Two levels of 32 points each move the content to 64.
    EXPECT_EQ(cell->contentView()->frame().origin.x, 64);
    EXPECT_LT(CGRectGetMaxY(cell->textLabel()->frame()), CGRectGetMaxY(cell->detailTextLabel()->frame()));
    EXPECT_EQ(cell->textLabel()->frame().origin.x, cell->detailTextLabel()->frame().origin.x);
    EXPECT_EQ(make<UITableViewCell>(UITableViewCellStyleDefault, nullptr)->detailTextLabel(), nullptr);

    // A reused cell is neither selected nor highlighted nor asking for confirmation.
    cell->setSelected(true);
    cell->setHighlighted(true);
    cell->setEditing(true);
    cell->setShowingDeleteConfirmation_title(true, nullptr, false);
    cell->prepareForReuse();
    EXPECT_FALSE(cell->isSelected());
    EXPECT_FALSE(cell->isHighlighted());
    EXPECT_FALSE(cell->showingDeleteConfirmation());
}

TEST_F(TableView, HeaderViewsOfTheDelegateAndTitledOnesAreReusedByIdentifier) {
    source.sections = {Titles(20, "a"), Titles(20, "b"), Titles(20, "c")};
    source.headerTitles = {"One", "Two", "Three"};
    show();
    UIView* first = table->headerViewForSection(0);
    ASSERT_NE(first, nullptr);
    // Holding the view keeps it alive while it is out of use, so the comparison below can't match
    // a new view that happens to get the same address.
    Ref<UIView> held = first;
    // Scrolled far enough that section 0 is gone, its header view serves another section.
    table->setContentOffset(CGPointMake(0, 2 * (22 + 20 * 44) + 10));
    EXPECT_EQ(table->headerViewForSection(0), nullptr);
    // Each section is 22 + 20 * 44 = 902 points, so the offset of 1814 lies 10 points into section
    // 2, whose header is the one that floats.
    EXPECT_EQ(table->headerViewForSection(2), held.get());
    // The reused view must carry its new section's title and not the "One" it showed before.
    EXPECT_EQ(cast<UITableViewHeaderFooterView>(held.get())->textLabel()->text()->UTF8String(), "Three");
}

}  // namespace
