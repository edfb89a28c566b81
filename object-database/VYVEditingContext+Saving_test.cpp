/*
 * Checks that a save writes all of its changes or none, and what it leaves in the context either
 * way. The tests follow a save's own order: will-save hooks repeated until they settle, validation
 * and row writes in one transaction, the caller's step before the commit, then the did-save
 * notification. Failures are judged by comparing the file's bytes and by saving the same changes
 * again afterwards. Later tests bring in undo, replaced objects, a second connection and a child
 * process killed during its save.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>

#include "object-database/TestSupport/VYVTestContext.h"
#include "object-database/VYVErrors.h"
#include "object-database/VYVPredicateBuilding.h"
#include "platform/Foundation/Foundation.h"

using namespace vorn_test;

namespace {

// A task whose save hooks a test can script.
class TestHookTask : public VYVObject {
    VORN_DECLARE_CLASS(TestHookTask)
public:
    // The scripts are static because the context makes the objects itself, from the class named in
    // the specs. They outlive a test for the same reason, so SetUp and TearDown both clear them.
    static inline std::function<void(TestHookTask*)> onWillUpdate;
    static inline std::function<void(TestHookTask*)> onWillInsert;
    static inline int willUpdateCalls = 0;
    void willInsert() override {
        VYVObject::willInsert();
        if (onWillInsert)
            onWillInsert(this);
    }
    void willUpdate() override {
        VYVObject::willUpdate();
        // Counted before the script runs, so a script can read the number of its own call.
        ++willUpdateCalls;
        if (onWillUpdate)
            onWillUpdate(this);
    }
};
VORN_DEFINE_CLASS(TestHookTask, VYVObject)

std::string fileContents(const std::string& path) {
    // Read in binary, so that the comparison covers each byte. A file that cannot be opened reads
    // as an empty string.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class VYVSaveTest : public VYVContextTest {
protected:
    void SetUp() override {
        TestHookTask::onWillUpdate = nullptr;
        TestHookTask::onWillInsert = nullptr;
        TestHookTask::willUpdateCalls = 0;
        // Takes the place of the base class's SetUp, which is not called: the model has to be
        // built with the hook class for its tasks.
        open(editingSpecs("TestHookTask"));
    }
    void TearDown() override {
        // The scripts refer to local variables of a test body that has already returned, so they
        // are dropped before the base class takes down the context.
        TestHookTask::onWillUpdate = nullptr;
        TestHookTask::onWillInsert = nullptr;
        VYVContextTest::TearDown();
    }
    // Finds registered objects without fetching; the answer is null once the context has let go of
    // the object.
    VYVObject* object(const char* entityName, const char* key) {
        return context->objectRegisteredForID(make<VYVObjectID>(entity(entityName), NSString::stringWithUTF8String(key)));
    }
    // A saved file whose Context table already holds a row under the key "k2".
    void putRowInTheWayOfK2() {
        ASSERT_TRUE(save());
        // Written with SQL, so the context does not know the row. An object inserted later under
        // "k2" passes validation and fails at the primary key when its row is written.
        ASSERT_TRUE(database->executeSQLWithoutResults_error(
            NS("INSERT INTO Context (persistentIdentifier, name) VALUES ('k2', 'in the way')"), nullptr));
    }
    // Saves that must fail leave the file as it was, byte for byte, and the context with its changes.
    void expectFailedSaveChangesNothing(NSInteger code, const char* reason, Ref<NSError>* outError = nullptr) {
        std::string before = fileContents(folder.path("cache.db"));
        Ref<NSError> error;
        EXPECT_FALSE(save(&error));
        // ASSERT_TRUE leaves this helper, not the test that called it, so the caller goes on after
        // a failure here.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), code);
        // A null reason skips this check, for errors whose wording the test does not fix.
        if (reason) {
            EXPECT_EQ(error->localizedFailureReason()->UTF8String(), std::string(reason));
        }
        EXPECT_EQ(fileContents(folder.path("cache.db")), before);
        EXPECT_TRUE(context->hasChanges());
        // The date is set for the length of a save and must be cleared on the failing paths as
        // well.
        EXPECT_EQ(context->saveDate(), nullptr);
        if (outError)
            *outError = error;
    }
};

}  // namespace

TEST_F(VYVSaveTest, WillSaveCyclesRunUntilTheHooksMakeNoMoreChanges) {
    insert("Task", "a");
    insert("Task", "b");
    ASSERT_TRUE(save());
    Ref<NSDate> seenDate;
    // In the first cycle only a is updated. Its hook renames b after a was stamped, so the second
    // cycle visits both. By then b has its new name, nothing changes and the cycles end after
    // three calls.
    TestHookTask::onWillUpdate = [&](TestHookTask* task) {
        seenDate = context->saveDate();
        if (keyOf(task) == "a")
            VYVSetValueIfChanged(object("Task", "b"), NS("name"), NS("set by a"), nullptr);
    };
    object("Task", "a")->setValue_forKey(NS("edited"), NS("name"));
    ASSERT_TRUE(save());
    EXPECT_EQ(TestHookTask::willUpdateCalls, 3) << "a in the first cycle, a and b in the second";
    ASSERT_TRUE(seenDate);
    // The fixture's save helper passes this date, and the hooks can already read it from the
    // context.
    EXPECT_EQ(seenDate->timeIntervalSinceReferenceDate(), 1000);
    EXPECT_EQ(context->saveDate(), nullptr);
    EXPECT_EQ(column("Task", "name"), (std::vector<std::string>{"edited", "set by a"}));
}

// A hook that began after the last change of a cycle saw everything as it stands, so a later
// cycle passes it over; every hook that began before that change runs again.
TEST_F(VYVSaveTest, ALaterCycleCallsAgainOnlyTheHooksThatBeganBeforeItsLastChange) {
    insert("Task", "a");
    insert("Task", "b");
    insert("Task", "c");
    ASSERT_TRUE(save());
    struct Case {
        const char* name;
        const char* changer;  // the updated task whose hook renames c, if any
        // The number of hook calls expected for each key during one save; a key missing here must
        // not be called at all.
        std::map<std::string, int> calls;
    } cases[] = {
        {"only the new task changes itself", "", {{"n0", 2}, {"a", 1}, {"b", 1}}},
        {"a later hook changes another task", "b", {{"n1", 2}, {"a", 2}, {"b", 2}, {"c", 1}}},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, int> calls;
        // Sets the same name on each call, so the second one changes nothing and the cycles can
        // end.
        TestHookTask::onWillInsert = [&](TestHookTask* task) {
            ++calls[keyOf(task)];
            VYVSetValueIfChanged(task, NS("name"), NS("dated"), nullptr);
        };
        TestHookTask::onWillUpdate = [&](TestHookTask* task) {
            ++calls[keyOf(task)];
            if (keyOf(task) == c.changer)
                VYVSetValueIfChanged(object("Task", "c"), NS("name"), NS("renamed"), nullptr);
        };
        std::string key = "n" + std::to_string(round);
        insert("Task", key.c_str());
        // The round's number makes each edit a new value. With the same text in both rounds, the
        // second would leave a and b unchanged.
        for (const char* updated : {"a", "b"})
            object("Task", updated)->setValue_forKey(NSString::stringWithUTF8String("edit " + std::to_string(round)),
                                                    NS("name"));
        ASSERT_TRUE(save());
        EXPECT_EQ(calls, c.calls);
        ++round;
    }
    // In key order a, b, c, n0, n1: b's hook renamed c in the second round, and each new task was
    // named by its own hook.
    EXPECT_EQ(column("Task", "name"), (std::vector<std::string>{"edit 1", "edit 1", "renamed", "dated", "dated"}));
}

TEST_F(VYVSaveTest, AHookThatDeletesAnInsertionNotYetVisitedLeavesItOutOfTheSave) {
    insert("Task", "a");
    insert("Task", "b");
    insert("Task", "c");
    std::vector<std::string> visited;
    TestHookTask::onWillInsert = [&](TestHookTask* task) {
        visited.push_back(keyOf(task));
        if (keyOf(task) == "a") {
            // b was never saved: processing its deletion lets the context go of it at once.
            ASSERT_TRUE(context->deleteObject_error(object("Task", "b"), nullptr));
            // Done inside the hook, while the save is walking the inserted objects. The walk holds
            // on to the members it listed, so b going away does not disturb it.
            context->processPendingChanges();
        }
    };
    ASSERT_TRUE(save());
    // Checks the first visit alone: the members are listed before the walk begins, so the hook of
    // b may still be called.
    EXPECT_EQ(visited.front(), "a");
    EXPECT_EQ(column("Task", "persistentIdentifier"), (std::vector<std::string>{"a", "c"}));
}

TEST_F(VYVSaveTest, HooksThatNeverSettleOrRaiseFailTheSave) {
    insert("Task", "a");
    ASSERT_TRUE(save());
    TestHookTask::onWillUpdate = [](TestHookTask* task) {
        // The call counter gives a new rank each time, so every cycle ends with a change and the
        // hooks cannot settle.
        task->setValue_forKey(NSNumber::numberWithInt(TestHookTask::willUpdateCalls), NS("rank"));
    };
    object("Task", "a")->setValue_forKey(NS("edited"), NS("name"));
    expectFailedSaveChangesNothing(VYVSaveError, "Tried 100 times to settle -willSave, but edits kept being made.");
    // The loop runs its cycles from 0 to 100 and calls the hook of the single updated task once in
    // each.
    EXPECT_EQ(TestHookTask::willUpdateCalls, 101);

    // The edit is still pending after the failed save, so the hook is called again without another
    // change. A raised NSException becomes the save's error instead of reaching the caller.
    TestHookTask::onWillUpdate = [](TestHookTask*) { NSException::raise(NSGenericException, NS("boom")); };
    expectFailedSaveChangesNothing(VYVSaveError, "Exception raised while sending -willSave: boom");
    EXPECT_FALSE(context->isSendingWillSave());

    // Any other exception goes on to the caller, and the save leaves nothing of itself behind.
    bool sendingInHook = false;
    TestHookTask::onWillUpdate = [&](TestHookTask*) {
        sendingInHook = context->isSendingWillSave();
        // Not an NSException, so it passes through the handler that turns those into errors. The
        // save still clears its date and flags on the way out.
        throw std::runtime_error("not the platform's");
    };
    std::string before = fileContents(folder.path("cache.db"));
    EXPECT_THROW(save(), std::runtime_error);
    EXPECT_TRUE(sendingInHook);
    EXPECT_FALSE(context->isSendingWillSave());
    EXPECT_FALSE(context->isValidatingAndWritingChanges());
    EXPECT_EQ(context->saveDate(), nullptr);
    EXPECT_EQ(fileContents(folder.path("cache.db")), before);
    TestHookTask::onWillUpdate = nullptr;
    // With the script gone, the edit that went through three failed saves is written.
    ASSERT_TRUE(save());
    EXPECT_EQ(column("Task", "name"), std::vector<std::string>{"edited"});
}

TEST_F(VYVSaveTest, InvalidObjectsFailTheSaveWithTheirErrors) {
    // Inserted without a name, which the Context entity requires.
    insert("Context", "k1");
    Ref<NSError> error;
    // A single invalid object's own error becomes the save's error, without a wrapper.
    expectFailedSaveChangesNothing(VYVRequiredPropertyError, nullptr, &error);
    insert("Context", "k2");
    // With k1 still invalid as well there are two errors, so the save reports a general one and
    // lists both under VYVDetailedErrorsKey.
    expectFailedSaveChangesNothing(VYVSaveError, "Multiple validation errors occurred while saving.", &error);
    auto* details = cast<NSArray>(error->userInfo()->objectForKey(VYVDetailedErrorsKey));
    ASSERT_TRUE(details);
    ASSERT_EQ(details->count(), 2u);
    for (const id& detail : *details)
        EXPECT_EQ(static_cast<NSError*>(detail.get())->code(), VYVRequiredPropertyError);

    // Fixed, the same changes save.
    object("Context", "k1")->setValue_forKey(NS("one"), NS("name"));
    object("Context", "k2")->setValue_forKey(NS("two"), NS("name"));
    ASSERT_TRUE(save());
    EXPECT_EQ(column("Context", "name"), (std::vector<std::string>{"one", "two"}));
}

TEST_F(VYVSaveTest, ARowThatFailsHalfwayLeavesNothingWritten) {
    putRowInTheWayOfK2();
    // k1 can be written, k2 meets the row already in its place and k3 comes after the failure. The
    // rollback therefore has a written row to take back.
    insert("Context", "k1", {{"name", NS("one")}});
    insert("Context", "k2", {{"name", NS("two")}});
    insert("Context", "k3", {{"name", NS("three")}});
    Ref<NSError> error;
    expectFailedSaveChangesNothing(VYVExecutionError, nullptr, &error);
    // The name "one" is missing: the row of k1 went with the rollback, and the row planted with
    // SQL was committed earlier and stays.
    EXPECT_EQ(column("Context", "name"), std::vector<std::string>{"in the way"});

    // The failed save ended its transaction: the next one can begin its own.
    ASSERT_TRUE(database->executeSQLWithoutResults_error(NS("DELETE FROM Context"), nullptr));
    ASSERT_TRUE(save(&error)) << error->description()->UTF8String();
    EXPECT_EQ(column("Context", "name"), (std::vector<std::string>{"one", "two", "three"}));
}

// Rows are written as their objects pass validation: one found invalid after others were written,
// or after a row failed, still fails the save with its own error and leaves nothing written.
TEST_F(VYVSaveTest, AnInvalidObjectMetAfterWrittenOrFailedRowsWinsAndNothingIsWritten) {
    putRowInTheWayOfK2();
    insert("Context", "k1", {{"name", NS("one")}});
    insert("Context", "k2", {{"name", NS("two")}});
    // Has no name and comes last, after one row was written and another failed. Validation goes on
    // past the failed write and its error is the one reported.
    insert("Context", "k3");
    expectFailedSaveChangesNothing(VYVRequiredPropertyError, nullptr);

    ASSERT_TRUE(database->executeSQLWithoutResults_error(NS("DELETE FROM Context"), nullptr));
    // With the planted row gone, k1 and k2 are both written before k3 is found invalid, so this
    // time the rollback undoes two good rows.
    expectFailedSaveChangesNothing(VYVRequiredPropertyError, nullptr);
    EXPECT_EQ(column("Context", "name"), std::vector<std::string>{});

    object("Context", "k3")->setValue_forKey(NS("three"), NS("name"));
    ASSERT_TRUE(save());
    EXPECT_EQ(column("Context", "name"), (std::vector<std::string>{"one", "two", "three"}));
}

// The caller's step before the commit sees the rows the save wrote and the changes it will
// announce; refusing rolls the save back like any failure, and the same changes save afterwards.
TEST_F(VYVSaveTest, TheStepBeforeTheCommitSeesTheWrittenChangesAndItsRefusalRollsBack) {
    ASSERT_TRUE(save());
    insert("Context", "k1", {{"name", NS("one")}});
    std::string before = fileContents(folder.path("cache.db"));
    std::vector<std::string> seenRows;
    size_t seenInserted = 0;
    auto refuse = [&](NSDictionary* changes, Ref<NSError>* outError) {
        // The rows are written but not committed. The save's exclusive transaction refuses other
        // connections, so this read sees them only by going over the saving one.
        seenRows = column("Context", "name");
        seenInserted = cast<NSSet>(changes->objectForKey(VYVInsertedObjectsKey))->count();
        VYVFillError(outError, VYVSaveError, NS("Unable to save."), NS("Refused by the test."));
        // Returning false makes the save roll back, and the error filled in above reaches the
        // caller unchanged.
        return false;
    };
    Ref<NSError> error;
    EXPECT_FALSE(context->saveWithDate_beforeCommit_error(NSDate::date(), refuse, &error));
    EXPECT_EQ(seenRows, std::vector<std::string>{"one"}) << "the rows are written when it runs";
    EXPECT_EQ(seenInserted, 1u);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedFailureReason()->UTF8String(), std::string("Refused by the test."));
    EXPECT_EQ(fileContents(folder.path("cache.db")), before);
    EXPECT_EQ(column("Context", "name"), std::vector<std::string>{});
    EXPECT_TRUE(context->hasChanges());

    bool asked = false;
    // The assignment's value is also the answer, so the step records its call and lets the commit
    // go ahead.
    EXPECT_TRUE(context->saveWithDate_beforeCommit_error(
        NSDate::date(), [&](NSDictionary*, Ref<NSError>*) { return asked = true; }, &error));
    EXPECT_TRUE(asked);
    EXPECT_EQ(column("Context", "name"), std::vector<std::string>{"one"});
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(VYVSaveTest, TheDidSaveNotificationListsWhatWasSaved) {
    ChangeLog log(context, VYVEditingContextDidSaveNotification);
    // The notification is posted even then, with none of its three sets, as the next two checks
    // show.
    ASSERT_TRUE(save()) << "a save with nothing to save still succeeds";
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_FALSE(log.entries[0].hasInserted || log.entries[0].hasUpdated || log.entries[0].hasDeleted);

    VYVObject* folder = insert("Folder", "f");
    insert("Task", "gone");
    insert("Task", "t");
    ASSERT_TRUE(save());
    // Held here because the save lets go of a deleted object: it is unregistered and made invalid,
    // and the checks below still look at it.
    Ref<VYVObject> gone = object("Task", "gone");
    ASSERT_TRUE(context->deleteObject_error(gone, nullptr));
    // Setting the folder also changes the folder's projects, the other side of the relationship,
    // so both objects count as updated.
    object("Task", "t")->setValue_forKey(folder, NS("folder"));
    ASSERT_TRUE(save());
    ASSERT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(log.entries[2].deleted, Keys{"gone"});
    EXPECT_EQ(log.entries[2].updated, (Keys{"f", "t"}));
    // A to-many relationship has no column in the folder's row, so the folder is listed as updated
    // but not as materially updated.
    EXPECT_EQ(log.entries[2].materiallyUpdated, Keys{"t"}) << "the folder changed only its to-many relationship";
    EXPECT_TRUE(gone->isInvalid());
    EXPECT_EQ(context->objectRegisteredForID(gone->objectID()), nullptr);
    // The ID remains readable on an invalid object, so those who receive the notification can
    // still tell what was deleted.
    EXPECT_TRUE(static_cast<NSString*>(gone->objectID()->primaryKey())->isEqual(NS("gone")));
    EXPECT_EQ(column("Task", "persistentIdentifier"), std::vector<std::string>{"t"});
}

TEST_F(VYVSaveTest, AnUndoneDeletionOfASavedObjectSavesAsAnUpdate) {
    Ref<NSUndoManager> undoManager = make<NSUndoManager>();
    // The test opens and closes its undo groups itself and does not depend on a run loop pass to
    // end them.
    undoManager->setGroupsByEvent(false);
    VYVObject* folder = insert("Folder", "f");
    insert("Task", "t", {{"name", NS("kept")}, {"folder", folder}});
    ASSERT_TRUE(save());
    context->setUndoManager(undoManager);

    undoManager->beginUndoGrouping();
    ASSERT_TRUE(context->deleteObject_error(object("Task", "t"), nullptr));
    // Processed while the group is open, so that the undo of the deletion is recorded inside it.
    context->processPendingChanges();
    undoManager->endUndoGrouping();
    undoManager->undo();
    VYVObject* restored = object("Task", "t");
    ASSERT_TRUE(restored);
    // The deletion was not saved, so the row is still in the file. Saving the object as an
    // insertion would meet its own old row under the same key.
    EXPECT_FALSE(restored->isInserted());
    EXPECT_TRUE(restored->isUpdated());
    EXPECT_EQ(keysOf(context->deletedObjects().get()), Keys{});
    Ref<NSMutableArray> fetched = fetch(context, "Task");
    EXPECT_EQ(keysOf(fetched.get()), Keys{"t"});

    Ref<NSError> error;
    // A save that succeeds leaves the error null. The message after the check is built only when
    // the save fails, so the null pointer is not used.
    ASSERT_TRUE(save(&error)) << error->description()->UTF8String();
    // With grouping by event turned off, an edit that registers an undo needs an open group.
    undoManager->beginUndoGrouping();
    restored->setValue_forKey(NS("edited"), NS("name"));
    context->processPendingChanges();
    undoManager->endUndoGrouping();
    ASSERT_TRUE(save(&error)) << error->description()->UTF8String();
    EXPECT_EQ(column("Task", "name"), std::vector<std::string>{"edited"});
    EXPECT_EQ(column("Task", "folder"), std::vector<std::string>{"f"});
    EXPECT_EQ(keysOf(cast<NSSet>(folder->valueForKey(NS("projects"))).get()), Keys{"t"});
    context->setUndoManager(nullptr);
}

TEST_F(VYVSaveTest, AnObjectReplacedUnderItsKeyInOnePassSavesAsAnUpdate) {
    Ref<NSUndoManager> undoManager = make<NSUndoManager>();
    undoManager->setGroupsByEvent(false);
    insert("Task", "t", {{"name", NS("old")}});
    ASSERT_TRUE(save());
    context->setUndoManager(undoManager);
    // Fetches by name, which tells the old object from the new one although both have the key "t".
    auto byName = [&](NSString* name) { return keysOf(fetch(context, "Task", VYVKeyPathEqualToValue(NS("name"), name)).get()); };

    undoManager->beginUndoGrouping();
    ASSERT_TRUE(context->deleteObject_error(object("Task", "t"), nullptr));
    // Takes the key before the deletion has been processed, so for a while two objects claim one
    // stored row.
    Ref<VYVObject> replacement = insert("Task", "t", {{"name", NS("new")}});
    // The stored row is the deleted object's: it does not stand for the new one.
    EXPECT_EQ(byName(NS("old")), Keys{});
    // The file still says "old" at this point: the match comes from the inserted object's own
    // value. The same two fetches are repeated once the changes are processed.
    EXPECT_EQ(byName(NS("new")), Keys{"t"});
    context->processPendingChanges();
    undoManager->endUndoGrouping();
    EXPECT_EQ(byName(NS("old")), Keys{});
    EXPECT_EQ(byName(NS("new")), Keys{"t"});
    Ref<NSError> error;
    // The key is already in the table, so this save has to write over the row; an INSERT would
    // fail.
    ASSERT_TRUE(save(&error)) << error->description()->UTF8String();
    EXPECT_EQ(column("Task", "name"), std::vector<std::string>{"new"});

    // Undo brings the old object back in the new one's place, redo the new one again.
    undoManager->undo();
    EXPECT_TRUE(replacement->isInvalid()) << "its row went back to the old object";
    ASSERT_TRUE(save(&error)) << error->description()->UTF8String();
    EXPECT_EQ(column("Task", "name"), std::vector<std::string>{"old"});
    undoManager->redo();
    ASSERT_TRUE(save(&error)) << error->description()->UTF8String();
    EXPECT_EQ(column("Task", "name"), std::vector<std::string>{"new"});

    // The context saves on.
    context->setUndoManager(nullptr);
    // Done after the undo manager is detached, so the edit needs no undo group.
    object("Task", "t")->setValue_forKey(NS("later"), NS("name"));
    ASSERT_TRUE(save(&error)) << error->description()->UTF8String();
    EXPECT_EQ(column("Task", "name"), std::vector<std::string>{"later"});
}

// A saved row holds what its object holds, read back over another connection, whichever of its
// columns, indexed or not, the saves in between changed.
TEST_F(VYVSaveTest, EachSavedRowMatchesItsObjectAfterEditsOfSomeColumns) {
    // A to-one value is compared by its destination's key, because the stored and the live task
    // belong to different contexts and so point to different objects. A missing value becomes
    // "(none)", so that two missing values compare equal.
    auto text = [](NSObject* value) -> std::string {
        if (auto* persistent = cast<VYVObject>(value))
            value = persistent->objectID()->primaryKey();
        return value ? value->description()->UTF8String() : "(none)";
    };
    auto expectRowsMatchObjects = [&](const char* step) {
        // A new context has no objects in memory, so these values can come only from the file.
        Ref<NSMutableArray> rows = fetch(reopened(), "Task");
        for (const id& member : *rows) {
            auto* stored = static_cast<VYVObject*>(member.get());
            VYVObject* live = object("Task", keyOf(stored).c_str());
            ASSERT_TRUE(live) << step;
            for (const char* key : {"name", "added", "flagged", "rank", "estimate", "note", "folder", "parent", "context"})
                EXPECT_EQ(text(stored->valueForKey(NSString::stringWithUTF8String(key))),
                          text(live->valueForKey(NSString::stringWithUTF8String(key))))
                    << step << ": " << keyOf(stored) << "." << key;
        }
    };
    VYVObject* f1 = insert("Folder", "f1");
    VYVObject* f2 = insert("Folder", "f2");
    VYVObject* c = insert("Context", "c", {{"name", NS("office")}});
    insert("Task", "t1", {{"name", NS("one")}, {"folder", f1}, {"estimate", NSNumber::numberWithDouble(1.5)}});
    insert("Task", "t2", {{"name", NS("two")}, {"context", c}, {"rank", NSNumber::numberWithInt(3)}});
    ASSERT_TRUE(save());
    VYVObject* t1 = object("Task", "t1");
    VYVObject* t2 = object("Task", "t2");
    // Exactly four bytes go into the data below, without the terminating zero.
    const char* bytes = "note";
    struct Step {
        const char* name;
        std::function<void()> edit;
    };
    // The edits build on each other: each step is saved and compared before the next one runs, so
    // a column left unwritten shows at the step that changed it.
    const Step steps[] = {
        {"a plain column", [&] { t1->setValue_forKey(NS("renamed"), NS("name")); }},
        {"an indexed column and another",
         [&] {
             t1->setValue_forKey(f2, NS("folder"));
             t1->setValue_forKey(NSNumber::numberWithBool(true), NS("flagged"));
         }},
        {"an indexed column emptied, a number and data",
         [&] {
             t2->setValue_forKey(nullptr, NS("context"));
             t2->setValue_forKey(NSNumber::numberWithInt(-7), NS("rank"));
             t2->setValue_forKey(NSData::dataWithBytes_length(bytes, 4), NS("note"));
         }},
        {"a value changed and changed back beside another change",
         [&] {
             // The estimate goes from 1.5 to 2.5 and back, so the name is the one column that
             // differs from the stored row, and the estimate must still read 1.5.
             t1->setValue_forKey(NSNumber::numberWithDouble(2.5), NS("estimate"));
             t1->setValue_forKey(NSNumber::numberWithDouble(1.5), NS("estimate"));
             t1->setValue_forKey(NS("again"), NS("name"));
         }},
        {"a parent and a date",
         [&] {
             t2->setValue_forKey(t1, NS("parent"));
             t2->setValue_forKey(NSDate::dateWithTimeIntervalSinceReferenceDate(500), NS("added"));
         }},
        {"a value stored below the notices beside a noticed change",
         [&] {
             t1->setValue_forKey(NS("noticed"), NS("name"));
             // A primitive value is set without change notices, so the context hears only of the
             // name. The save must find the new rank by itself and write it as well.
             t1->setPrimitiveValue_forKey(NSNumber::numberWithInt(4), NS("rank"));
         }},
        {"a value changed back alone",
         [&] {
             // The notices mark t2 as changed although it ends with its stored name: the save has
             // to succeed with no column that differs.
             t2->setValue_forKey(NS("changing"), NS("name"));
             t2->setValue_forKey(NS("two"), NS("name"));
         }},
    };
    for (const Step& step : steps) {
        step.edit();
        Ref<NSError> error;
        ASSERT_TRUE(save(&error)) << step.name << ": " << error->description()->UTF8String();
        expectRowsMatchObjects(step.name);
    }

    // An object deleted and replaced under its key saves over the old row, and an undo puts the
    // old object's every column back.
    Ref<NSUndoManager> undoManager = make<NSUndoManager>();
    undoManager->setGroupsByEvent(false);
    context->setUndoManager(undoManager);
    undoManager->beginUndoGrouping();
    ASSERT_TRUE(context->deleteObject_error(t2, nullptr));
    // Sets no estimate, note, parent or date, while the stored row holds a note, a parent and a
    // date from the steps above. The save has to empty those columns too, not just write the
    // values given here.
    insert("Task", "t2",
           {{"name", NS("replacement")}, {"context", c}, {"flagged", NSNumber::numberWithBool(true)},
            {"rank", NSNumber::numberWithInt(9)}});
    context->processPendingChanges();
    undoManager->endUndoGrouping();
    ASSERT_TRUE(save());
    expectRowsMatchObjects("a replacement");
    undoManager->undo();
    // Takes the row back from rank 9 with a context to rank -7 without one, along with the old
    // note, parent and date.
    ASSERT_TRUE(save());
    expectRowsMatchObjects("the replacement undone");
    context->setUndoManager(nullptr);
}

TEST_F(VYVSaveTest, TheSaveHoldsOtherConnectionsOffUntilItCommits) {
    insert("Folder", "f");
    ASSERT_TRUE(save());
    insert("Folder", "g");
    struct Probe {
        std::string path;
        // Starts at a value that is not the expected result code, so a hook that is never called
        // fails the check.
        int readResult = -1;
    } probe{folder.path("cache.db")};
    // Called while the save writes its rows, inside its transaction.
    sqlite3_update_hook(
        database->_sqlite(),
        [](void* info, int, const char*, const char*, sqlite3_int64) {
            auto* probe = static_cast<Probe*>(info);
            // A connection of its own: the one that is saving would see its own transaction, and
            // the test asks what others see.
            sqlite3* other = nullptr;
            sqlite3_open(probe->path.c_str(), &other);
            // Just counts rows, so being refused shows that the lock keeps out readers and not
            // only writers. The new connection has no busy timeout and gets its answer at once.
            probe->readResult = sqlite3_exec(other, "SELECT count(*) FROM Folder", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        },
        &probe);
    ASSERT_TRUE(save());
    // Removed because it points at the local probe.
    sqlite3_update_hook(database->_sqlite(), nullptr, nullptr);
    EXPECT_EQ(probe.readResult, SQLITE_BUSY) << "readers are refused too";
}

// A save killed at any point leaves a sound file holding all of that save or none of it.
TEST_F(VYVSaveTest, AProcessKilledInTheMiddleOfASaveKeepsAllOfItOrNone) {
    insert("Folder", "kept");
    ASSERT_TRUE(save());
    constexpr int objects = 400;
    enum class Kill { AfterRows, AtCommit, AfterSave };
    struct Row {
        const char* where;
        Kill kill;
        // The row write at which the process dies; not used by the other two kinds.
        int rows;
        const char* tasksLeft;
    };
    // The last case is the one that commits. It has to stay last, since its 400 tasks would be in
    // the way of another child inserting the same keys.
    const Row rows[] = {
        {"after the first row", Kill::AfterRows, 1, "0"},
        {"halfway through the rows", Kill::AfterRows, objects / 2, "0"},
        {"as the commit begins", Kill::AtCommit, 0, "0"},
        {"once the save is done", Kill::AfterSave, 0, "400"},
    };
    for (const Row& row : rows) {
        pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // A connection of its own: one opened before a fork is not used after it.
            Ref<VYVDatabase> childDatabase = make<VYVDatabase>(model);
            if (!childDatabase->connectToURL_error(folder.url("cache.db"), nullptr))
                _exit(2);
            // Replaces the fixture's context in the child, so the insert and save helpers work
            // over the child's own connection.
            context = make<VYVEditingContext>()->initWithDatabase(childDatabase);
            for (int index = 0; index < objects; ++index)
                insert("Task", NSString::stringWithFormat(NS("t%04d"), index)->UTF8String().c_str(), {{"name", NS("new")}});
            // Static because the SQLite hook is a plain function pointer and cannot capture a
            // variable. For the halfway case it counts from 200 down to 0.
            static int rowsLeft;
            rowsLeft = row.rows;
            auto killSelf = [] { raise(SIGKILL); };
            if (row.kill == Kill::AfterRows)
                sqlite3_update_hook(
                    childDatabase->_sqlite(),
                    [](void*, int, const char*, const char*, sqlite3_int64) {
                        // SIGKILL cannot be caught, so no destructor, rollback or close gets to
                        // tidy the file.
                        if (--rowsLeft == 0)
                            raise(SIGKILL);
                    },
                    nullptr);
            else if (row.kill == Kill::AtCommit)
                sqlite3_commit_hook(childDatabase->_sqlite(), [](void*) { return raise(SIGKILL); }, nullptr);
            else
                NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
                    context, [killSelf](NSNotification*) { killSelf(); }, VYVEditingContextDidSaveNotification, context);
            save();
            // Reached only when the kill did not happen. _exit ends the child without running the
            // rest of the test program in it.
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Tells a killed child from one that could not connect (exit code 2) or that finished its
        // save (3).
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << row.where;

        sqlite3* check = nullptr;
        ASSERT_EQ(sqlite3_open(folder.path("cache.db").c_str(), &check), SQLITE_OK);
        auto single = [check](const char* sql) {
            sqlite3_stmt* statement = nullptr;
            // The result is not checked: if preparing fails, the statement stays null, stepping it
            // gives no row and the answer is "<no row>".
            sqlite3_prepare_v2(check, sql, -1, &statement, nullptr);
            // Copied into a string before the statement is finalized, because the column's text
            // belongs to the statement.
            std::string answer = sqlite3_step(statement) == SQLITE_ROW
                                     ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))
                                     : "<no row>";
            sqlite3_finalize(statement);
            return answer;
        };
        // Reading the file for the first time after the kill makes SQLite roll back a journal left
        // behind, so this checks the file as the next user would find it.
        EXPECT_EQ(single("PRAGMA integrity_check"), "ok") << row.where;
        EXPECT_EQ(single("SELECT count(*) FROM Task"), row.tasksLeft) << row.where;
        // The folder saved before the kills must survive them all, whatever became of the tasks.
        EXPECT_EQ(single("SELECT persistentIdentifier FROM Folder"), "kept") << row.where;
        sqlite3_close(check);
    }
}
