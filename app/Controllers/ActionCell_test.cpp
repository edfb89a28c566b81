// Task rows over an open store: their look (goldens, and the names read back by OCR), the check
// box completing a task as one undoable "Completion", the editing layout, the flag mark, the
// date label, the tap that opens the editor on the virtual clock and the edit menu's answers; and
// a row completed in the inbox, whose tick shows before the row leaves.
#include "app/Controllers/ActionCell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Classes/Editors/ItemEditor.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Controllers/ActionRowResources.h"
#include "app/Controllers/InboxController.h"
#include "app/TestSupport/DesktopAppRun.h"
#include "app/TestSupport/TaskQueryFixture.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UILabel.h"

namespace {

constexpr CGFloat RowWidth = 700;

std::string frameText(UIView* view) {
    if (!view || !view->superview())
        return "none";
    const CGRect f = view->frame();
    std::ostringstream out;
    out << f.origin.x << "," << f.origin.y << " " << f.size.width << "x" << f.size.height;
    return out.str();
}

class ActionRowsTest : public vorn_test::TaskQueryFixture {
protected:
    ActionRowsTest() {
        // Every host starts its clock at the same moment, and a store's save dates must differ from
        // the previous test's.
        static int tests = 0;
        host.clock().advance(++tests);
        openStore();
        window->setHidden(false);
        controller->setWindow(window.get());
        context->setUndoManager(AppController::sharedUndoManager());
    }
    ~ActionRowsTest() override {
        if (ItemEditor* editor = ItemEditor::currentItemEditor())
            editor->done(nullptr);
        AppController::sharedUndoManager()->removeAllActions();
        context->setUndoManager(nullptr);
        controller->setWindow(nullptr);
    }

    TQMTask* named(const char* key, const char* name) {
        return task(key, {{TQMNameKey, NSString::stringWithUTF8String(name)}});
    }

    // A row as the list fills it, placed in the window at the row index.
    ActionCell* row(TQMTask* action, int index, NSString* container = nullptr, NSString* date = nullptr,
                    UIColor* colour = nullptr) {
        Ref<ActionCell> cell = make<ActionCell>(UITableViewCellStyleDefault, NS("ActionCell"));
        cell->setFrame(CGRectMake(0, 10 + index * ActionCell::RowHeight, RowWidth, ActionCell::RowHeight));
        cell->setAction(action);
        cell->setPrimaryColor(colour ? colour : UIColor::blackColor().get());
        cell->setContainerName(container);
        cell->setSelected(false);
        cell->setDateString(date);
        cell->redisplay();
        window->addSubview(cell.get());
        rows.push_back(cell);
        return rows.back().get();
    }

    // The gallery of the goldens and the OCR check: one row of each look.
    void buildGallery() {
        row(named("plain", "Call the plumber"), 0, NS("Home"), NS("Today"));
        ActionCell* highlighted = row(named("pressed", "Pick up dry cleaning"), 1, NS("Errands"), NS("start: Tomorrow"));
        highlighted->actionView()->setSelected(true);
        TQMTask* done = named("done", "File the taxes");
        done->setDateCompleted_updateProjectState(NSDate::date().get(), true);
        row(done, 2, NS("Office"), nullptr, UIColor::grayColor().get());
        row(task("unnamed", {{TQMNameKey, NS("")}}), 3, NS("Home"));
        TQMTask* noted = named("noted", "Read the lease");
        noted->setPlainTextNote(NS("Clause seven covers the deposit and the notice period for leaving early"));
        row(noted, 4);
        TQMTask* parent = named("flagged", "Plan the garden");
        TQMTask* child = named("child", "Buy seeds");
        ASSERT_TRUE(child->setParent_error(parent, nullptr));
        parent->setFlagged(NSNumber::numberWithBool(true));
        ActionCell* inherited = row(child, 5, NS("Plan the garden"));
        inherited->setIndentationLevel(1);
        inherited->setIndentationWidth(32);
        inherited->actionView()->setSubtask(true);
        inherited->redisplay();
        ActionCell* editing = row(named("editing", "Sort the mail"), 6, NS("Home"), NS("Yesterday"));
        editing->setEditingStyle(UITableViewCellEditingStyleDelete);
        editing->setEditing(true);
    }

    std::vector<Ref<ActionCell>> rows;
};

TEST_F(ActionRowsTest, GalleryOfRowLooks) {
    buildGallery();
    expectAppGolden("action-rows");
}

// The check box completes the task as one undo group named "Completion"; undoing it reopens the
// task and the box follows.
TEST_F(ActionRowsTest, CheckBoxCompletesUnderCompletionAndUndoReopens) {
    TQMTask* action = named("a", "Water the plants");
    ActionCell* cell = row(action, 0);
    cell->layoutIfNeeded();
    // The task is saved, as the list shows it, and its making is an event of its own.
    run("advance 0");
    save();
    const CGRect box = cell->checkboxButton()->frame();
    const CGFloat x = CGRectGetMidX(box), y = 10 + CGRectGetMidY(box);
    const std::string tap = "touch 1 began " + std::to_string(int(x)) + " " + std::to_string(int(y)) +
                            "\ntouch 1 ended " + std::to_string(int(x)) + " " + std::to_string(int(y)) + "\nadvance 0";
    run(tap);
    EXPECT_TRUE(action->completed());
    EXPECT_NE(action->valueForKey(TQMDateCompletedKey), nullptr);
    EXPECT_TRUE(cell->checkboxButton()->isSelected());
    NSUndoManager* undo = AppController::sharedUndoManager();
    ASSERT_TRUE(undo->canUndo());
    EXPECT_EQ(undo->undoActionName()->UTF8String(), "Completion");

    undo->undo();
    cell->redisplay();
    EXPECT_FALSE(action->completed());
    EXPECT_EQ(action->valueForKey(TQMDateCompletedKey), nullptr);
    EXPECT_FALSE(cell->checkboxButton()->isSelected());

    // A task deleted under the row completes nothing.
    ASSERT_TRUE(context->deleteObject_error(action, nullptr));
    cell->checkboxButtonPressed(nullptr);
    EXPECT_EQ(cell->action(), nullptr);
}

// The flag mark: the own flag, the flag inherited from a container, or no view at all; always
// behind the row's other views, at its right edge.
TEST_F(ActionRowsTest, FlagMarkFollowsOwnAndInheritedFlag) {
    TQMTask* parent = named("p", "Garden");
    TQMTask* child = named("c", "Seeds");
    ASSERT_TRUE(child->setParent_error(parent, nullptr));
    ActionCell* parentRow = row(parent, 0);
    ActionCell* childRow = row(child, 1);
    parentRow->layoutIfNeeded();
    EXPECT_EQ(parentRow->flagGutter(), nullptr) << "no flag, no view";

    parent->setFlagged(NSNumber::numberWithBool(true));
    for (ActionCell* cell : {parentRow, childRow}) {
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
    }
    ASSERT_NE(parentRow->flagGutter(), nullptr);
    ASSERT_NE(childRow->flagGutter(), nullptr);
    EXPECT_EQ(parentRow->flagGutter()->image(), ActionRowResources::shared().flag.get());
    EXPECT_EQ(childRow->flagGutter()->image(), ActionRowResources::shared().inheritedFlag.get());
    EXPECT_EQ(frameText(parentRow->flagGutter()), "674,14 26x24");
    EXPECT_EQ(parentRow->subviews()->objectAtIndex(0), parentRow->flagGutter());
    // Once the flag is in, a layout asks for none, or a flagged row would lay out (and the
    // window be drawn) on every frame.
    parentRow->layoutIfNeeded();
    EXPECT_FALSE(parentRow->layer()->needsLayout());
    // The flag hangs from the card's right edge (20 points short of the row's) and stops short
    // of the row's own edge, which is the window's in a list.
    Ref<CGImage> picture = render();
    const CGFloat scale = UIDeviceProfile::shared().scale();
    const CGFloat middle = CGRectGetMidY(parentRow->frame()) * scale;
    auto reddish = [](uint32_t rgb) { return int(rgb >> 16) > int(rgb & 0xff) + 80; };
    EXPECT_TRUE(reddish(rgb(picture.get(), size_t((RowWidth - 20 + 1) * scale), size_t(middle))))
        << "the flag meets the card's edge";
    EXPECT_FALSE(reddish(rgb(picture.get(), size_t((RowWidth - 2) * scale), size_t(middle))))
        << "the flag keeps off the window's edge";

    parent->setFlagged(NSNumber::numberWithBool(false));
    childRow->setNeedsLayout();
    childRow->layoutIfNeeded();
    EXPECT_EQ(frameText(childRow->flagGutter()), "none") << "the view leaves the row";
}

// The check box keeps its column 108 points from the right edge; a confirmation control wider
// than 80 points takes the check box's place and narrows the content by the difference; the
// control at the left centres on the row's margin.
TEST_F(ActionRowsTest, EditingLayoutPlacesControlsByPosition) {
    ActionCell* cell = row(named("e", "Sort the mail"), 0);
    cell->layoutIfNeeded();
    EXPECT_EQ(frameText(cell->checkboxButton()), "592,0 80x52");
    EXPECT_EQ(frameText(cell->backgroundView()), "20,0 660x52");
    const CGFloat plainWidth = cell->contentView()->frame().size.width;
    EXPECT_EQ(cell->contentView()->frame().origin.x + plainWidth, RowWidth - 108);

    cell->setEditingStyle(UITableViewCellEditingStyleDelete);
    cell->setEditing(true);
    cell->layoutIfNeeded();
    ASSERT_NE(cell->editingControl(), nullptr);
    const CGRect control = cell->editingControl()->frame();
    EXPECT_EQ(control.origin.x, std::ceil(cell->contentView()->frame().origin.x + 20 - control.size.width / 2));
    EXPECT_EQ(CGRectGetMaxX(cell->contentView()->frame()), RowWidth - 108) << "no confirmation, no narrowing";

    cell->setShowingDeleteConfirmation_title(true, NS("Delete this action for good"), false);
    cell->layoutIfNeeded();
    UIView* confirmation = cell->deleteConfirmationButton();
    ASSERT_NE(confirmation, nullptr);
    const CGFloat width = confirmation->frame().size.width;
    ASSERT_GT(width, 80) << "a long title widens the confirmation";
    EXPECT_EQ(frameText(confirmation), std::to_string(int(RowWidth - width - 28)) + ",0 " +
                                           std::to_string(int(width)) + "x52");
    EXPECT_EQ(CGRectGetMaxX(cell->contentView()->frame()), RowWidth - 108 - (width - 80));
}

// The date label exists only with a date string; a highlighted row moves it a point right and up.
TEST_F(ActionRowsTest, DateLabelFollowsDateStringAndHighlight) {
    ActionCell* cell = row(named("d", "Pay rent"), 0, nullptr, NS("Today"));
    ActionView* view = cell->actionView();
    view->layoutIfNeeded();
    ASSERT_NE(view->dateLabel(), nullptr);
    const CGRect plain = view->dateLabel()->frame();
    EXPECT_EQ(plain.origin.y, 28);
    EXPECT_EQ(CGRectGetMaxX(plain), CGRectGetMaxX(view->bounds()) - 5 + 8);

    view->setSelected(true);
    view->layoutIfNeeded();
    EXPECT_EQ(view->dateLabel()->frame().origin.x, plain.origin.x + 1);
    EXPECT_EQ(view->dateLabel()->frame().origin.y, 27);
    EXPECT_TRUE(view->dateLabel()->isHighlighted());

    view->setDateString(NS(""));
    view->layoutIfNeeded();
    EXPECT_EQ(view->dateLabel(), nullptr);
    EXPECT_EQ(view->subviews()->count(), 0u);
}

// A tap shows the highlight for a tenth of a second of the platform's clock, then opens the
// editor; the row is not highlighted afterwards. No editor opens while one is shown or while
// the row is editing.
TEST_F(ActionRowsTest, TapHighlightsOnTheClockThenOpensTheEditor) {
    TQMTask* task = named("t", "Book the flights");
    ActionCell* cell = row(task, 0);
    const NSTimeInterval before = host.clock().now();
    cell->actionView()->singleTap(nullptr);
    EXPECT_NEAR(host.clock().now() - before, 0.1, 1e-9);
    ASSERT_NE(ItemEditor::currentItemEditor(), nullptr);
    EXPECT_EQ(ItemEditor::currentItemEditor()->content(), task);
    EXPECT_FALSE(cell->actionView()->isSelected());

    ItemEditor* shown = ItemEditor::currentItemEditor();
    cell->actionView()->singleTap(nullptr);
    EXPECT_EQ(ItemEditor::currentItemEditor(), shown) << "an editor is shown";
    host.advance(1);
    shown->done(nullptr);
    host.advance(1);

    cell->setEditing(true);
    cell->actionView()->singleTap(nullptr);
    EXPECT_EQ(ItemEditor::currentItemEditor(), nullptr) << "the row is editing";
}

// The edit menu's answers, with no list on screen: nothing to paste into, Focus only on a
// project's own row, and no operation the row does not have.
TEST_F(ActionRowsTest, MenuAnswersByOperationAndRow) {
    ActionView* action = row(named("m", "Plain action"), 0)->actionView();
    TQMProjectInfo* info = project("garden");
    ActionView* projectRow = row(info->task(), 1)->actionView();
    const struct {
        ActionView* view;
        const char* operation;
        bool expected;
    } cases[] = {
        {action, "cutItem:", true},    {action, "copyItem:", true},       {action, "pasteItem:", false},
        {action, "focusItem:", false}, {projectRow, "focusItem:", true}, {action, "selectAll:", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.view->canPerformAction_withSender(c.operation, nullptr), c.expected) << c.operation;
}

// The names drawn by the rows, read back by OCR from a render at twice the size.
class ActionRowsOCR_Integration : public ActionRowsTest {};

TEST_F(ActionRowsOCR_Integration, RowTextReadsBack) {
    vorn_test::ScopedDeviceScale large(2);
    // Only the rows: a small picture keeps the reading quick.
    window->setFrame(CGRectMake(0, 0, RowWidth + 20, 10 + 7 * ActionCell::RowHeight));
    buildGallery();
    const std::string png = folder.path("rows.png");
    run("render " + png);
    const std::string text = folder.path("rows");
    const std::string command = "OMP_THREAD_LIMIT=1 tesseract " + png + " " + text + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "tesseract must be installed (scripts/install-deps.sh)";
    std::ifstream file(text + ".txt");
    std::stringstream read;
    read << file.rdbuf();
    // The grey titles (a completed task, a placeholder name) are too faint for the reader.
    for (const char* name : {"Call the plumber", "Pick up dry cleaning", "Read the lease", "Clause seven", "Buy seeds",
                             "Plan the garden", "Sort the mail", "Home", "Errands", "start: Tomorrow", "Yesterday"})
        EXPECT_NE(read.str().find(name), std::string::npos) << name << " in:\n" << read.str();
}

// The inbox's rows as "[x] name" or "[ ] name", top first.
std::vector<std::string> inboxRows(vorn_test::DesktopAppRun& run) {
    std::vector<std::string> rows;
    auto* inbox = cast<InboxController>(run.controller->contentViewController()->topViewController());
    if (!inbox)
        return rows;
    inbox->tableView()->layoutIfNeeded();
    for (NSInteger row = 0; row < inbox->tableView()->numberOfRowsInSection(0); ++row)
        if (auto* cell = cast<ActionCell>(inbox->tableView()->cellForRowAtIndexPath(indexPathForRow_inSection(row, 0))))
            rows.push_back(std::string(cell->checkboxButton()->isSelected() ? "[x] " : "[ ] ") +
                           cast<NSString>(cell->action()->valueForKey(NS("name")).get())->UTF8String());
    return rows;
}

TEST(CompletedRow, ShowsItsTickBeforeItLeavesTheInbox) {
    vorn_test::YJIUseSourceTreeResources();
    vorn_test::TemporaryFolder container("completed-row-home");
    vorn_test::ScopedEnvironment environment;
    environment.set("VORNIX_HOME", container.root().c_str());
    vorn_test::makePackageThroughFirstRun();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    vorn_test::DesktopAppRun run;
    HeadlessHost host(&run.bridge, 1000);
    run.openHeadless(host, false);
    const std::vector<std::string> before = inboxRows(run);
    ASSERT_EQ(before.size(), 2u);
    auto* inbox = cast<InboxController>(run.controller->contentViewController()->topViewController());
    auto* first = cast<ActionCell>(inbox->tableView()->cellForRowAtIndexPath(indexPathForRow_inSection(0, 0)));
    const std::string at = vorn_test::pointWords(vorn_test::centreInWindow(first->checkboxButton()));
    ASSERT_TRUE(host.runScript_baseFolder_error(
        NSString::stringWithUTF8String("touch 1 began " + at + "\nadvance 0.1\ntouch 1 ended " + at + "\nadvance 0.3").get(),
        nullptr, nullptr));
    EXPECT_EQ(inboxRows(run), (std::vector<std::string>{"[x]" + before[0].substr(3), before[1]}))
        << "the completed row stays with its tick";
    ASSERT_TRUE(host.runScript_baseFolder_error(NS("advance 1"), nullptr, nullptr));
    // The list's update follows the save, which a busy machine may finish a little later.
    const std::vector<std::string> after{before[1]};
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (inboxRows(run) != after && std::chrono::steady_clock::now() < limit) {
        host.advance(0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(inboxRows(run), after) << "then it leaves";
}

}  // namespace
