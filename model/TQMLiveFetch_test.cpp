/*
 * Exercises a live fetch against a real store: tasks are made through the fixture, a predicate
 * picks the flagged ones, and the result is read back as sorted names. Reading the objects runs
 * the query, while later edits reach the set when the context processes its pending changes. A
 * recorder on an observed key turns announcements into short strings such as "+a" or "-a". The
 * later cases replace the predicate, reset the context, reconnect, break the table and invalidate
 * the fetch.
 */
#include <gtest/gtest.h>

#include "model/TQMLiveFetch.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "object-database/VYVPredicateBuilding.h"

using namespace tqm_test;

class TQMLiveFetchTest : public TQMStoreTest {
protected:
    Ref<TQMLiveFetch> liveFetch(NSString* entityName, NSPredicate* predicate) {
        return make<TQMLiveFetch>()->initWithEditingContext_entityName_predicate_persistentIdentifier(
            context, entityName, predicate, NS("com.tarvelworks.vornix.live_fetch.test"));
    }
    Ref<TQMLiveFetch> flaggedTasks() { return liveFetch(TQMTaskEntityName, VYVKeyPathIsTrue(TQMFlaggedKey)); }
};

TEST_F(TQMLiveFetchTest, FetchesOnTheFirstReadOnly) {
    task("a", {{TQMFlaggedKey, yes()}});
    ASSERT_TRUE(save());
    // A new task reads its default settings; the count starts after that.
    task("b", {{TQMFlaggedKey, yes()}});
    // Counting begins before the fetch is made, so a query run by its creation or by the
    // processing below would show in the zero check.
    QueryCounter queries(store->database());
    Ref<TQMLiveFetch> fetch = flaggedTasks();
    context->processPendingChanges();
    EXPECT_EQ(queries.selects, 0);
    EXPECT_EQ(keysOf(fetch->objects()), (Keys{"a", "b"}));
    // The second read must be answered from the set already filled, which keeps the count at one
    // select for two reads.
    EXPECT_EQ(keysOf(fetch->objects()), (Keys{"a", "b"}));
    EXPECT_EQ(queries.selects, 1);
    // An entity name the model does not know yields a null fetch rather than an empty one.
    EXPECT_FALSE(liveFetch(NS("Nothing"), nullptr));
    EXPECT_TRUE(fetch->shortDescription()->hasSuffix(NS(" com.tarvelworks.vornix.live_fetch.test>")));
}

TEST_F(TQMLiveFetchTest, FollowsFlagsInTheSameChangeNotification) {
    TQMTask* a = task("a");
    ASSERT_TRUE(save());
    Ref<TQMLiveFetch> fetch = flaggedTasks();
    // This read fills the set before the recorder starts, so what is recorded afterwards comes
    // from edits alone.
    EXPECT_EQ(keysOf(fetch->objects()), Keys{});
    ChangeRecorder changes;
    changes.observe(fetch, NS("objects"));
    // One round of processing covers three edits: a begins to match, b is inserted matching, and c
    // is inserted without a flag and so leaves no entry.
    a->setValue_forKey(yes(), TQMFlaggedKey);
    task("b", {{TQMFlaggedKey, yes()}});
    task("c");
    context->processPendingChanges();
    EXPECT_EQ(changes.changes, (std::vector<std::string>{"+a", "+b"}));
    a->setValue_forKey(no(), TQMFlaggedKey);
    context->processPendingChanges();
    EXPECT_EQ(changes.changes.back(), "-a");
    EXPECT_EQ(keysOf(fetch->objects()), Keys{"b"});
}

TEST_F(TQMLiveFetchTest, ADeletedObjectLeavesBeforeItsDeletionIsProcessed) {
    TQMTask* a = task("a", {{TQMFlaggedKey, yes()}});
    ASSERT_TRUE(save());
    Ref<TQMLiveFetch> fetch = flaggedTasks();
    ASSERT_EQ(keysOf(fetch->objects()), Keys{"a"});
    ASSERT_TRUE(context->deleteObject_error(a, nullptr));
    // The deletion is still pending here, so the empty result below cannot come from change
    // processing.
    EXPECT_TRUE(context->hasUnprocessedChanges());
    EXPECT_EQ(keysOf(fetch->objects()), Keys{});
}

TEST_F(TQMLiveFetchTest, OnlyObjectsOfItsOwnEntityEnter) {
    Ref<TQMLiveFetch> fetch = liveFetch(TQMTaskEntityName, VYVKeyPathEqualToValue(TQMNameKey, NS("x")));
    // Reading while no task exists yet gives an empty but non-null set. The objects made below
    // must therefore enter through change processing.
    ASSERT_TRUE(fetch->objects());
    // Three entities share the name x, so the predicate alone would accept them all; only the
    // entity check keeps the context and the folder out.
    contextObject("x");
    folderObject("x");
    task("x");
    context->processPendingChanges();
    EXPECT_EQ(keysOf(fetch->objects()), Keys{"x"});
    EXPECT_TRUE(cast<TQMTask>(fetch->objects()->anyObject()));
    // With a null predicate, membership depends on the entity alone.
    Ref<TQMLiveFetch> everything = liveFetch(TQMContextEntityName, nullptr);
    EXPECT_EQ(keysOf(everything->objects()), Keys{"x"});
}

TEST_F(TQMLiveFetchTest, ANewPredicateOrAResetFetchesAgain) {
    task("a", {{TQMFlaggedKey, yes()}});
    task("b");
    ASSERT_TRUE(save());
    Ref<TQMLiveFetch> fetch = flaggedTasks();
    ASSERT_EQ(keysOf(fetch->objects()), Keys{"a"});
    ChangeRecorder changes;
    changes.observe(fetch, NS("objects"));

    fetch->setPredicate(VYVKeyPathIsTrue(TQMFlaggedKey));
    EXPECT_EQ(changes.changes, std::vector<std::string>{}) << "an equal predicate changes nothing";
    // Changing the predicate from true to false swaps the members from a to b, and observers get
    // one "=" entry for the replacement instead of an entry per object.
    fetch->setPredicate(VYVKeyPathIsFalse(TQMFlaggedKey));
    EXPECT_EQ(changes.changes, std::vector<std::string>{"="});
    EXPECT_EQ(keysOf(fetch->objects()), Keys{"b"});

    // A reset of the context empties the set at once and fetches again on the next read.
    context->reset();
    // The list has grown from one entry to three over the read above and the reset, before
    // anything reads the emptied set again.
    EXPECT_EQ(changes.changes, (std::vector<std::string>{"=", "=", "="}));
    EXPECT_EQ(keysOf(fetch->objects()), Keys{"b"});
    changes.stop();

    // So does a new connection of the database.
    ASSERT_TRUE(store->reconnect(nullptr));
    EXPECT_EQ(keysOf(fetch->objects()), Keys{"b"});
}

TEST_F(TQMLiveFetchTest, AFailedFetchIsTriedAgainOnTheNextRead) {
    task("a", {{TQMFlaggedKey, yes()}});
    ASSERT_TRUE(save());
    Ref<TQMLiveFetch> fetch = flaggedTasks();
    ChangeRecorder errors;
    errors.observe(fetch, NS("lastError"));
    // Renaming the table behind the model's back makes the fetch's query fail while the connection
    // stays open; renaming it back lets the same fetch succeed.
    ASSERT_TRUE(store->database()->executeSQLWithoutResults_error(NS("ALTER TABLE Task RENAME TO Hidden"), nullptr));
    // A failed read gives null, not an empty set, so callers can tell an error from no matches.
    EXPECT_FALSE(fetch->objects());
    EXPECT_TRUE(fetch->lastError());
    EXPECT_FALSE(fetch->objects());
    EXPECT_EQ(errors.changes.size(), 2u) << "each failed read brings its own error";
    ASSERT_TRUE(store->database()->executeSQLWithoutResults_error(NS("ALTER TABLE Hidden RENAME TO Task"), nullptr));
    EXPECT_EQ(keysOf(fetch->objects()), Keys{"a"});
    // A successful read also clears the error left by the earlier failures.
    EXPECT_FALSE(fetch->lastError());
    errors.stop();
}

// A live fetch that goes while the context and its objects live on leaves nothing registered.
TEST_F(TQMLiveFetchTest, AnInvalidatedFetchFollowsNothing) {
    TQMTask* a = task("a", {{TQMFlaggedKey, yes()}});
    ASSERT_TRUE(save());
    Ref<TQMLiveFetch> kept = flaggedTasks();
    ASSERT_TRUE(kept->objects());
    flaggedTasks()->objects();  // made, filled and destroyed
    kept->invalidate();
    EXPECT_FALSE(kept->objects());
    // These steps go through the events a fetch would react to: a member stops matching, a new
    // match appears, a member is deleted and saved, and the database reconnects. The invalidated
    // fetch must still answer null at the end.
    a->setValue_forKey(no(), TQMFlaggedKey);
    task("b", {{TQMFlaggedKey, yes()}});
    context->processPendingChanges();
    ASSERT_TRUE(context->deleteObject_error(a, nullptr));
    ASSERT_TRUE(save());
    ASSERT_TRUE(store->reconnect(nullptr));
    EXPECT_FALSE(kept->objects());
}
