/*
 * Checks how the caches' inbox processing decides which items leave the inbox, where they go and
 * which empty tasks are deleted. The tests put tasks in the inbox, choose the settings, run the
 * processing and then read back the inbox, the parents and the rank order. Items without a project
 * go to a default project, which a test either prepares or leaves to be made on demand.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/TQMContainerDescription.h"
#include "model/TQMLiveFetch.h"
#include "model/TQMSettingWrapper.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSUndoManager.h"

using namespace tqm_test;

namespace {

class TQMInboxProcessingTest : public TQMStoreTest {
protected:
    // The extra values are set one after another on a task that already exists and is flagged as
    // in the inbox.
    TQMTask* inboxItem(const char* key, std::initializer_list<std::pair<NSString*, id>> values = {}) {
        TQMTask* item = task(key, {{TQMInInboxKey, yes()}});
        for (const auto& [name, value] : values)
            item->setValue_forKey(value, name);
        return item;
    }
    // A project holding single actions that the setting names as the default.
    TQMProjectInfo* defaultProject() {
        TQMProjectInfo* singles = project("singles", {{TQMContainsSingletonActionsKey, yes()}});
        caches->setDefaultSingletonProject(singles);
        return singles;
    }
    // Expected lists give the keys alphabetically, whatever the order in which a test makes the
    // items.
    Keys inboxKeys() { return keysOf(caches->inboxTaskFetch()->objects()); }
    // The keys of the children of the task in rank order.
    Keys childrenInOrder(TQMTask* parent) {
        // The caches look up children by container description, so the task is wrapped in one
        // together with its entity name.
        Ref<TQMContainerDescription> description =
            TQMContainerDescription::containerDescriptionWithContainer_entityName(parent, TQMTaskEntityName);
        Keys keys;
        Ref<NSMutableArray> children = caches->allChildrenForContainerDescriptionSortedByRank(description);
        for (NSObject* child : *children)
            keys.push_back(keyOf(child));
        return keys;
    }
    // A project's root task answers with the key of the project, so an item in the default project
    // gives "singles". An item without a parent gives an empty string.
    static std::string parentOf(TQMTask* item) {
        TQMTreeObject* parent = item->parent();
        return parent ? keyOf(parent) : "";
    }
};

// One value of the assignment setting with the keys of the items that must still be in the inbox
// after processing.
struct RuleCase {
    NSInteger rule;
    Keys stayInInbox;
};

// Joins the inbox helpers with the parameter support, so that one test body runs once for each
// rule.
class TQMInboxRuleTest : public TQMInboxProcessingTest, public ::testing::WithParamInterface<RuleCase> {};

}  // namespace

// Items with neither, a context only, a project only or both leave the inbox by the rule; one
// without a project goes to the end of the default project.
TEST_P(TQMInboxRuleTest, ItemsLeaveTheInboxByTheAssignmentRule) {
    caches->setRequiredRelationshipToProcessInboxItem(GetParam().rule);
    EXPECT_EQ(caches->requiredRelationshipToProcessInboxItem(), GetParam().rule);
    TQMProjectInfo* singles = defaultProject();
    // Has a high rank, so that an item arriving in the default project must be placed behind it on
    // purpose.
    task("existing", {{TQMParentKey, singles->task()}, {TQMRankKey, NSNumber::numberWithInt(1000)}});
    TQMProjectInfo* work = project("work");
    TQMContext* place = contextObject("place");
    inboxItem("neither");
    inboxItem("contextOnly", {{TQMContextKey, place}});
    inboxItem("projectOnly", {{TQMParentKey, work->task()}});
    inboxItem("both", {{TQMParentKey, work->task()}, {TQMContextKey, place}});
    ASSERT_TRUE(save());

    caches->processInboxAndRemoveEmptyTasks(true);
    EXPECT_EQ(inboxKeys(), GetParam().stayInInbox);
    // Only contextOnly can end up in the default project: projectOnly and both have a project
    // already, and neither stays in the inbox under every rule listed.
    bool contextOnlyLeft = std::ranges::find(GetParam().stayInInbox, "contextOnly") == GetParam().stayInInbox.end();
    EXPECT_EQ(childrenInOrder(singles->task()), contextOnlyLeft ? (Keys{"existing", "contextOnly"}) : Keys{"existing"});
    // Saving must not send further items out of the inbox or bring any back.
    ASSERT_TRUE(save());
    EXPECT_EQ(inboxKeys(), GetParam().stayInInbox);
}

// Read from the expected lists, rule 0 asks for a project, 1 for a context, 2 for both and 3 for
// either one. Under rule 1, for example, contextOnly and both leave, while neither and projectOnly
// stay.
INSTANTIATE_TEST_SUITE_P(Rules, TQMInboxRuleTest,
                         ::testing::Values(RuleCase{0, {"contextOnly", "neither"}},
                                           RuleCase{1, {"neither", "projectOnly"}},
                                           RuleCase{2, {"contextOnly", "neither", "projectOnly"}},
                                           RuleCase{3, {"neither"}}));

TEST_F(TQMInboxProcessingTest, AnItemTakesItsProjectsContextAndMovesAfterTheOtherChildren) {
    TQMContext* office = contextObject("office");
    TQMProjectInfo* work = project("work");
    work->task()->setValue_forKey(office, TQMContextKey);
    task("first", {{TQMParentKey, work->task()}, {TQMRankKey, NSNumber::numberWithInt(500)}});
    // Has no context of its own and a rank of -7, which would sort it before "first" with 500.
    // Ending up behind it proves that the processing gave it a new rank.
    TQMTask* item = inboxItem("item", {{TQMParentKey, work->task()}, {TQMRankKey, NSNumber::numberWithInt(-7)}});
    ASSERT_TRUE(save());

    caches->processInboxAndRemoveEmptyTasks(false);
    EXPECT_EQ(item->valueForKey(TQMContextKey).get(), office);
    EXPECT_EQ(inboxKeys(), Keys{});
    EXPECT_EQ(childrenInOrder(work->task()), (Keys{"first", "item"}));
    ASSERT_TRUE(save());
}

TEST_F(TQMInboxProcessingTest, CompletedItemsLeaveOnlyWhenTheSettingSaysSo) {
    TQMProjectInfo* singles = defaultProject();
    // Has neither a project nor a context, so the setting for completed items is what the two
    // passes compare.
    TQMTask* done = inboxItem("done", {{TQMDateCompletedKey, NSDate::dateWithTimeIntervalSinceReferenceDate(5)}});
    ASSERT_TRUE(save());

    // The first pass shows that the item stays while the setting is off; otherwise the second
    // would prove little.
    caches->setProcessCompletedInboxItems(false);
    caches->processInboxAndRemoveEmptyTasks(true);
    EXPECT_EQ(inboxKeys(), Keys{"done"});

    caches->setProcessCompletedInboxItems(true);
    EXPECT_TRUE(caches->processCompletedInboxItems());
    caches->processInboxAndRemoveEmptyTasks(true);
    EXPECT_EQ(inboxKeys(), Keys{});
    EXPECT_EQ(parentOf(done), "singles");
    // The same parent once by key and once by identity: it is the root task of the project, not
    // the project object.
    EXPECT_EQ(done->parent(), singles->task());
}

TEST_F(TQMInboxProcessingTest, ItemsWithoutAProjectShareOneDefaultProjectMadeOnDemand) {
    // Under this rule a context is enough to leave the inbox, so both items need a project
    // although none has been made.
    caches->setRequiredRelationshipToProcessInboxItem(1);
    TQMContext* place = contextObject("place");
    TQMTask* a = inboxItem("a", {{TQMContextKey, place}});
    TQMTask* b = inboxItem("b", {{TQMContextKey, place}});
    ASSERT_TRUE(save());

    caches->processInboxAndRemoveEmptyTasks(true);
    Ref<NSMutableArray> projects = fetch(TQMProjectInfoEntityName);
    // Two items needed a default project, so a count of 1 shows that the second used the one made
    // for the first.
    ASSERT_EQ(projects->count(), 1u);
    auto* made = cast<TQMProjectInfo>(projects->objectAtIndex(0));
    EXPECT_EQ(std::string(cast<NSString>(made->task()->valueForKey(TQMNameKey).get())->UTF8String()), "Miscellaneous");
    // The new project must also be registered as the default, or a later run could not find it
    // again.
    EXPECT_TRUE(caches->isDefaultSingletonProject(made));
    EXPECT_EQ(a->parent(), made->task());
    EXPECT_EQ(b->parent(), made->task());
    EXPECT_EQ(inboxKeys(), Keys{});
}

TEST_F(TQMInboxProcessingTest, EmptyActionsAreDeletedAndItemsDeletedWithThemAreSkipped) {
    TQMProjectInfo* work = project("work");
    TQMTask* blank = task("blank", {{TQMNameKey, NS("")}, {TQMParentKey, work->task()}});
    TQMTask* noted = task("noted", {{TQMNameKey, NS("")}, {TQMParentKey, work->task()}});
    // The note is all that tells this task from the blank one, and it must be enough to keep it.
    noted->setPlainTextNote(NS("keep me"));
    ASSERT_TRUE(save());
    // An empty inbox item holding an empty child: the child, later in the list, goes with it.
    TQMTask* outer = inboxItem("outer", {{TQMNameKey, NS("")}});
    TQMTask* inner = task("inner", {{TQMNameKey, NS("")}, {TQMInInboxKey, yes()}});
    inner->setParent(outer);
    Ref<NSArray> items = NSArray::arrayWithObjects({inner, outer});

    // The inner task is reached in two ways, as an item of the list and as a child of the outer
    // one. Both must be gone afterwards, and the call must cope with an item that is already
    // deleted.
    caches->processInboxItems_removeEmptyTasks(items, true);
    EXPECT_TRUE(outer->hasBeenDeletedOrInvalidated());
    EXPECT_TRUE(inner->hasBeenDeletedOrInvalidated());

    // The blank task is not in the inbox but in a project, so this pair of runs shows that the
    // flag also covers empty tasks outside the inbox.
    caches->processInboxAndRemoveEmptyTasks(false);
    EXPECT_FALSE(blank->hasBeenDeletedOrInvalidated()) << "kept without the flag";
    caches->processInboxAndRemoveEmptyTasks(true);
    EXPECT_TRUE(blank->hasBeenDeletedOrInvalidated());
    EXPECT_FALSE(noted->hasBeenDeletedOrInvalidated());
    ASSERT_TRUE(save());
}

TEST_F(TQMInboxProcessingTest, UndoingAMoveOutOfTheInboxIsNotRedoneAtOnce) {
    // Gives the item somewhere to go. With its context and rule 1 it would leave the inbox in a
    // normal run, so only the undo can hold it back.
    defaultProject();
    TQMTask* item = inboxItem("item", {{TQMContextKey, contextObject("place")}});
    caches->setRequiredRelationshipToProcessInboxItem(1);
    ASSERT_TRUE(save());
    NSUndoManager* undo = context->undoManager();
    ASSERT_TRUE(undo);
    // Only the step below is undone, not the making of the item.
    undo->removeAllActions();
    undo->beginUndoGrouping();
    // The handler runs inside undo(), so the processing is called while the manager is undoing. If
    // it went ahead then, the item would leave the inbox again at once.
    undo->registerUndoWithTarget_handler(item, [this](NSObject*) { caches->processInboxAndRemoveEmptyTasks(true); });
    undo->endUndoGrouping();
    undo->undo();
    EXPECT_EQ(inboxKeys(), Keys{"item"});
}
