// The search-or-create picker over an open database: what the table lists while the user types,
// and what each kind of row writes.
#include <gtest/gtest.h>

#include "app/Classes/Editors/CompletionMatchCell.h"
#include "app/Classes/Editors/EditorModelAccess.h"
#include "app/Classes/Editors/ToOneRelationshipController.h"
#include "app/TestSupport/EditorFixture.h"
#include "model/TQMFolder.h"
#include "model/TQMRankSortDescriptors.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UITableViewCell.h"

namespace {

using vorn_test::EditorFixture;

class ToOneRelationshipControllerTest : public EditorFixture, public ToOneRelationshipControllerDelegate {
protected:
    Ref<ToOneRelationshipController> picker(NSObject* object, NSArray* candidates, bool contexts) {
        Ref<ToOneRelationshipController> made = make<ToOneRelationshipController>();
        made->setObject(object);
        made->setDelegate(this);
        made->setDestinationTitleKey(TQMNameKey);
        made->setRelationshipKey(contexts ? TQMContextKey : NS("project"));
        made->setDestinationEntityName(contexts ? TQMContextEntityName : nullptr);
        made->setMasterList(candidates);
        made->view();
        made->viewWillAppear(false);
        return made;
    }
    void type(ToOneRelationshipController* picker, const char* text) {
        picker->searchBar()->setText(NSString::stringWithUTF8String(text));
        picker->searchBar_textDidChange(picker->searchBar(), picker->searchBar()->text());
        host.advance(0);
    }
    // Each section's rows as their text.
    std::vector<std::vector<std::string>> rows(ToOneRelationshipController* picker) {
        std::vector<std::vector<std::string>> sections(2);
        for (NSInteger section = 0; section < 2; ++section)
            for (NSInteger row = 0; row < picker->tableView_numberOfRowsInSection(picker->tableView(), section); ++row) {
                Ref<UITableViewCell> cell = picker->tableView_cellForRowAtIndexPath(
                    picker->tableView(), indexPathForRow_inSection(row, section).get());
                if (auto* match = cast<CompletionMatchCell>(cell.get()))
                    sections[section].push_back(std::string("~") + match->completionMatch()->string()->UTF8String());
                else
                    sections[section].push_back(cell->textLabel()->text()->UTF8String());
            }
        return sections;
    }
    void toOneRelationshipController_didChangeRelationshipOnObject(ToOneRelationshipController*, NSObject*) override {
        ++reports;
    }
    int reports = 0;
};

TEST_F(ToOneRelationshipControllerTest, ListsNoneAndEveryCandidateThenMatchesAndTheCreateRowAsTheUserTypes) {
    TQMTask* action = inboxTask("errand");
    Ref<NSArray> contexts = NSArray::arrayWithObjects({contextObject("Office"), contextObject("Home"),
                                                       contextObject("Phone")});
    settle();
    Ref<ToOneRelationshipController> contextPicker = picker(action, contexts.get(), true);
    using Rows = std::vector<std::vector<std::string>>;
    EXPECT_EQ(rows(contextPicker.get()), (Rows{{"None"}, {"Office", "Home", "Phone"}}));

    contextPicker->searchBar()->setText(NS("o"));
    contextPicker->searchBar_textDidChange(contextPicker->searchBar(), NS("o"));
    EXPECT_TRUE(contextPicker->matches()->count() == 0) << "the refilter waits for the next turn of the run loop";
    host.advance(0);
    EXPECT_EQ(rows(contextPicker.get())[1], std::vector<std::string>{"Create \"o\""});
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
    Ref<ToOneRelationshipController> contextPicker =
        picker(action, NSArray::arrayWithObjects({first, second}).get(), true);
    type(contextPicker.get(), "sto");
    ASSERT_EQ(contextPicker->matches()->count(), 2u);
    for (NSUInteger index = 0; index < 2; ++index) {
        NSObject* candidate = contextPicker->candidateForMatchAtIndex(index);
        contextPicker->chooseRowAtIndexPath(indexPathForRow_inSection(static_cast<NSInteger>(index), 0).get());
        EXPECT_EQ(action->valueForKey(TQMContextKey).get(), candidate) << "match " << index;
    }
    EXPECT_NE(contextPicker->candidateForMatchAtIndex(0), contextPicker->candidateForMatchAtIndex(1));
    EXPECT_EQ(reports, 2);
}

TEST_F(ToOneRelationshipControllerTest, CreatingAContextRanksItAfterEveryTopLevelContext) {
    TQMTask* action = inboxTask("errand");
    Ref<NSArray> contexts = NSArray::arrayWithObjects({contextObject("Office"), contextObject("Home")});
    settle();
    Ref<ToOneRelationshipController> contextPicker = picker(action, contexts.get(), true);
    type(contextPicker.get(), "Garden");
    contextPicker->chooseRowAtIndexPath(indexPathForRow_inSection(0, 1).get());
    auto* created = cast<TQMContext>(action->valueForKey(TQMContextKey).get());
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(cast<NSString>(created->valueForKey(TQMNameKey).get())->UTF8String(), "Garden");
    EXPECT_EQ(created->parent(), nullptr);
    for (NSUInteger index = 0; index < contexts->count(); ++index)
        EXPECT_GT(cast<NSNumber>(created->valueForKey(TQMRankKey).get())->longLongValue(),
                  cast<NSNumber>(contexts->objectAtIndex(index)->valueForKey(TQMRankKey).get())->longLongValue());
}

TEST_F(ToOneRelationshipControllerTest, ProjectRowsAssignTheActionAfterTheProjectsLastActionOrBackToTheInbox) {
    TQMTask* action = inboxTask("file receipts");
    TQMProjectInfo* taxes = project("Taxes");
    TQMTask* existing = task("gather forms");
    settle();
    EditorMakeLastActionOfTask(existing, taxes->task());
    existing->setValue_forKey(NSNumber::numberWithBool(false).get(), TQMInInboxKey);
    settle();

    Ref<ToOneRelationshipController> projectPicker =
        picker(action, NSArray::arrayWithObject(taxes->task()).get(), false);
    EXPECT_EQ(projectPicker->keyboardDownDefaultsKey()->UTF8String(), "ToOneKeyboardDown:(null)");
    projectPicker->chooseRowAtIndexPath(indexPathForRow_inSection(0, 1).get());
    context()->processPendingChanges();
    EXPECT_EQ(action->parent(), taxes->task());
    EXPECT_TRUE(TQMTask::inInbox(action)) << "an inbox item keeps its place in the inbox, assigned to the project";
    EXPECT_EQ(action->assignedProjectTask(), taxes->task());
    EXPECT_GT(cast<NSNumber>(action->valueForKey(TQMRankKey).get())->intValue(),
              cast<NSNumber>(existing->valueForKey(TQMRankKey).get())->intValue())
        << "ranked after the project's last action";

    projectPicker->chooseRowAtIndexPath(indexPathForRow_inSection(0, 0).get());
    EXPECT_EQ(action->parent(), nullptr);
    EXPECT_TRUE(TQMTask::inInbox(action));

    type(projectPicker.get(), "Move house");
    projectPicker->chooseRowAtIndexPath(indexPathForRow_inSection(0, 1).get());
    context()->processPendingChanges();
    TQMProjectInfo* created = action->containingProjectRespectingInbox(false);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(cast<NSString>(created->task()->valueForKey(TQMNameKey).get())->UTF8String(), "Move house");
    EXPECT_EQ(cast<NSString>(created->valueForKey(TQMStatusKey).get())->UTF8String(), "active");
    Ref<NSMutableArray> topLevel = TQMFolderChildrenSortedByRank(context(), nullptr);
    EXPECT_EQ(topLevel->lastObject(), created) << "at the end of the top level";
}

}  // namespace
