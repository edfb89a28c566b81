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
    auto active = [] { return std::pair<NSString*, id>{TQMEffectiveContainingProjectInfoActiveKey, yes()}; };
    // Actions stand in a project, which the save would otherwise send them out of to the inbox.
    id holder = project("holder")->valueForKey(TQMTaskKey);
    auto filed = [&] { return std::pair<NSString*, id>{TQMParentKey, holder}; };
    task("inbox", {{TQMInInboxKey, yes()}});
    task("inProject", {active(), filed()});
    task("onHold", {filed()});
    task("done", {active(), filed(), {TQMDateCompletedKey, NSDate::dateWithTimeIntervalSinceReferenceDate(1)}});
    TQMProjectInfo* singles = project("singles", {{TQMContainsSingletonActionsKey, yes()}});
    cast<TQMTask>(singles->valueForKey(TQMTaskKey))->setValue_forKey(yes(), TQMEffectiveContainingProjectInfoActiveKey);
    cast<TQMTask>(singles->valueForKey(TQMTaskKey))
        ->setValue_forKey(yes(), TQMContainingProjectContainsSingletonsKey);
    TQMProjectInfo* plain = project("plainProject");
    cast<TQMTask>(plain->valueForKey(TQMTaskKey))->setValue_forKey(yes(), TQMEffectiveContainingProjectInfoActiveKey);
    task("soon", {active(), filed(), {TQMIsDueSoonKey, yes()}});
    // Inbox items take their due state from their dates at the save.
    NSTimeInterval now = make<NSDate>()->timeIntervalSinceReferenceDate();
    task("soonInbox", {{TQMInInboxKey, yes()}, {TQMDateDueKey, NSDate::dateWithTimeIntervalSinceReferenceDate(now + 3600)}});
    task("soonLater", {active(), filed(), {TQMIsDueSoonKey, yes()}, {TQMBlockedByFutureStartDateKey, yes()}});
    task("late", {active(), filed(), {TQMIsDueSoonKey, yes()}, {TQMIsOverdueKey, yes()}});
    task("lateInbox", {{TQMInInboxKey, yes()},
                       {TQMDateDueKey, NSDate::dateWithTimeIntervalSinceReferenceDate(now - 3600)},
                       {TQMDateToStartKey, NSDate::dateWithTimeIntervalSinceReferenceDate(now + 3600)}});
    ASSERT_TRUE(save());
    Ref<NSArray> tasks = fetch(TQMTaskEntityName);

    EXPECT_EQ(selected(remaining(TQMRemainingTaskVariantWithInbox), tasks),
              (Keys{"inProject", "inbox", "late", "lateInbox", "plainProject", "soon", "soonInbox", "soonLater"}));
    EXPECT_EQ(selected(remaining(TQMRemainingTaskVariantProjectsOnly), tasks),
              (Keys{"inProject", "late", "plainProject", "soon", "soonLater"}));
    EXPECT_EQ(selected(TQMDueSoonTaskPredicate(TQMRemainingTaskVariantWithInbox), tasks), (Keys{"soon", "soonInbox"}));
    EXPECT_EQ(selected(TQMDueSoonTaskPredicate(TQMRemainingTaskVariantProjectsOnly), tasks), Keys{"soon"});
    EXPECT_EQ(selected(TQMOverdueTaskPredicate(TQMRemainingTaskVariantWithInbox), tasks), (Keys{"late", "lateInbox"}));
    EXPECT_EQ(selected(TQMOverdueTaskPredicate(TQMRemainingTaskVariantProjectsOnly), tasks), Keys{"late"});
    EXPECT_EQ(TQMDueSoonTaskPredicate(TQMRemainingTaskVariantWithInbox),
              TQMDueSoonTaskPredicate(TQMRemainingTaskVariantWithInbox));
}
