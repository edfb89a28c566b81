// The search-or-create picker over an open database: what the table lists while the user types,
// and what each kind of row writes.
#include <gtest/gtest.h>

#include "app/Classes/Editors/CompletionMatchCell.h"
#include "app/Classes/Editors/EditorModelAccess.h"
#include "app/Classes/Editors/ToOneRelationshipController.h"
#include "app/TestSupport/EditorFixture.h"
#include "app/Classes/Editors/Action/ActionEditor.h"
#include "app/Classes/Editors/Action/ActionEditorInfoTab.h"
#include "app/Classes/Editors/CompletionMatchLabel.h"
#include "model/TQMFolder.h"
#include "model/TQMIndexPath.h"
#include "model/TQMSettingWrapper.h"
#include "model/TQMRankSortDescriptors.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/NSAttributedString+UIStringDrawing.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UIPopoverController.h"
#include "platform/UIKit/UITableViewCell.h"

namespace {

using vorn_test::EditorFixture;

// The fixture is itself the delegate of the pickers it builds, so a test reads in reports how many
// choices were announced. The controller keeps the delegate as a bare pointer; the pickers are
// locals of the test bodies and are gone before the fixture is.
class ToOneRelationshipControllerTest : public EditorFixture, public ToOneRelationshipControllerDelegate {
protected:
    // The flag chooses the mode: true sets the context key and the Context entity name, false
    // leaves the entity name null, which is what makes the picker move the object into a project.
    // The list is set before the view loads, so the first rows asked for already have their
    // candidates.
    Ref<ToOneRelationshipController> picker(NSObject* object, NSArray* candidates, bool contexts) {
        Ref<ToOneRelationshipController> made = make<ToOneRelationshipController>();
        made->setObject(object);
        made->setDelegate(this);
        made->setDestinationTitleKey(TQMNameKey);
        made->setRelationshipKey(contexts ? TQMContextKey : NS("project"));
        made->setDestinationEntityName(contexts ? TQMContextEntityName : nullptr);
        made->setMasterList(candidates);
        // Asking for the view loads it, and the search bar and table that the other helpers use
        // come with it. The picker is in no window here, so its appearance call is made by hand.
        made->view();
        made->viewWillAppear(false);
        return made;
    }
    // Types as a user would and waits for the result. The text must be in the search bar before
    // the delegate call, and the call is made by hand because setting the text in code is not an
    // edit by the user.
    void type(ToOneRelationshipController* picker, const char* text) {
        picker->searchBar()->setText(NSString::stringWithUTF8String(text));
        picker->searchBar_textDidChange(picker->searchBar(), picker->searchBar()->text());
        // The text change only schedules the refilter. Advancing by zero gives the run loop its
        // turn, so the rows are up to date when this returns.
        host.advance(0);
    }
    // Each section's rows as their text.
    std::vector<std::vector<std::string>> rows(ToOneRelationshipController* picker) {
        // Both sections are present even when one has no rows, so an expected value always names
        // two lists.
        std::vector<std::vector<std::string>> sections(2);
        for (NSInteger section = 0; section < 2; ++section)
            for (NSInteger row = 0; row < picker->tableView_numberOfRowsInSection(picker->tableView(), section); ++row) {
                Ref<UITableViewCell> cell = picker->tableView_cellForRowAtIndexPath(
                    picker->tableView(), indexPathForRow_inSection(row, section).get());
                // A candidate cell is read through its match, and a leading "~" says that the
                // match has marked characters. With an empty search Office reads as "Office"; a
                // search that marks letters in it gives "~Office". Rows such as None and the
                // create row are read from the plain text label.
                if (auto* match = cast<CompletionMatchCell>(cell.get()))
                    sections[section].push_back(
                        std::string(match->completionMatch()->characterIndexPath()->length() ? "~" : "") +
                        match->completionMatch()->string()->UTF8String());
                else
                    sections[section].push_back(cell->textLabel()->text()->UTF8String());
            }
        return sections;
    }
    void toOneRelationshipController_didChangeRelationshipOnObject(ToOneRelationshipController*, NSObject*) override {
        ++reports;
    }
    // Contexts three deep under long folder-like names, with the usual separator.
    TQMContext* nestedContexts() {
        // The separator goes in before the contexts are made, so the expected hierarchical names
        // do not depend on a default. The deepest context is returned, the one whose name carries
        // both folders in front of its own.
        TQMSettingWrapper::settingWrapperForEditingContext(context())->setObject_forKey(
            NS(" : "), TQMNamedObjectHierarchicalNameSeparatorSetting);
        TQMContext* home = contextObject("Home");
        TQMContext* repairs = contextObject("Repairs and maintenance around the house", {{TQMParentKey, home}});
        TQMContext* garage = contextObject("Fix the garage door", {{TQMParentKey, repairs}});
        settle();
        return garage;
    }
    // What the row of the candidate draws when its cell is that wide.
    static std::string drawnRow(ToOneRelationshipController* picker, NSInteger row, CGFloat width) {
        Ref<UITableViewCell> cell =
            picker->tableView_cellForRowAtIndexPath(picker->tableView(), indexPathForRow_inSection(row, 1).get());
        auto* candidate = cast<CompletionMatchCell>(cell.get());
        if (!candidate)
            return "not a candidate row";
        // The frame has to be set and laid out before the label is read, since the drawn text is
        // shortened to the width the label has by then.
        cell->setFrame(CGRectMake(0, 0, width, 44));
        cell->layoutIfNeeded();
        return candidate->completionMatchLabel()->attributedStringForDrawing()->string()->UTF8String();
    }
    int reports = 0;
};

TEST_F(ToOneRelationshipControllerTest, ListsNoneAndEveryCandidateThenMatchesAndTheCreateRowAsTheUserTypes) {
    TQMTask* action = inboxTask("errand");
    // The picker sorts its list by rank path and then date added rather than keeping the order
    // passed in. A braced list is evaluated left to right, so the contexts are created in the
    // order the rows are expected in.
    Ref<NSArray> contexts = NSArray::arrayWithObjects({contextObject("Office"), contextObject("Home"),
                                                       contextObject("Phone")});
    settle();
    Ref<ToOneRelationshipController> contextPicker = picker(action, contexts.get(), true);
    using Rows = std::vector<std::vector<std::string>>;
    EXPECT_EQ(rows(contextPicker.get()), (Rows{{"None"}, {"Office", "Home", "Phone"}}));

    // Goes around the typing helper, which would run the loop at once, to see the state between
    // the text change and the refilter.
    contextPicker->searchBar()->setText(NS("o"));
    contextPicker->searchBar_textDidChange(contextPicker->searchBar(), NS("o"));
    EXPECT_TRUE(contextPicker->matches()->count() == 0) << "the refilter waits for the next turn of the run loop";
    host.advance(0);
    EXPECT_EQ(rows(contextPicker.get())[1], std::vector<std::string>{"Create \"o\""});
    // All three names contain an "o", and Office counts only because case is ignored. The matches
    // take section 0, so None is no longer offered.
    EXPECT_EQ(rows(contextPicker.get())[0].size(), 3u);

    type(contextPicker.get(), "xyz");
    EXPECT_EQ(rows(contextPicker.get()), (Rows{{}, {"Create \"xyz\""}})) << "nothing matches: only the create row";
    type(contextPicker.get(), "");
    EXPECT_EQ(rows(contextPicker.get()), (Rows{{"None"}, {"Office", "Home", "Phone"}}));
}

TEST_F(ToOneRelationshipControllerTest, OfTwoContextsWithTheSameNameTheSecondCanBeChosen) {
    TQMTask* action = inboxTask("errand");
    TQMContext* first = contextObject("first", {{TQMNameKey, NS("Store")}});
    TQMContext* second = contextObject("second", {{TQMNameKey, NS("Store")}});
    settle();
    // Both candidates read "Store", so a choice that looked its object up by name would write the
    // same one twice.
    Ref<ToOneRelationshipController> contextPicker =
        picker(action, NSArray::arrayWithObjects({first, second}).get(), true);
    type(contextPicker.get(), "sto");
    ASSERT_EQ(contextPicker->matches()->count(), 2u);
    for (NSUInteger index = 0; index < 2; ++index) {
        NSObject* candidate = contextPicker->candidateForMatchAtIndex(index);
        // The second pass relies on the matches staying in place after the first choice. The
        // comparison is by object, and the value is read straight away because a choice is written
        // at once.
        contextPicker->chooseRowAtIndexPath(indexPathForRow_inSection(static_cast<NSInteger>(index), 0).get());
        EXPECT_EQ(action->valueForKey(TQMContextKey).get(), candidate) << "match " << index;
    }
    // Without this the loop would also pass if both matches led to the same context.
    EXPECT_NE(contextPicker->candidateForMatchAtIndex(0), contextPicker->candidateForMatchAtIndex(1));
    EXPECT_EQ(reports, 2);
}

TEST_F(ToOneRelationshipControllerTest, CreatingAContextRanksItAfterEveryTopLevelContext) {
    TQMTask* action = inboxTask("errand");
    Ref<NSArray> contexts = NSArray::arrayWithObjects({contextObject("Office"), contextObject("Home")});
    settle();
    Ref<ToOneRelationshipController> contextPicker = picker(action, contexts.get(), true);
    type(contextPicker.get(), "Garden");
    // While the search has text, row 0 of section 1 is the create row, whatever section 0 holds.
    contextPicker->chooseRowAtIndexPath(indexPathForRow_inSection(0, 1).get());
    auto* created = cast<TQMContext>(action->valueForKey(TQMContextKey).get());
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(cast<NSString>(created->valueForKey(TQMNameKey).get())->UTF8String(), "Garden");
    EXPECT_EQ(created->parent(), nullptr);
    // Ranks are compared as 64-bit values and against both existing contexts, so it is not enough
    // to land after just one of them.
    for (NSUInteger index = 0; index < contexts->count(); ++index)
        EXPECT_GT(cast<NSNumber>(created->valueForKey(TQMRankKey).get())->longLongValue(),
                  cast<NSNumber>(contexts->objectAtIndex(index)->valueForKey(TQMRankKey).get())->longLongValue());
}

TEST_F(ToOneRelationshipControllerTest, ProjectRowsAssignTheActionAfterTheProjectsLastActionOrBackToTheInbox) {
    TQMTask* action = inboxTask("file receipts");
    TQMProjectInfo* taxes = project("Taxes");
    TQMTask* existing = task("gather forms");
    settle();
    // Gives the project an action of its own that is out of the inbox, so there is a last action
    // whose rank the newly assigned one has to exceed.
    EditorMakeLastActionOfTask(existing, taxes->task());
    existing->setValue_forKey(NSNumber::numberWithBool(false).get(), TQMInInboxKey);
    settle();

    // Project candidates are the projects' tasks, not their project info objects, because the
    // chosen task becomes the action's parent.
    Ref<ToOneRelationshipController> projectPicker =
        picker(action, NSArray::arrayWithObject(taxes->task()).get(), false);
    // Project mode has no entity name, and a null object formatted with %@ prints as "(null)", so
    // this odd key is the one project pickers share.
    EXPECT_EQ(projectPicker->keyboardDownDefaultsKey()->UTF8String(), "ToOneKeyboardDown:(null)");
    projectPicker->chooseRowAtIndexPath(indexPathForRow_inSection(0, 1).get());
    context()->processPendingChanges();
    EXPECT_EQ(action->parent(), taxes->task());
    EXPECT_TRUE(TQMTask::inInbox(action)) << "an inbox item keeps its place in the inbox, assigned to the project";
    EXPECT_EQ(action->assignedProjectTask(), taxes->task());
    EXPECT_GT(cast<NSNumber>(action->valueForKey(TQMRankKey).get())->intValue(),
              cast<NSNumber>(existing->valueForKey(TQMRankKey).get())->intValue())
        << "ranked after the project's last action";

    // Row 0 of section 0 is None while the search is empty: it takes the parent away and leaves
    // the action in the inbox.
    projectPicker->chooseRowAtIndexPath(indexPathForRow_inSection(0, 0).get());
    EXPECT_EQ(action->parent(), nullptr);
    EXPECT_TRUE(TQMTask::inInbox(action));

    type(projectPicker.get(), "Move house");
    // The same index path chose Taxes above. Now that text is typed it is the create row, since
    // what section 1 means depends on the search.
    projectPicker->chooseRowAtIndexPath(indexPathForRow_inSection(0, 1).get());
    context()->processPendingChanges();
    TQMProjectInfo* created = action->containingProjectRespectingInbox(false);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(cast<NSString>(created->task()->valueForKey(TQMNameKey).get())->UTF8String(), "Move house");
    EXPECT_EQ(cast<NSString>(created->valueForKey(TQMStatusKey).get())->UTF8String(), "active");
    Ref<NSMutableArray> topLevel = TQMFolderChildrenSortedByRank(context(), nullptr);
    EXPECT_EQ(topLevel->lastObject(), created) << "at the end of the top level";
}

// A row too narrow for a nested candidate's whole name shortens the folders first; the
// candidate's own name gives way only when it cannot fit by itself.
TEST_F(ToOneRelationshipControllerTest, ANarrowRowShortensTheFoldersBeforeTheOwnName) {
    TQMContext* garage = nestedContexts();
    Ref<ToOneRelationshipController> contextPicker =
        picker(inboxTask("oil the hinges"), NSArray::arrayWithObject(garage).get(), true);
    const std::string whole = "Home : Repairs and maintenance around the house : Fix the garage door";
    ASSERT_EQ(cast<NSString>(garage->valueForKey(TQMHierarchicalNameKey).get())->UTF8String(), whole);
    // This is a width for the whole row, so it can be given to the cell's frame as it is; the
    // narrower cases are measured down from it.
    const CGFloat wholeWidth = contextPicker->widthShowingWholeNames();

    EXPECT_EQ(drawnRow(contextPicker.get(), 0, wholeWidth), whole) << "room for all of it";
    // At 120 points less the cut falls inside the folder part: its start and the whole own name
    // survive, with the ellipsis just before the last separator.
    const std::string shortened = drawnRow(contextPicker.get(), 0, wholeWidth - 120);
    EXPECT_TRUE(shortened.starts_with("Home : Repairs")) << shortened;
    EXPECT_TRUE(shortened.ends_with("… : Fix the garage door")) << shortened;
    EXPECT_EQ(drawnRow(contextPicker.get(), 0, 60), "… : Fix the garage door")
        << "the own name alone is too wide: the folders are gone and drawing cuts its end";

    // A match keeps its marks on the own name while the folders give way.
    type(contextPicker.get(), "garage");
    Ref<UITableViewCell> cell =
        contextPicker->tableView_cellForRowAtIndexPath(contextPicker->tableView(), indexPathForRow_inSection(0, 0).get());
    auto* match = cast<CompletionMatchCell>(cell.get());
    ASSERT_NE(match, nullptr);
    cell->setFrame(CGRectMake(0, 0, wholeWidth - 120, 44));
    cell->layoutIfNeeded();
    Ref<NSAttributedString> drawn = match->completionMatchLabel()->attributedStringForDrawing();
    ASSERT_TRUE(drawn->string()->hasSuffix(NS("Fix the garage door")));
    // Counted from the end because the length of the shortened folders varies. In "… : Fix the
    // garage door", 23 characters long, 23 - 11 = 12 is the "g" of garage. The suffix check above
    // is what makes this index valid.
    const NSUInteger garageAt = drawn->length() - std::string_view("garage door").size();
    EXPECT_NE(drawn->attributesAtIndex_effectiveRange(garageAt, nullptr)->objectForKey(NSBackgroundColorAttributeName),
              nullptr);
}

// The editor's picker asks for the width of its longest name instead of a fixed 320 points.
TEST_F(ToOneRelationshipControllerTest, TheEditorsPopoverTakesTheWidthTheLongestNameNeeds) {
    window->setHidden(false);
    // Landscape gives the window room for a popover wider than 320 points.
    run("rotate landscape-left\nadvance 1");
    // The editor builds its own picker, so the long names have to be in the database before the
    // popover opens.
    nestedContexts();
    TQMTask* action = inboxTask("oil the hinges");
    settle();
    Ref<ActionEditor> editor = make<ActionEditor>();
    editor->setAction(action);
    editor->presentEditorAnimated(false);
    editor->selectEditorTabWithTag_animated(1, false);
    endEvent();
    auto* info = cast<ActionEditorInfoTab>(editor->editorTabWithTag(1));
    info->showContextPopover(info->contextButton());
    host.advance(0.5);
    UIPopoverController* popover = info->contextPopover();
    ASSERT_NE(popover, nullptr);
    auto* navigation = cast<UINavigationController>(popover->contentViewController());
    auto* contextPicker = navigation ? cast<ToOneRelationshipController>(navigation->topViewController()) : nullptr;
    ASSERT_NE(contextPicker, nullptr);
    const CGFloat wanted = contextPicker->widthShowingWholeNames();
    // Guards the checks below: if the names fitted in 320 points, the old fixed width could pass
    // as well.
    EXPECT_GT(wanted, 320);
    EXPECT_EQ(popover->popoverContentSize().width, wanted);
    // The width on screen may be less than the width asked for, so it is only held between 320
    // points and the window's width.
    const CGFloat shown = contextPicker->view()->bounds().size.width;
    EXPECT_GT(shown, 320) << "wider than the fixed width it had";
    EXPECT_LE(shown, window->bounds().size.width);
    editor->dismissEditorAnimated(false);
}

}  // namespace
