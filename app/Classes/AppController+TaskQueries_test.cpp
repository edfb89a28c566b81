// The delegate's task queries: empty answers without a store, the date predicates' boundaries
// evaluated in memory and as SQL by the object database, the context lists by view style and
// parent filter, the children of folders, and the forecast badge.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/TestSupport/TaskQueryFixture.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMSettingWrapper.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSPredicate.h"
#include "platform/UIKit/UIColor.h"

namespace {

using Keys = std::vector<std::string>;

// The order of the list is kept, for the tests that check ranks. A null list gives no keys, just
// like an empty one, so a test that must tell the two apart has to compare the pointer itself.
Keys keysOf(NSArray* objects) {
    Keys keys;
    if (objects)
        for (const id& object : objects->objects())
            keys.push_back(cast<NSString>(object->valueForKey(NS("persistentIdentifier")).get())->UTF8String());
    return keys;
}

// For results whose order is not under test. The order is that of the bytes, capitals before small
// letters, and expected lists must be written the same way: dueAtEnd stands before dueAtStart.
Keys sortedKeys(NSArray* objects) {
    Keys keys = keysOf(objects);
    std::sort(keys.begin(), keys.end());
    return keys;
}

Ref<NSDate> at(double seconds) { return NSDate::dateWithTimeIntervalSinceReferenceDate(seconds); }

// Each test gets a fresh fixture, with no store until it calls openStore(); the first test depends
// on that.
class TaskQueries : public vorn_test::TaskQueryFixture {
protected:
    // The tasks that satisfy the predicate, as the database selects them and as memory does.
    std::pair<Keys, Keys> selected(NSPredicate* predicate) {
        // One request serves twice: with the predicate the database does the selecting, then
        // without it every task is fetched and the predicate is evaluated on each object. A
        // difference between the two lists means that the SQL translation and the evaluation in
        // memory disagree.
        Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
        request->setEntity(store->model()->entityNamed(TQMTaskEntityName));
        request->setPredicate(predicate);
        Ref<NSError> error;
        Ref<NSMutableArray> fromDatabase = context->executeFetchRequest_error(request, &error);
        // The check does not stop the test. After a failed fetch the database's keys come out
        // empty and the comparison in the caller fails as well.
        EXPECT_TRUE(fromDatabase) << (error ? error->description()->UTF8String() : "");
        request->setPredicate(nullptr);
        Ref<NSMutableArray> all = context->executeFetchRequest_error(request, &error);
        Ref<NSMutableArray> inMemory = NSMutableArray::array();
        for (const id& task : all->objects())
            if (predicate->evaluateWithObject(task))
                inMemory->addObject(task);
        return {sortedKeys(fromDatabase), sortedKeys(inMemory)};
    }
};

// openStore() is not called here. The queries still have to return a list, as count() is called on
// the result directly.
TEST_F(TaskQueries, WithoutAStoreEveryListIsEmpty) {
    EXPECT_EQ(controller->inboxTasks()->count(), 0u);
    EXPECT_EQ(controller->filteredInboxTasks()->count(), 0u);
    EXPECT_EQ(controller->flattenedRemainingInboxTasks()->count(), 0u);
    EXPECT_EQ(controller->flaggedTasks()->count(), 0u);
    EXPECT_EQ(controller->dueSoonTasks()->count(), 0u);
    EXPECT_EQ(controller->overdueTasks()->count(), 0u);
    EXPECT_EQ(controller->forecastTasks()->count(), 0u);
    EXPECT_EQ(controller->allContexts()->count(), 0u);
    EXPECT_EQ(controller->activeContexts()->count(), 0u);
    EXPECT_EQ(controller->allProjects()->count(), 0u);
    EXPECT_EQ(controller->tasksInContext(nullptr)->count(), 0u);
    EXPECT_EQ(controller->matchingChildrenForParentFolder(nullptr)->count(), 0u);
    // The same colour as with an open store that holds nothing overdue.
    EXPECT_TRUE(controller->forecastBadgeColor()->isEqual(UIColor_VornExtensions::urgentBadgeColor()));
}

// The range runs from 1000 to 2000 and the clock stands at 1500, so each task below lies on a
// boundary or just to one side of a rule.
TEST_F(TaskQueries, DatePredicatesKeepTheirBoundariesInMemoryAndInSQL) {
    openStore();
    TQMProjectInfo* active = project("active");
    TQMProjectInfo* onHold = project("onHold", nullptr, {{TQMStatusKey, TQMStatusInactive}});
    // Makes an inbox task and sets its dates by key, so a case needs to name only the values that
    // matter to it.
    auto inbox = [&](const char* key, std::initializer_list<std::pair<NSString*, id>> values) {
        TQMTask* made = task(key, {{TQMInInboxKey, NSNumber::numberWithBool(true)}});
        for (const auto& [name, value] : values)
            made->setValue_forKey(value, name);
    };
    inbox("dueAtStart", {{TQMDateDueKey, at(1000)}});
    inbox("dueAtEnd", {{TQMDateDueKey, at(2000)}});
    // Due at 1500, inside the range, so only the completion keeps it out of the overdue list.
    inbox("dueCompleted", {{TQMDateDueKey, at(1500)}, {TQMDateCompletedKey, at(1400)}});
    inbox("startsNoDue", {{TQMDateToStartKey, at(1200)}});
    // Starts inside the range but is due at 500, before the range begins. That bars it from the
    // startable range, while startable now looks at the start date alone and takes it.
    inbox("startsDueBefore", {{TQMDateToStartKey, at(1200)}, {TQMDateDueKey, at(500)}});
    // Starts exactly at the clock's 1500: inside the startable range, but not yet startable now.
    // Its due date of 1800 also puts it in the overdue range.
    inbox("startsNow", {{TQMDateToStartKey, at(1500)}, {TQMDateDueKey, at(1800)}});
    TQMTask* inProject = task("inActiveProject", {{TQMDateDueKey, at(1500)}});
    ASSERT_TRUE(inProject->setParent_error(active->task(), nullptr));
    // Same due date as inActiveProject; only the status of the project above differs, and that
    // alone keeps it from being overdue.
    TQMTask* onHoldAction = task("inProjectOnHold", {{TQMDateDueKey, at(1500)}});
    ASSERT_TRUE(onHoldAction->setParent_error(onHold->task(), nullptr));
    save();
    // Set before the predicates are built below, since predicateForItemsStartable takes no date
    // and has to find the present moment by itself.
    host.clock().set(1500);

    const struct {
        const char* name;
        Ref<NSPredicate> predicate;
        Keys expected;
    } cases[] = {
        // Due exactly at the start is in, exactly at the end out; completed and on-hold never.
        {"overdue between", AppController::predicateForItemsOverdueBetweenStartDate_endDate(at(1000), at(2000)),
         {"dueAtStart", "inActiveProject", "startsNow"}},
        // Starting in the range: in when due from the start on, or without a due date.
        {"startable between", AppController::predicateForItemsStartableBetweenStartDate_endDate(at(1000), at(2000)),
         {"startsNoDue", "startsNow"}},
        // Without a start date, or one before now; starting exactly now is not yet.
        {"startable now", AppController::predicateForItemsStartable(),
         {"active", "dueAtEnd", "dueAtStart", "dueCompleted", "inActiveProject", "inProjectOnHold", "onHold",
          "startsDueBefore", "startsNoDue"}},
    };
    // Both ways of selecting are held to the same expected list, and the case's name is printed
    // with a failure.
    for (const auto& c : cases) {
        auto [fromDatabase, inMemory] = selected(c.predicate);
        EXPECT_EQ(fromDatabase, c.expected) << c.name;
        EXPECT_EQ(inMemory, c.expected) << c.name;
    }
}

// The tree is work with group and done below it, and leaf below group. All three actions carry the
// context, so only completion and having children can separate them.
TEST_F(TaskQueries, ContextListsFollowTheViewStyleAndTheParentSetting) {
    openStore();
    TQMContext* office = contextObject("office");
    TQMProjectInfo* work = project("work");
    TQMTask* group = task("group", {{TQMContextKey, office}});
    ASSERT_TRUE(group->setParent_error(work->task(), nullptr));
    TQMTask* leaf = task("leaf", {{TQMContextKey, office}});
    ASSERT_TRUE(leaf->setParent_error(group, nullptr));
    TQMTask* done = task("done", {{TQMContextKey, office}, {TQMDateCompletedKey, at(10)}});
    ASSERT_TRUE(done->setParent_error(work->task(), nullptr));
    save();

    // With parents shown, group is listed beside its own child leaf.
    TQMSettingWrapper::settingWrapperForEditingContext(context)->setObject_forKey(NSNumber::numberWithBool(true),
                                                                                  NS("ContextModeShowsParents"));
    EXPECT_EQ(sortedKeys(controller->tasksInContext_forViewStyle(office, AppViewStyleAll)),
              (Keys{"done", "group", "leaf"}));
    EXPECT_EQ(sortedKeys(controller->tasksInContext_forViewStyle(office, AppViewStyleRemaining)), (Keys{"group", "leaf"}));
    // Style 4 is answered with null and not with an empty list; keysOf would hide that difference.
    EXPECT_EQ(controller->tasksInContext_forViewStyle(office, 4), nullptr);

    TQMSettingWrapper::settingWrapperForEditingContext(context)->setObject_forKey(NSNumber::numberWithBool(false),
                                                                                  NS("ContextModeShowsParents"));
    EXPECT_TRUE(AppController::_shouldFilterParentsInContextMode());
    // Now group drops out because it has a child. The completed done has none and stays, as the
    // style is still the one for all.
    EXPECT_EQ(sortedKeys(controller->tasksInContext_forViewStyle(office, AppViewStyleAll)), (Keys{"done", "leaf"}));
    EXPECT_EQ(keysOf(controller->allContexts()), Keys{"office"});
}

// Created in another order than their ranks, which run finished 0, dropped 1, garden 2, home 3, so
// a list in order of creation would fail.
TEST_F(TaskQueries, FolderChildrenMatchTheViewStyleInRankOrder) {
    openStore();
    TQMFolder* home = folderObject("home", {{TQMRankKey, NSNumber::numberWithInt(3)}});
    folderObject("dropped", {{TQMRankKey, NSNumber::numberWithInt(1)}, {TQMStatusKey, TQMStatusDropped}});
    project("garden", nullptr, {{TQMRankKey, NSNumber::numberWithInt(2)}});
    project("finished", nullptr, {{TQMRankKey, NSNumber::numberWithInt(0)}, {TQMStatusKey, TQMStatusDone}});
    project("inside", home);
    save();

    // A null parent asks for the top level. Folders and projects are ranked together there, and
    // inside is missing because it belongs to home.
    EXPECT_EQ(keysOf(controller->matchingChildrenForParentFolder_forViewStyle(nullptr, AppViewStyleAll)),
              (Keys{"finished", "dropped", "garden", "home"}));
    // The dropped folder and the finished project go; the other two keep their order.
    EXPECT_EQ(keysOf(controller->matchingChildrenForParentFolder_forViewStyle(nullptr, AppViewStyleRemaining)),
              (Keys{"garden", "home"}));
    EXPECT_EQ(keysOf(controller->matchingChildrenForParentFolder_forViewStyle(home, AppViewStyleRemaining)),
              Keys{"inside"});
}

TEST_F(TaskQueries, InboxAndForecastFollowEditsOfTheCurrentEvent) {
    // Far beyond the due date of 10 used below, so that late is already past due when it is made.
    host.clock().set(100000);
    openStore();
    save();
    EXPECT_TRUE(controller->forecastBadgeColor()->isEqual(UIColor_VornExtensions::urgentBadgeColor()));
    task("late", {{TQMInInboxKey, NSNumber::numberWithBool(true)}, {TQMDateDueKey, at(10)}});
    task("second", {{TQMInInboxKey, NSNumber::numberWithBool(true)}, {TQMRankKey, NSNumber::numberWithInt(5)}});
    // Not saved: the queries process the pending changes first.
    EXPECT_EQ(keysOf(controller->inboxTasks()), (Keys{"late", "second"}));
    // Whether a date has passed is the model's timers' business.
    save();
    // Run by hand once the task is saved, so that the passed due date counts before the overdue
    // queries ask.
    store->caches()->processElapsedDateTimers();
    // The task second has no due date and so never becomes overdue, though it is in the inbox.
    EXPECT_EQ(keysOf(controller->overdueTasks()), Keys{"late"});
    EXPECT_EQ(keysOf(controller->forecastTasks()), Keys{"late"});
    // One overdue task is enough to turn the badge from the urgent colour seen above to the
    // overdue one.
    EXPECT_TRUE(controller->forecastBadgeColor()->isEqual(UIColor_VornExtensions::overdueBadgeColor()));
}

}  // namespace
