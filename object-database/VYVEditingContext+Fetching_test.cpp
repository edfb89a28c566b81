/*
 * Checks what a fetch answers and what it leaves in its context, from unsaved inserts alone up to
 * hundreds of registered objects. Most tests write rows through the fixture's context, then fetch
 * them through a second one from reopened(), so that what is read comes from the file and not from
 * objects already in memory. Some rows are changed with plain SQL behind the context, to bring
 * about missing rows, repeated keys and text that cannot be read. The last test goes the other way
 * and lets the sqlite3 tool read what a save wrote.
 */
#include "object-database/VYVEditingContext+Fetching.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "object-database/TestSupport/VYVTestContext.h"
#include "object-database/VYVErrors.h"
#include "object-database/VYVPredicateBuilding.h"
#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/NSSortDescriptor.h"

using namespace vorn_test;

namespace {

class VYVFetchTest : public VYVContextTest {
protected:
    // Tasks a (rank 1), b (rank 2), c (rank 3) in folder f, saved; the test fetches them anew
    // through a second context, which has no objects yet.
    Ref<VYVEditingContext> savedTasks() {
        // The folder is made before the tasks because each of them takes the pointer as its
        // "folder" value.
        VYVObject* f = insert("Folder", "f");
        for (auto [key, rank] : {std::pair{"a", 1}, std::pair{"b", 2}, std::pair{"c", 3}})
            insert("Task", key, {{"rank", NSNumber::numberWithInt(rank)}, {"folder", f}});
        EXPECT_TRUE(save());
        return reopened();
    }
    // Looks the object up without fetching it: the answer is null when the context holds nothing
    // under that key. The ID is built anew for each call, so the lookup goes by entity and key,
    // not by the identity of the ID object.
    VYVObject* registered(VYVEditingContext* in, const char* entityName, const char* key) {
        return in->objectRegisteredForID(make<VYVObjectID>(entity(entityName), NSString::stringWithUTF8String(key)));
    }
    // The bound itself matches: rankAtLeast(2) takes the saved tasks of rank 2 and 3.
    static Ref<NSPredicate> rankAtLeast(int rank) {
        return VYVKeyPathCompareToValue(NS("rank"), NSGreaterThanOrEqualToPredicateOperatorType, NSNumber::numberWithInt(rank));
    }
    // Keeps the order of the answer, for the tests that check a sort or the order of the rows.
    static std::vector<std::string> orderedKeys(NSArray* objects) {
        std::vector<std::string> keys;
        for (const id& object : *objects)
            keys.push_back(keyOf(object));
        return keys;
    }
};

}  // namespace

// Nothing is saved here, so the answer can come only from the inserted objects, which still have
// to pass the entity, the predicate and the sort.
TEST_F(VYVFetchTest, AFreshDatabaseAnswersTheMatchingInsertedObjectsSorted) {
    // The tasks go in as b, a, c, so an answer in insertion order would fail the sorted
    // comparison.
    insert("Task", "b", {{"rank", NSNumber::numberWithInt(5)}});
    insert("Task", "a", {{"rank", NSNumber::numberWithInt(7)}});
    insert("Task", "c", {{"rank", NSNumber::numberWithInt(1)}});
    // Rank 9 would pass the predicate: the entity alone keeps the folder out of the answers.
    insert("Folder", "f", {{"rank", NSNumber::numberWithInt(9)}});
    Ref<NSArray> byKey = NSArray::arrayWithObject(NSSortDescriptor::sortDescriptorWithKey_ascending(NS("persistentIdentifier"), true));
    // Of the ranks 5, 7 and 1, the first two reach 5; sorted by key, a (7) comes before b (5).
    EXPECT_EQ(orderedKeys(fetch(context, "Task", rankAtLeast(5), byKey)), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(orderedKeys(fetch(context, "Task", nullptr, byKey)), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(VYVFetchTest, UnsavedChangesWinOverTheStoredRows) {
    Ref<VYVEditingContext> other = savedTasks();
    Ref<NSMutableArray> all = fetch(other, "Task");
    ASSERT_EQ(keysOf(all.get()), (Keys{"a", "b", "c"}));
    VYVObject* a = registered(other, "Task", "a");
    VYVObject* c = registered(other, "Task", "c");
    // The stored rank is still 1, which fails "at least 2", while the object's 10 passes. The
    // merge has to add a although the query does not match its row.
    a->setValue_forKey(NSNumber::numberWithInt(10), NS("rank"));
    // The opposite case: the stored 3 passes "at least 2" and the object's 0 does not, so the
    // merge has to take c out again.
    c->setValue_forKey(NSNumber::numberWithInt(0), NS("rank"));
    // Unprocessed, then processed: the same answer either way.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(keysOf(fetch(other, "Task", rankAtLeast(2)).get()), (Keys{"a", "b"})) << pass;
        EXPECT_EQ(keysOf(fetch(other, "Task").get()), (Keys{"a", "b", "c"})) << pass;
        // Called at the end of the pass, so pass 0 fetches with the two edits still unprocessed
        // and pass 1 with them processed.
        other->processPendingChanges();
    }
    Ref<NSMutableArray> again = fetch(other, "Task");
    for (const id& fetched : *again)
        EXPECT_EQ(fetched.get(), registered(other, "Task", keyOf(fetched).c_str())) << "fetches reuse the registered objects";
    EXPECT_TRUE(a->valueForKey(NS("rank"))->isEqual(NSNumber::numberWithInt(10))) << "the row does not overwrite it";

    // No processPendingChanges call follows the deletion or the insertion below, so both fetches
    // have to take account of changes just made. The row of b is still in the file.
    ASSERT_TRUE(other->deleteObject_error(registered(other, "Task", "b"), nullptr));
    EXPECT_EQ(keysOf(fetch(other, "Task").get()), (Keys{"a", "c"}));
    // The fixture's insert helper works on its own context, so the object for the other context is
    // made directly.
    Ref<VYVObject> inserted = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
        NS("Task"), other, NS("d"));
    EXPECT_EQ(keysOf(fetch(other, "Task").get()), (Keys{"a", "c", "d"}));
}

// Fetches from an observer of the folder while undo brings a deleted task back: the task is
// among the recent insertions then, and its row is still stored.
class FetchOnChange : public NSObject {
public:
    explicit FetchOnChange(std::function<void()> fetch) : _fetch(std::move(fetch)) {}
    // Ignores what changed: the point is to fetch while the notification is being delivered, in
    // the middle of the undo.
    void observeValueForKeyPath_ofObject_change_context(NSString*, NSObject*, NSDictionary*, void*) override { _fetch(); }

private:
    // The test's function refers to its local variables, so the observer must be removed before
    // they go out of scope.
    std::function<void()> _fetch;
};

TEST_F(VYVFetchTest, AnObjectIsAnsweredOnceWhileUndoBringsItBack) {
    VYVObject* folder = insert("Folder", "f");
    insert("Task", "t", {{"folder", folder}});
    ASSERT_TRUE(save());
    // Attached after the save, so the deletion below is the one change that undo takes back, not
    // the insertions.
    Ref<NSUndoManager> undoManager = make<NSUndoManager>();
    context->setUndoManager(undoManager);
    // Lets one pass of the run loop go by. The undo manager is left grouping by event, so the end
    // of the pass closes the group that holds the deletion. The empty block gives the loop
    // something to run, and the date in the past keeps it from waiting.
    auto endPass = [] {
        NSRunLoop::currentRunLoop()->performBlock([] {});
        NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast());
    };
    ASSERT_TRUE(context->deleteObject_error(registered(context, "Task", "t"), nullptr));
    endPass();
    // The deletion is not saved, so the row is still in the file and the merge is what leaves it
    // out.
    ASSERT_EQ(keysOf(fetch(context, "Task").get()), Keys{});

    std::vector<Keys> seen;
    // Fetches twice per notification, without a predicate and by the folder, since the task's
    // folder is itself among the values the undo is putting back.
    Ref<FetchOnChange> observer = make<FetchOnChange>([&] {
        seen.push_back(keysOf(fetch(context, "Task").get()));
        seen.push_back(keysOf(fetch(context, "Task", VYVKeyPathEqualToValue(NS("folder"), folder)).get()));
    });
    folder->addObserver_forKeyPath_options_context(observer, NS("projects"), NSKeyValueObservingOptionNew, nullptr);
    undoManager->undo();
    folder->removeObserver_forKeyPath(observer, NS("projects"));
    // Without a notification the loop below would have nothing to check and would pass.
    ASSERT_FALSE(seen.empty()) << "the undo puts the task back into the folder's projects";
    for (const Keys& keys : seen)
        EXPECT_EQ(keys, Keys{"t"});
    EXPECT_EQ(keysOf(fetch(context, "Task").get()), Keys{"t"});
    context->setUndoManager(nullptr);
}

TEST_F(VYVFetchTest, FaultsFillOnFirstTouchOrFailCleanly) {
    Ref<VYVEditingContext> other = savedTasks();
    Ref<VYVObjectID> aID = make<VYVObjectID>(entity("Task"), NS("a"));
    Ref<VYVObject> a = VYVEditingContextObjectOrFaultForID(other, aID);
    EXPECT_TRUE(a->isFault());
    // The ID is already registered, so the very object comes back, and the next line shows that
    // asking for it did not read its row.
    EXPECT_EQ(other->fetchObjectWithObjectID_error(aID, nullptr), a) << "a registered fault is answered unfilled";
    EXPECT_TRUE(a->isFault());
    // A key without a row is answered with NSNull rather than a null pointer.
    EXPECT_EQ(other->fetchObjectWithObjectID_error(make<VYVObjectID>(entity("Task"), NS("zz")), nullptr), NSNull::null());
    EXPECT_TRUE(a->valueForKey(NS("rank"))->isEqual(NSNumber::numberWithInt(1)));
    EXPECT_FALSE(a->isFault());

    // A fault whose row went away cannot be filled, and stays a fault.
    Ref<VYVObject> b = VYVEditingContextObjectOrFaultForID(other, make<VYVObjectID>(entity("Task"), NS("b")));
    // Deleted with SQL, so the context learns nothing of it and b remains an ordinary fault until
    // it is touched.
    ASSERT_TRUE(other->database()->executeSQLWithoutResults_error(NS("DELETE FROM Task WHERE persistentIdentifier = 'b'"), nullptr));
    try {
        b->valueForKey(NS("rank"));
        ADD_FAILURE() << "no exception";
    } catch (const NSException& exception) {
        EXPECT_TRUE(exception.name()->isEqual(NSObjectInaccessibleException));
        EXPECT_TRUE(exception.reason()->hasPrefix(NS("Unable to fulfill fault: ")));
    }
    EXPECT_TRUE(b->isFault());

    // Without a connection the report names the key and the query's SQL.
    Ref<VYVEditingContext> unconnected = make<VYVEditingContext>()->initWithDatabase(make<VYVDatabase>(model));
    // Making a fault needs no connection; the missing one shows when a value is asked for.
    Ref<VYVObject> c = VYVEditingContextObjectOrFaultForID(unconnected, make<VYVObjectID>(entity("Task"), NS("c")));
    try {
        c->valueForKey(NS("rank"));
        ADD_FAILURE() << "no exception";
    } catch (const NSException& exception) {
        // The primary key leads the column list and the others follow in alphabetical order. A
        // change to the Task entity's schema columns changes this text.
        EXPECT_NE(exception.reason()->UTF8String().find(
                      "Cannot prepare fetch for key c for query SELECT persistentIdentifier, added, context, "
                      "estimate, flagged, folder, name, note, parent, rank FROM Task WHERE persistentIdentifier = ? while "
                      "not connected to a database."),
                  std::string::npos)
            << exception.reason()->UTF8String();
    }
    EXPECT_TRUE(c->isFault());
    unconnected->reset();
}

TEST_F(VYVFetchTest, ARowWhoseTextIsNotUTF8FailsItsFetchAndItsFaultLeavingNoHalfReadObject) {
    Ref<VYVEditingContext> other = savedTasks();
    // The byte C3 opens a two-byte UTF-8 sequence, but 28 cannot continue one. The cast keeps the
    // bytes as they are and marks them as text, so the row is stored without complaint and fails
    // when it is read.
    ASSERT_TRUE(other->database()->executeSQLWithoutResults_error(
        NS("UPDATE Task SET name = CAST(X'C328' AS TEXT) WHERE persistentIdentifier = 'b'"), nullptr));
    Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
    request->setEntity(entity("Task"));
    Ref<NSError> error;
    // One unreadable row fails the whole fetch; the rows that could be read are not answered in
    // its place.
    EXPECT_FALSE(other->executeFetchRequest_error(request, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), VYVExecutionError);
    EXPECT_NE(error->description()->UTF8String().find("holds text that is not UTF-8"), std::string::npos)
        << error->description()->UTF8String();
    EXPECT_EQ(registered(other, "Task", "b"), nullptr) << "the object of the failed row is not kept";

    Ref<VYVObject> b = VYVEditingContextObjectOrFaultForID(other, make<VYVObjectID>(entity("Task"), NS("b")));
    // Asks for rank, whose value is sound: filling a fault reads the whole row, so the bad name
    // fails it all the same.
    EXPECT_THROW(b->valueForKey(NS("rank")), NSException);
    EXPECT_TRUE(b->isFault());
    EXPECT_FALSE(b->_hasValues()) << "the values read before the failing column are dropped";
}

// A context with no objects registers the objects of a fetch's rows once the rows are read: the
// answer and what stays registered are those of registering row by row, also where a later row
// repeats a key or fails.
TEST_F(VYVFetchTest, AnEmptyContextRegistersTheRowsReadAsItWouldRowByRow) {
    // A copy of task a's row after the others, with the key and name given in SQL.
    auto appendCopyOfA = [](VYVEditingContext* context, const char* key, const char* name) {
        // Key and name are put in as SQL expressions, not as values, so callers write their own
        // quotes or a CAST. The other columns come from the stored row of a.
        std::string sql = std::string("INSERT INTO Task (persistentIdentifier, added, context, estimate, flagged, folder, "
                                      "name, note, parent, rank) SELECT ") +
                          key + ", added, context, estimate, flagged, folder, " + name +
                          ", note, parent, rank FROM Task WHERE persistentIdentifier = 'a'";
        return context->database()->executeSQLWithoutResults_error(NSString::stringWithUTF8String(sql), nullptr);
    };

    // The key as a blob passes the key constraint yet reads as the same text.
    Ref<VYVEditingContext> repeated = savedTasks();
    ASSERT_TRUE(appendCopyOfA(repeated, "CAST('a' AS BLOB)", "'copy'"));
    Ref<NSMutableArray> fetched = fetch(repeated, "Task");
    ASSERT_EQ(fetched->count(), NSUInteger{4});
    VYVObject* a = registered(repeated, "Task", "a");
    ASSERT_TRUE(a);
    EXPECT_EQ(fetched->objectAtIndex(3), a) << "the later row answers the first row's object";
    // The same object stands at 0 and at 3: a repeated key gives one object but keeps a place in
    // the answer for each row.
    EXPECT_EQ(fetched->indexOfObjectIdenticalTo(a), NSUInteger{0});
    EXPECT_FALSE(NS("copy")->isEqual(a->valueForKey(NS("name")))) << "the first row's values";

    // A later row failing at a value, and one failing at its key, before its object has an
    // identity.
    Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
    request->setEntity(entity("Task"));
    // The first row has a good key and a bad name, so its object gets as far as having an
    // identity; the second has a bad key and stops before that.
    for (auto [rowKey, rowName] : {std::pair{"'z'", "CAST(X'C328' AS TEXT)"}, std::pair{"CAST(X'C328' AS TEXT)", "'z'"}}) {
        SCOPED_TRACE(rowKey);
        Ref<VYVEditingContext> failing = reopened();
        // Clears what earlier steps appended: the copy under the blob key in the first round, the
        // row 'z' in the second. A blob does not equal text in SQLite, so the copy is not spared
        // by the 'a' in the list.
        ASSERT_TRUE(failing->database()->executeSQLWithoutResults_error(
            NS("DELETE FROM Task WHERE persistentIdentifier NOT IN ('a', 'b', 'c')"), nullptr));
        ASSERT_TRUE(appendCopyOfA(failing, rowKey, rowName));
        Ref<NSError> error;
        EXPECT_FALSE(failing->executeFetchRequest_error(request, &error));
        ASSERT_TRUE(error);
        EXPECT_NE(error->description()->UTF8String().find("holds text that is not UTF-8"), std::string::npos)
            << error->description()->UTF8String();
        for (const char* key : {"a", "b", "c"}) {
            VYVObject* read = registered(failing, "Task", key);
            ASSERT_TRUE(read) << key << ": the rows read before the failing one stay registered";
            EXPECT_FALSE(read->isFault()) << key;
        }
        EXPECT_EQ(registered(failing, "Task", "z"), nullptr);
        // Counts what is registered, so an object left over from the failing row would show even
        // if no key leads to it.
        EXPECT_EQ(failing->_registeredObjects().count(), NSUInteger{3});
    }
}

TEST_F(VYVFetchTest, ToManyRelationshipsLoadTheirKeysAsFaultsAndSeeUnsavedInserts) {
    Ref<VYVEditingContext> other = savedTasks();
    Ref<NSMutableArray> folders = fetch(other, "Folder");
    auto* f = static_cast<VYVObject*>(folders->objectAtIndex(0));
    EXPECT_TRUE(f->hasFaultForRelationshipNamed(NS("projects")));
    // Inserted without a folder and given one while the folder's projects are still a fault, so
    // the set read below has to combine three stored keys with one unsaved task.
    Ref<VYVObject> d = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(NS("Task"), other,
                                                                                                        NS("d"));
    d->setValue_forKey(f, NS("folder"));
    Ref<NSSet> projects = cast<NSSet>(f->valueForKey(NS("projects")));
    EXPECT_EQ(keysOf(projects.get()), (Keys{"a", "b", "c", "d"}));
    EXPECT_TRUE(registered(other, "Task", "a")->isFault()) << "destinations come back as faults";
    // An inserted object has no row to fill from, so it must not come back as a fault.
    EXPECT_FALSE(registered(other, "Task", "d")->isFault());
}

// A context holding hundreds of loaded objects reads the keys of a fetch's rows first and only
// the rows of objects it has not loaded whole; with many such rows, or a key that is not ASCII,
// it reads every row whole. Either way the answer is the rows' objects in the rows' order, the
// registered ones reused with their unsaved values.
TEST_F(VYVFetchTest, AContextHoldingManyObjectsAnswersTheRowsInOrderWhateverItHolds) {
    constexpr int saved = 300;
    char key[16];
    for (int index = 0; index < saved; ++index) {
        // Three digits with leading zeros, so that t000 to t299 sort the same as text and as
        // numbers.
        std::snprintf(key, sizeof key, "t%03d", index);
        insert("Task", key, {{"rank", NSNumber::numberWithInt(index)}});
    }
    ASSERT_TRUE(save());
    struct Case {
        const char* what;
        std::vector<std::string> addedElsewhere;
    } cases[] = {{"a few rows not loaded", {"n0", "n1", "n2"}},
                 {"many rows not loaded", std::vector<std::string>(100, "")},
                 {"a key that is not ASCII", {"caf\u00e9"}}};
    for (Case& c : cases) {
        for (size_t index = 0; index < c.addedElsewhere.size(); ++index)
            if (c.addedElsewhere[index].empty())
                c.addedElsewhere[index] = "m" + std::to_string(index);
        Ref<VYVEditingContext> other = reopened();
        ASSERT_EQ(fetch(other, "Task")->count(), NSUInteger{saved});
        VYVObject* changed = registered(other, "Task", "t001");
        // Not saved, so the file keeps rank 1 and the fetch must not write it over the 1000.
        changed->setValue_forKey(NSNumber::numberWithInt(1000), NS("rank"));
        VYVObject* fault = registered(other, "Task", "t002");
        // Still registered but no longer loaded, so the fetch has to read this row although its
        // key is known.
        fault->turnIntoFault();
        ASSERT_TRUE(other->deleteObject_error(registered(other, "Task", "t003"), nullptr));
        // Inserted through the fixture's context, so the rows reach the file without the other
        // context hearing of them.
        for (const std::string& added : c.addedElsewhere)
            insert("Task", added.c_str(), {{"rank", NSNumber::numberWithInt(5)}});
        ASSERT_TRUE(save());

        // A context without objects gives the order of the rows. It still lists t003, whose
        // deletion is unsaved in the other context, so that key is taken out: with three added
        // rows, 303 keys become 302.
        std::vector<std::string> expected = orderedKeys(fetch(reopened(), "Task", rankAtLeast(0)));
        std::erase(expected, "t003");
        Ref<NSMutableArray> fetched = fetch(other, "Task", rankAtLeast(0));
        EXPECT_EQ(orderedKeys(fetched), expected) << c.what;
        for (const id& object : *fetched)
            EXPECT_EQ(object.get(), registered(other, "Task", keyOf(object).c_str())) << c.what;
        EXPECT_TRUE(changed->valueForKey(NS("rank"))->isEqual(NSNumber::numberWithInt(1000))) << c.what;
        EXPECT_FALSE(fault->isFault()) << c.what;
        VYVObject* added = registered(other, "Task", c.addedElsewhere.back().c_str());
        ASSERT_TRUE(added) << c.what;
        EXPECT_FALSE(added->isFault()) << c.what;
        EXPECT_TRUE(added->valueForKey(NS("rank"))->isEqual(NSNumber::numberWithInt(5))) << c.what;

        // Brings the file back to its 300 tasks, the number that the next round expects at its
        // first fetch.
        for (const std::string& gone : c.addedElsewhere)
            ASSERT_TRUE(context->deleteObject_error(registered(context, "Task", gone.c_str()), nullptr));
        ASSERT_TRUE(save());
    }
}

using VYVSave_Integration = VYVContextTest;

// The sqlite3 tool reads back exactly the rows that the saved objects hold.
TEST_F(VYVSave_Integration, TheToolReadsTheRowsTheObjectsHold) {
    // The quotes would damage a value pasted into SQL text, and the negative rank shows that the
    // sign survives.
    VYVObject* home = insert("Folder", "f", {{"name", NS("Home \"quoted\"")}, {"rank", NSNumber::numberWithInt(-3)}});
    insert("Task", "t1", {{"name", NS("caf\u00e9")}, {"folder", home}, {"flagged", NSNumber::numberWithBool(true)},
                          {"estimate", NSNumber::numberWithDouble(2.5)},
                          {"added", NSDate::dateWithTimeIntervalSinceReferenceDate(86400)}});
    insert("Task", "t2", {{"parent", context->objectRegisteredForID(make<VYVObjectID>(entity("Task"), NS("t1")))}});
    ASSERT_TRUE(save());
    // With -nullvalue, a column that is null prints as NULL and cannot be taken for an empty text.
    std::string command = "sqlite3 -separator '|' -nullvalue NULL '" + folder.path("cache.db") +
                          "' 'SELECT persistentIdentifier, name, folder, parent, flagged, estimate, added, rank FROM Task "
                          "ORDER BY 1; SELECT * FROM Folder;'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    char buffer[1024];
    while (size_t got = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, got);
    // pclose waits for the tool and gives its exit status, so a missing tool or failing SQL stops
    // the test here.
    ASSERT_EQ(pclose(pipe), 0) << output;
    // A to-one relationship is stored as its destination's key and a date as its seconds since the
    // reference date. In t2, flagged and rank were not set and read 0, while estimate and added
    // are NULL.
    EXPECT_EQ(output,
              "t1|caf\u00e9|f|NULL|1|2.5|86400|0\n"
              "t2|NULL|NULL|t1|0|NULL|NULL|0\n"
              "f|NULL|Home \"quoted\"|NULL|-3\n");
}
