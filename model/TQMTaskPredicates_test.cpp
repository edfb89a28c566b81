/*
 * Checks which tasks the shared predicates select, by expected keys and for both variants. One
 * test builds inbox and project tasks with different dates and states, saves them and fetches them
 * back. Each predicate then goes through the fixture's selected(), which filters the fetched tasks
 * in memory and repeats the selection as an SQL fetch on the saved file. The save has to come
 * first, since the second reader sees only what reached the file.
 */
#include <gtest/gtest.h>

#include "model/TQMTaskPredicates.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVPredicateBuilding.h"
#include "platform/Foundation/NSCompoundPredicate.h"

using namespace tqm_test;

namespace {

Ref<NSPredicate> remaining(TQMRemainingTaskVariant variant) {
    Ref<NSMutableArray> predicates = NSMutableArray::array();
    TQMAddRemainingTaskSubpredicates(predicates, variant);
    return NSCompoundPredicate::andPredicateWithSubpredicates(predicates);
}

}  // namespace

class TQMTaskPredicatesTest : public TQMStoreTest {
protected:
    // The keys the predicate selects, in memory among the objects and in SQL from a second
    // connection to the saved file; both must agree.
    Keys selected(NSPredicate* predicate, NSArray* objects) {
        // The in-memory answer is the one returned, so the test compares its expected keys with
        // it, while the SQL answer is held against it here.
        Keys inMemory = keysOf(VYVFilterArrayWithPredicate(objects, predicate).get());
        Ref<TQMTestDataStore> reader = make<TQMTestDataStore>(owner.get());
        EXPECT_TRUE(reader->connectToURL_error(folder.url("cache.db"), nullptr));
        Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
        request->setEntity(reader->model()->entityNamed(TQMTaskEntityName));
        request->setPredicate(predicate);
        Ref<NSError> error;
        Ref<NSMutableArray> fetched = reader->editingContext()->executeFetchRequest_error(request, &error);
        EXPECT_TRUE(fetched) << (error ? error->description()->UTF8String() : "");
        EXPECT_EQ(keysOf(fetched.get()), inMemory) << predicate->description()->UTF8String();
        return inMemory;
    }
};

TEST_F(TQMTaskPredicatesTest, RemainingDueSoonAndOverdueTasks) {
    // The save derives the flags the predicates read from each action's dates and its project.
    NSTimeInterval now = make<NSDate>()->timeIntervalSinceReferenceDate();
    auto at = [&](double offset) { return NSDate::dateWithTimeIntervalSinceReferenceDate(now + offset); };
    // Parents are objects of the same entity, so the project's root task is taken, not the
    // project. It carries the project's key, which is why "holder" and "plainProject" turn up
    // among the selected tasks.
    id holder = project("holder")->valueForKey(TQMTaskKey);
    id held = project("held", {{TQMStatusKey, TQMStatusInactive}})->valueForKey(TQMTaskKey);
    auto in = [](id parent) { return std::pair<NSString*, id>{TQMParentKey, parent}; };
    task("inbox", {{TQMInInboxKey, yes()}});
    task("inProject", {in(holder)});
    task("onHold", {in(held)});
    task("done", {in(holder), {TQMDateCompletedKey, NSDate::dateWithTimeIntervalSinceReferenceDate(1)}});
    project("singles", {{TQMContainsSingletonActionsKey, yes()}});
    project("plainProject");
    task("soon", {in(holder), {TQMDateDueKey, at(3600)}});
    task("soonInbox", {{TQMInInboxKey, yes()}, {TQMDateDueKey, at(3600)}});
    // It starts in half an hour and is due in an hour: still remaining, but the future start keeps
    // it out of due soon.
    task("soonLater", {in(holder), {TQMDateDueKey, at(3600)}, {TQMDateToStartKey, at(1800)}});
    task("late", {in(holder), {TQMDateDueKey, at(-3600)}});
    // Its start lies ahead as well, yet it is expected as overdue: the overdue predicate does not
    // wait for the start date.
    task("lateInbox", {{TQMInInboxKey, yes()}, {TQMDateDueKey, at(-3600)}, {TQMDateToStartKey, at(3600)}});
    ASSERT_TRUE(save());
    Ref<NSArray> tasks = fetch(TQMTaskEntityName);

    EXPECT_EQ(selected(remaining(TQMRemainingTaskVariantWithInbox), tasks),
              (Keys{"holder", "inProject", "inbox", "late", "lateInbox", "plainProject", "soon", "soonInbox",
                    "soonLater"}));
    // The three inbox tasks drop out, which takes the nine keys above to six.
    EXPECT_EQ(selected(remaining(TQMRemainingTaskVariantProjectsOnly), tasks),
              (Keys{"holder", "inProject", "late", "plainProject", "soon", "soonLater"}));
    EXPECT_EQ(selected(TQMDueSoonTaskPredicate(TQMRemainingTaskVariantWithInbox), tasks), (Keys{"soon", "soonInbox"}));
    EXPECT_EQ(selected(TQMDueSoonTaskPredicate(TQMRemainingTaskVariantProjectsOnly), tasks), Keys{"soon"});
    EXPECT_EQ(selected(TQMOverdueTaskPredicate(TQMRemainingTaskVariantWithInbox), tasks), (Keys{"late", "lateInbox"}));
    EXPECT_EQ(selected(TQMOverdueTaskPredicate(TQMRemainingTaskVariantProjectsOnly), tasks), Keys{"late"});
    // Compares pointers: a second call has to return the same instance.
    EXPECT_EQ(TQMDueSoonTaskPredicate(TQMRemainingTaskVariantWithInbox),
              TQMDueSoonTaskPredicate(TQMRemainingTaskVariantWithInbox));
}
