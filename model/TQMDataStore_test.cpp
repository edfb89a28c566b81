/*
 * Checks how a data store ties its editing context, database, undo manager, metadata and caches
 * together, and what is left of them once it has gone. The fixture supplies an open store with its
 * context, caches, owner and folder; the tests drive these through saves, reconnects and
 * invalidation and read the state back. Two helpers watch from outside the store: one counts the
 * database's connection notices, the other asks SQLite how it would run a statement. Tests that
 * end a store hold the database, context or fetch they still need in references of their own.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "model/TQMErrors.h"
#include "model/TQMLiveFetch.h"
#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "model/TQMTaskElapsedDateController.h"
#include "platform/Foundation/NSNotificationCenter.h"

using namespace tqm_test;

namespace {

// Counts the database's connection notices.
class ConnectionNotices {
public:
    explicit ConnectionNotices(VYVDatabase* database) : _observer(make<NSObject>()) {
        // Naming the database as the notice's object keeps the connections of other databases out
        // of the count.
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            _observer, [this](NSNotification*) { ++count; }, VYVDatabaseConnectedURLChanged, database);
    }
    // The registered block captures this object, so the registration must end with it; a later
    // notice would otherwise count into a destroyed object.
    ~ConnectionNotices() { NSNotificationCenter::defaultCenter()->removeObserver(_observer); }
    int count = 0;

private:
    Ref<NSObject> _observer;
};

// How SQLite means to run the statement: the detail of each step, one a line.
std::string queryPlanOf(sqlite3* handle, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    std::string plan;
    // When preparing fails SQLite leaves the statement null, so this early return has nothing to
    // finalize. The message takes the place of the plan and shows up in the failed expectation.
    if (sqlite3_prepare_v2(handle, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &statement, nullptr) != SQLITE_OK)
        return "cannot plan: " + std::string(sqlite3_errmsg(handle));
    // Column 3 of an EXPLAIN QUERY PLAN row is the readable detail, such as "SEARCH Task USING
    // INDEX ...".
    while (sqlite3_step(statement) == SQLITE_ROW)
        plan += reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)) + std::string("\n");
    sqlite3_finalize(statement);
    return plan;
}

}  // namespace

class TQMDataStoreTest : public TQMStoreTest {};

TEST_F(TQMDataStoreTest, EachEditingContextFindsItsOwnStore) {
    // The second store shares the owner with the fixture's store, so a lookup that went by owner
    // could not tell the two apart.
    Ref<TQMTestDataStore> second = make<TQMTestDataStore>(owner.get());
    ASSERT_TRUE(second->isUsable());
    EXPECT_EQ(TQMDataStore::dataStoreForEditingContext(context), store.get());
    EXPECT_EQ(TQMDataStore::dataStoreForEditingContext(second->editingContext()), second.get());
    EXPECT_EQ(TQMDataStore::dataStoreForManagedObject(task("t")), store.get());

    // This context uses the store's own database but was not made by the store. Finding no store
    // for it shows that the lookup goes by the context and not by the database.
    Ref<VYVEditingContext> stranger = make<VYVEditingContext>()->initWithDatabase(store->database());
    EXPECT_EQ(TQMDataStore::dataStoreForEditingContext(stranger), nullptr);
    EXPECT_EQ(TQMDataStore::dataStoreForEditingContext(nullptr), nullptr);

    // The context is held here because the store gives it up when invalidated, and the lookup
    // after that needs a live context to ask about.
    Ref<TQMEditingContext> secondContext = second->editingContext();
    second->invalidate();
    EXPECT_EQ(TQMDataStore::dataStoreForEditingContext(secondContext), nullptr);
    EXPECT_FALSE(second->editingContext() || second->database() || second->caches());
    stranger->reset();
}

TEST_F(TQMDataStoreTest, TheOwnerGivesTheUndoManagerAndTheDocument) {
    // The count is checked first, since the next expectation itself asks the owner for the undo
    // manager.
    EXPECT_EQ(owner->undoManagerRequests(), 1);
    EXPECT_EQ(store->undoManager(), owner->undoManagerForStore(store));
    EXPECT_EQ(context->undoManager(), store->undoManager());
    EXPECT_TRUE(store->isDefaultDataStore());
    EXPECT_TRUE(store->fileURL()->isEqual(folder.url("Document")));
    EXPECT_EQ(store->model(), store->database()->model());
}

TEST_F(TQMDataStoreTest, InvalidatesOnceAndDisconnectsOnce) {
    // Counting starts after the fixture has opened the store, so the notice of that first
    // connection is not included.
    ConnectionNotices notices(store->database());
    Ref<VYVDatabase> database = store->database();
    store->invalidate();
    EXPECT_EQ(notices.count, 1);
    EXPECT_FALSE(database->connectedURL());
    EXPECT_FALSE(context->undoManager());
    // Neither a second invalidation nor the release of the fixture's reference may disconnect
    // again, so the count has to stay at 1.
    store->invalidate();
    store = nullptr;
    EXPECT_EQ(notices.count, 1);
}

TEST_F(TQMDataStoreTest, ReconnectsToTheSameFileOrFailsWithoutOne) {
    ConnectionNotices notices(store->database());
    Ref<NSError> error;
    ASSERT_TRUE(store->reconnect(&error));
    // A reconnect is expected to give two notices where an invalidation gives one, because the
    // connection is both given up and made again.
    EXPECT_EQ(notices.count, 2);
    EXPECT_TRUE(store->connectedURL()->isEqual(folder.url("cache.db")));

    ASSERT_TRUE(store->disconnect(&error));
    EXPECT_FALSE(store->isConnected());
    // The failing call is made once without a place for the error, to show that callers may pass
    // null.
    EXPECT_FALSE(store->reconnect(nullptr));
    // Clearing the variable makes sure that the error checked below comes from this call and not
    // from an earlier one.
    error = nullptr;
    EXPECT_FALSE(store->reconnect(&error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->domain()->isEqualToString(TQMModelErrorDomain));
    EXPECT_EQ(error->code(), 15);
    EXPECT_TRUE(error->localizedDescription()->isEqualToString(NS("Cannot reconnect.")));
    EXPECT_TRUE(cast<NSString>(error->userInfo()->objectForKey(NSLocalizedRecoverySuggestionErrorKey))
                    ->isEqualToString(NS("Not currently connected, so there is nothing with which to reconnect.")));
}

TEST_F(TQMDataStoreTest, MetadataChangesWaitForTheSave) {
    EXPECT_FALSE(store->objectForMetadataKey(NS("k")));
    // Removing a key that was never set has to be harmless and must not get in the way of the
    // value set next.
    store->setObject_forMetadataKey(nullptr, NS("k"));
    store->setObject_forMetadataKey(NS("v"), NS("k"));
    EXPECT_TRUE(store->objectForMetadataKey(NS("k"))->isEqual(NS("v")));
    // Before the save the store already answers with the pending value, while the committed
    // metadata still lacks the key.
    EXPECT_FALSE(store->database()->committedMetadata()->objectForKey(NS("k")));
    ASSERT_TRUE(save());
    EXPECT_TRUE(store->database()->committedMetadata()->objectForKey(NS("k"))->isEqual(NS("v")));
    // Null removes the key: the store stops answering for it at once, and after the save the
    // committed metadata has lost it as well.
    store->setObject_forMetadataKey(nullptr, NS("k"));
    EXPECT_FALSE(store->objectForMetadataKey(NS("k")));
    ASSERT_TRUE(save());
    EXPECT_FALSE(store->database()->committedMetadata()->objectForKey(NS("k")));
}

// Everything a store made stops following the context when the store goes, while the objects
// and the context live on and change.
TEST_F(TQMDataStoreTest, GoingAwayEndsEveryRegistration) {
    TQMContext* place = contextObject("c");
    task("a", {{TQMContextKey, place}, {TQMInInboxKey, yes()}, {TQMEffectiveContainingProjectInfoRemainingKey, yes()}});
    ASSERT_TRUE(save());
    // The managers are asked for objects, and the fetches below for their results, so that
    // whatever they set up on first use is in place before the store goes.
    for (auto* manager : {caches->allFolderCacheManager(), caches->allContextCacheManager(),
                          caches->activeContextCacheManager(), caches->allActionsInTaskCacheManager(),
                          caches->folderToAllProjectInfoCacheManager(), caches->folderToActiveProjectInfoCacheManager(),
                          caches->contextToRemainingTasksInRemainingProjectsCacheManager(),
                          caches->contextToAvailableTasksInActiveProjectsCacheManager(),
                          caches->contextToAllTasksInAllProjectsCacheManager()})
        manager->allObjectsForSourceObject(nullptr);
    caches->contextToRemainingTasksInRemainingProjectsCacheManager()->allObjectsForSourceObject(place);
    for (auto* fetch : {caches->inboxTaskFetch(), caches->flattenedInboxTaskFetch(),
                        caches->assignableContainingProjectTaskFetch(), caches->assignableProjectFetch(),
                        caches->assignableContextFetch(), caches->emptyTasksFetch(),
                        caches->activeSingletonProjectsFetch(), caches->activeFoldersFetch(), caches->attachmentsFetch(),
                        caches->dueSoonTaskFetch(), caches->overdueTaskFetch(), caches->flaggedTaskFetch()})
        ASSERT_TRUE(fetch->objects());

    Ref<VYVDatabase> database = store->database();
    // Holding one fetch past the end of its store shows that a fetch kept by someone else answers
    // null from then on.
    Ref<TQMLiveFetch> keptFetch = caches->inboxTaskFetch();
    caches = nullptr;
    store = nullptr;
    EXPECT_FALSE(keptFetch->objects());
    // The store disconnected the database on its way out, so the test connects it again by hand to
    // let the context save.
    ASSERT_TRUE(database->connectToURL_error(folder.url("cache.db"), nullptr));
    // An insertion, a change and a deletion follow, with pending changes processed or saved in
    // between, so that a registration left behind would be reached by each kind of change.
    TQMTask* later = task("b", {{TQMInInboxKey, yes()}});
    context->processPendingChanges();
    later->setValue_forKey(yes(), TQMFlaggedKey);
    context->processPendingChanges();
    ASSERT_TRUE(context->deleteObject_error(later, nullptr));
    EXPECT_TRUE(save());
    context->reset();
}

// Each elapsed-date controller fetches its actions when it is made: the fetch seeks an index of
// its flag and date instead of reading every action's row, in a new cache and in one made
// before the indexes existed.
TEST_F(TQMDataStoreTest, TheElapsedDateFetchesSeekAnIndexInNewAndOlderCaches) {
    struct Watched {
        TQMTaskElapsedDateController* (TQMDataStoreCaches::*controller)();
        const char* flag;
        const char* index;
    };
    const Watched watched[] = {
        {&TQMDataStoreCaches::taskElapsedStartDateController, "blockedByFutureStartDate",
         "Task_blockedByFutureStartDate_effectiveDateToStart"},
        {&TQMDataStoreCaches::taskElapsedDueSoonDateController, "isDueSoon", "Task_isDueSoon_effectiveDateDue"},
        {&TQMDataStoreCaches::taskElapsedOverdueDateController, "isOverdue", "Task_isOverdue_effectiveDateDue"},
    };
    auto expectIndexedFetches = [&](const char* cache) {
        for (const Watched& each : watched) {
            // The counter must exist before the accessor is called, because the controller fetches
            // while it is being made. For the same reason the caches must not have made that
            // controller earlier.
            QueryCounter queries(store->database());
            ASSERT_TRUE((caches->*each.controller)()) << each.flag;
            // For the flag "isDueSoon" the text looked for is "WHERE (isDueSoon = ", which picks
            // the controller's own fetch out of the other statements.
            const std::string byFlag = std::string("WHERE (") + each.flag + " = ";
            std::vector<std::string> fetches;
            for (const std::string& sql : queries.statements)
                if (sql.starts_with("SELECT") && sql.find(byFlag) != std::string::npos)
                    fetches.push_back(sql);
            // Without this check an empty list would skip the loop below and the test would pass
            // without having looked at a plan.
            ASSERT_FALSE(fetches.empty()) << cache << ": no fetch by " << each.flag;
            // Searching for "INDEX " and the name accepts both "USING INDEX" and "USING COVERING
            // INDEX" in the plan.
            for (const std::string& sql : fetches)
                EXPECT_NE(queryPlanOf(store->database()->_sqlite(), sql).find(std::string("INDEX ") + each.index),
                          std::string::npos)
                    << cache << ": " << sql << "\n" << queryPlanOf(store->database()->_sqlite(), sql);
        }
    };
    task("a", {{TQMInInboxKey, yes()}});
    ASSERT_TRUE(save());
    expectIndexedFetches("new cache");

    // Dropping the indexes turns the file into one like those made before the indexes existed.
    for (const Watched& each : watched)
        ASSERT_TRUE(store->database()->executeSQLWithoutResults_error(
            NSString::stringWithFormat(NS("DROP INDEX %s"), each.index), nullptr));
    // Opening the store again has to bring the indexes back. It also gives new caches, whose
    // controllers are not made yet and therefore fetch again under the counter.
    closeStore();
    openStore();
    expectIndexedFetches("older cache");
}
