/*
 * Checks how an editing context records, announces, undoes and saves changes, by editing objects
 * and then comparing its notices, its sets of changed objects and the stored columns. An edit
 * stays pending until it is processed, which an explicit call, a deletion, a save, an undo or the
 * end of a run-loop pass can bring about; many expectations depend on which of these comes first.
 * ChangeLog collects the notices posted from its creation on, so where it is made decides what is
 * counted. Tests that install an undo manager take it off the context at their end.
 */
#include "object-database/VYVEditingContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "object-database/TestSupport/VYVTestContext.h"
#include "object-database/VYVErrors.h"
#include "platform/Foundation/Foundation.h"

using namespace vorn_test;

namespace {

class VYVEditingContextTest : public VYVContextTest {
protected:
    // A small tree: folder f holds project p, which holds tasks c1 and c2 (c1 holds g1 and an
    // attachment), all in context k; saved.
    void makeTree() {
        // Owners come first because the later insertions link to their pointers. Only p and c1 get
        // the context k, and g1 hangs one level below c1, which lets tests tell direct effects
        // from those passed down.
        VYVObject* k = insert("Context", "k", {{"name", NS("Home")}});
        VYVObject* f = insert("Folder", "f");
        VYVObject* p = insert("Task", "p", {{"folder", f}, {"context", k}});
        VYVObject* c1 = insert("Task", "c1", {{"parent", p}, {"context", k}});
        insert("Task", "c2", {{"parent", p}});
        insert("Task", "g1", {{"parent", c1}});
        insert("Attachment", "x", {{"task", c1}});
        // Saved so that the changes a test sees afterwards are its own. A failure here ends only
        // this helper, not the test that called it.
        ASSERT_TRUE(save());
    }
    // Answers only objects that the context has registered and does not fetch, so a null result
    // shows that an object is gone from the context.
    VYVObject* object(const char* entityName, const char* key) {
        return context->objectRegisteredForID(make<VYVObjectID>(entity(entityName), NSString::stringWithUTF8String(key)));
    }
};

}  // namespace

TEST_F(VYVEditingContextTest, InsertionThroughTheEntityNeedsAKnownEntity) {
    EXPECT_EQ(VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext(NS("Nothing"), context), nullptr);
    // An unknown name must leave no trace, not just answer null.
    EXPECT_FALSE(context->hasChanges());
    Ref<VYVObject> made = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext(NS("Task"), context);
    ASSERT_TRUE(made);
    EXPECT_EQ(static_cast<NSString*>(made->objectID()->primaryKey())->length(), 11u) << "a generated identifier";
    EXPECT_EQ(context->objectRegisteredForID(made->objectID()), made);
    EXPECT_TRUE(context->hasUnprocessedChanges());
}

TEST_F(VYVEditingContextTest, ChangesOfAnUnsavedObjectArePartOfItsInsertion) {
    ChangeLog log(context, VYVEditingContextObjectsDidChangeNotification);
    EXPECT_FALSE(context->processPendingChanges());
    EXPECT_TRUE(log.entries.empty()) << "nothing recorded, nothing posted";

    VYVObject* task = insert("Task", "t");
    // Still in the pass that inserted the object, so the one notice lists it as inserted and has
    // no updated objects at all.
    task->setValue_forKey(NS("named"), NS("name"));
    EXPECT_TRUE(context->processPendingChanges());
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].inserted, Keys{"t"});
    EXPECT_FALSE(log.entries[0].hasUpdated);

    // Changed in a later pass before any save: announced as an update, still counted as an insertion.
    task->setValue_forKey(NS("renamed"), NS("name"));
    EXPECT_TRUE(context->processPendingChanges());
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[1].updated, Keys{"t"});
    EXPECT_EQ(log.entries[1].materiallyUpdated, Keys{"t"});
    // The sets compare with the store, not with the previous pass: there is no row yet to update,
    // so the object stays an insertion although the notice called it updated.
    EXPECT_FALSE(context->isUpdated(task));
    EXPECT_EQ(keysOf(context->updatedObjects().get()), Keys{});
    EXPECT_EQ(keysOf(context->insertedObjects().get()), Keys{"t"});

    // Deleted before any save: gone at the next processing.
    Ref<VYVObject> kept = task;
    ASSERT_TRUE(context->deleteObject_error(task, nullptr));
    EXPECT_TRUE(context->deleteObject_error(task, nullptr)) << "a second deletion does nothing";
    EXPECT_TRUE(context->processPendingChanges());
    EXPECT_EQ(log.entries.back().deleted, Keys{"t"});
    EXPECT_TRUE(kept->isInvalid());
    EXPECT_EQ(context->objectRegisteredForID(kept->objectID()), nullptr);
    // Inserted and deleted between two saves, the object leaves nothing for a save to do.
    for (const Ref<NSSet>& set : {context->insertedObjects(), context->updatedObjects(), context->deletedObjects()})
        EXPECT_EQ(keysOf(set.get()), Keys{});
}

TEST_F(VYVEditingContextTest, AnUndoManagerArrivingAfterANewObjectChangedFindsNothingToUndoThere) {
    // The insertion is processed before any undo manager exists, while the change to "second" is
    // still pending when one arrives. Processing then meets a change made before the manager was
    // there.
    VYVObject* task = insert("Task", "t", {{"name", NS("first")}});
    context->processPendingChanges();
    task->setValue_forKey(NS("second"), NS("name"));
    Ref<NSUndoManager> undoManager = make<NSUndoManager>();
    // Without groups by event the test has to open one itself: NSUndoManager raises an exception
    // when an action is registered outside a group.
    undoManager->setGroupsByEvent(false);
    context->setUndoManager(undoManager);
    undoManager->beginUndoGrouping();
    EXPECT_TRUE(context->processPendingChanges());
    undoManager->endUndoGrouping();
    ASSERT_TRUE(save());
    EXPECT_EQ(column("Task", "name"), (std::vector<std::string>{"second"}));
    context->setUndoManager(nullptr);
}

TEST_F(VYVEditingContextTest, CascadesReachEveryLevelInOneNotice) {
    makeTree();
    ChangeLog willDelete(context, VYVEditingContextObjectsWillBeDeletedNotification);
    ASSERT_TRUE(context->deleteObject_error(object("Task", "p"), nullptr));
    ASSERT_EQ(willDelete.entries.size(), 1u);
    // c1 and c2 go with their parent p, then g1 and x with c1. The single entry shows that the
    // cascade is complete before the notice is posted.
    EXPECT_EQ(willDelete.entries[0].deleted, (Keys{"c1", "c2", "g1", "p", "x"}));
    // The survivors let go of the deleted objects and count as updated.
    VYVObject* k = object("Context", "k");
    EXPECT_EQ(keysOf(cast<NSSet>(k->valueForKey(NS("tasks"))).get()), Keys{});
    EXPECT_EQ(keysOf(cast<NSSet>(object("Folder", "f")->valueForKey(NS("projects"))).get()), Keys{});
    EXPECT_EQ(keysOf(context->deletedObjects().get()), (Keys{"c1", "c2", "g1", "p", "x"}));
    // f loses p from its projects, and k loses p and c1 from its tasks; neither was edited
    // directly.
    EXPECT_EQ(keysOf(context->updatedObjects().get()), (Keys{"f", "k"}));
    ASSERT_TRUE(save());
    EXPECT_EQ(column("Task", "persistentIdentifier"), std::vector<std::string>{});
    EXPECT_EQ(column("Attachment", "persistentIdentifier"), std::vector<std::string>{});
}

TEST_F(VYVEditingContextTest, NullifyLeavesTheOtherSideEmptyAndUpdated) {
    makeTree();
    ASSERT_TRUE(context->deleteObject_error(object("Context", "k"), nullptr));
    EXPECT_EQ(object("Task", "p")->valueForKey(NS("context")), nullptr);
    EXPECT_EQ(object("Task", "c1")->valueForKey(NS("context")), nullptr);
    // c2 and g1 had no context to lose, so they do not count as updated.
    EXPECT_EQ(keysOf(context->updatedObjects().get()), (Keys{"c1", "p"}));
    ASSERT_TRUE(save());
    // One value for each of p, c1, c2 and g1: the tasks stay and only their link is emptied.
    EXPECT_EQ(column("Task", "context"), (std::vector<std::string>{"NULL", "NULL", "NULL", "NULL"}));
}

TEST_F(VYVEditingContextTest, DenyRefusesUnlessItsDestinationGoesToo) {
    makeTree();
    VYVObject* attachment = object("Attachment", "x");
    Ref<NSError> error;
    // x still has its task c1, which is not being deleted, so the rule refuses.
    EXPECT_FALSE(context->deleteObject_error(attachment, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), VYVDeleteDeniedError);
    EXPECT_TRUE(error->domain()->isEqual(VYVErrorDomain));
    // The refusal has to come before any link is emptied, or a failed deletion would leave changes
    // behind.
    EXPECT_FALSE(context->hasChanges()) << "nothing was nullified or deleted";
    EXPECT_FALSE(attachment->isDeleted());

    // Deleting the task takes the attachment with it, and its denial is lifted.
    ASSERT_TRUE(context->deleteObject_error(object("Task", "c1"), &error));
    EXPECT_TRUE(attachment->isDeleted());
}

TEST_F(VYVEditingContextTest, DeletedObjectsAnswerProcessedAndRecentDeletionsTogether) {
    makeTree();
    VYVObject* c2 = object("Task", "c2");
    ASSERT_TRUE(context->deleteObject_error(c2, nullptr));
    // Moves the deletion of c2 into the processed changes, while the deletion of g1 below stays
    // pending. The sets must join both.
    context->processPendingChanges();
    object("Folder", "f")->setValue_forKey(NS("renamed"), NS("name"));
    ASSERT_TRUE(context->deleteObject_error(object("Task", "g1"), nullptr));
    EXPECT_EQ(keysOf(context->deletedObjects().get()), (Keys{"c2", "g1"}));
    // p lost c2, c1 lost g1 and f was renamed.
    EXPECT_EQ(keysOf(context->updatedObjects().get()), (Keys{"c1", "f", "p"}));
    EXPECT_TRUE(context->isDeleted(c2));
    EXPECT_FALSE(context->isUpdated(c2));
}

TEST_F(VYVEditingContextTest, ResetInvalidatesEverythingHandedOut) {
    makeTree();
    object("Task", "p")->setValue_forKey(NS("changed"), NS("name"));
    // Taken before the reset, after which the context no longer lists these objects.
    Ref<NSDictionary> handedOut = context->registeredObjectByID();
    ChangeLog willReset(context, VYVEditingContextWillReset);
    ChangeLog didReset(context, VYVEditingContextDidReset);
    context->reset();
    EXPECT_EQ(willReset.entries.size(), 1u);
    EXPECT_EQ(didReset.entries.size(), 1u);
    // The pending new name of p is thrown away with the rest, without being saved.
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(context->registeredObjectByID()->count(), 0u);
    for (const auto& entry : *handedOut)
        EXPECT_TRUE(static_cast<VYVObject*>(entry.value.get())->isInvalid());
}

TEST_F(VYVEditingContextTest, UndoAndRedoOfAPassThatInsertedAndChanged) {
    // Saved before the undo manager is set, so undoing cannot take back the insertion of b itself.
    VYVObject* b = insert("Task", "b", {{"name", NS("before")}});
    ASSERT_TRUE(save());
    Ref<NSUndoManager> undoManager = make<NSUndoManager>();
    undoManager->setGroupsByEvent(false);
    context->setUndoManager(undoManager);

    undoManager->beginUndoGrouping();
    Ref<VYVObject> a = insert("Task", "a", {{"parent", b}});
    b->setValue_forKey(NS("after"), NS("name"));
    // Has to run before the group is closed, since the undo actions are registered while changes
    // are processed.
    context->processPendingChanges();
    undoManager->endUndoGrouping();
    EXPECT_EQ(keysOf(cast<NSSet>(b->valueForKey(NS("children"))).get()), Keys{"a"});

    // Made after the first pass, so it counts only what the undo posts.
    ChangeLog log(context, VYVEditingContextObjectsDidChangeNotification);
    undoManager->undo();
    EXPECT_TRUE(b->valueForKey(NS("name"))->isEqual(NS("before")));
    EXPECT_EQ(keysOf(cast<NSSet>(b->valueForKey(NS("children"))).get()), Keys{});
    EXPECT_TRUE(a->isInvalid()) << "never saved, so gone once the undo is processed";
    // Taking back the insertion and the new name is one pass with one notice.
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].deleted, Keys{"a"});

    undoManager->redo();
    VYVObject* restored = context->objectRegisteredForID(a->objectID());
    ASSERT_TRUE(restored);
    // Redo makes a new object under the old identifier; the invalidated one is not brought back to
    // life. Code that kept a pointer to a must look it up again.
    EXPECT_NE(restored, a.get());
    EXPECT_EQ(restored->valueForKey(NS("parent")), b);
    EXPECT_TRUE(b->valueForKey(NS("name"))->isEqual(NS("after")));
    EXPECT_EQ(keysOf(cast<NSSet>(b->valueForKey(NS("children"))).get()), Keys{"a"});
    EXPECT_EQ(keysOf(context->insertedObjects().get()), Keys{"a"});
    ASSERT_TRUE(save());
    // The row of a names its parent b, and b has none, so the link restored by redo also reaches
    // the store.
    EXPECT_EQ(column("Task", "parent"), (std::vector<std::string>{"b", "NULL"}));
    context->setUndoManager(nullptr);
}

TEST_F(VYVEditingContextTest, OneEditInOnePassIsProcessedAtItsEndAndUndoneInOneStep) {
    Ref<NSUndoManager> undoManager = make<NSUndoManager>();
    context->setUndoManager(undoManager);
    VYVObject* folder = insert("Folder", "f", {{"name", NS("one")}});
    // Ends the event of the insertion, so that its undo group is closed before the save.
    NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast());
    ASSERT_TRUE(save());
    // Forgets the insertion of f, so that canUndo at the end speaks of the later edit alone.
    undoManager->removeAllActions();

    ChangeLog log(context, VYVEditingContextObjectsDidChangeNotification);
    // Stays -1 if the observer is never called, which keeps that case apart from a level of 0.
    NSInteger levelWhenProcessed = -1;
    auto observer = make<NSObject>();
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        observer, [&](NSNotification*) { levelWhenProcessed = undoManager->groupingLevel(); },
        VYVEditingContextObjectsDidChangeNotification, context);
    // The edits are made inside the pass, as an event handler would make them, so the end of that
    // same pass has to process them.
    NSRunLoop::currentRunLoop()->performBlock([&] {
        folder->setValue_forKey(NS("two"), NS("name"));
        insert("Folder", "g", {{"parent", folder}});
        EXPECT_TRUE(context->hasUnprocessedChanges());
    });
    NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast());
    // The observer captures local variables by reference and must not outlive them.
    NSNotificationCenter::defaultCenter()->removeObserver(observer);

    ASSERT_EQ(log.entries.size(), 1u) << "processed once, at the end of the pass";
    EXPECT_EQ(log.entries[0].inserted, Keys{"g"});
    EXPECT_EQ(log.entries[0].updated, Keys{"f"});
    // Processing after the group had closed would leave the undo actions out of the event's step.
    EXPECT_EQ(levelWhenProcessed, 1) << "inside the event's undo group";
    EXPECT_EQ(undoManager->groupingLevel(), 0) << "closed after the processing";
    undoManager->undo();
    EXPECT_TRUE(folder->valueForKey(NS("name"))->isEqual(NS("one")));
    EXPECT_EQ(context->objectRegisteredForID(make<VYVObjectID>(entity("Folder"), NS("g"))), nullptr);
    EXPECT_FALSE(undoManager->canUndo()) << "one step held the whole edit";
    context->setUndoManager(nullptr);
}

TEST_F(VYVEditingContextTest, AWorkerHoldingAPauseEditsWhileTheCreatorsLoopRuns) {
    ChangeLog log(context, VYVEditingContextObjectsDidChangeNotification);
    VYVObject* folder = insert("Folder", "f", {{"name", NS("before")}});
    ASSERT_TRUE(save());
    auto endPass = [] {
        NSRunLoop::currentRunLoop()->performBlock([] {});
        NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast());
    };
    // Counted because the insertion and save above have already posted notices.
    size_t postedBefore = log.entries.size();

    // The worker edits under the pause while this thread keeps ending passes: they process nothing.
    std::atomic<bool> edited = false;
    std::atomic<bool> release = false;
    std::thread worker([&] {
        // Lives until the worker's function returns, which is after release is set. Until then the
        // passes of this thread leave the context alone.
        VYVEndOfPassPause pause(context);
        for (int round = 0; round < 200; ++round)
            folder->setValue_forKey(NSString::stringWithFormat(NS("edit %d"), round), NS("name"));
        insert("Task", "t", {{"folder", folder}});
        edited = true;
        while (!release)
            std::this_thread::yield();
    });
    while (!edited)
        endPass();
    // The last pass in the loop may have ended before the worker was done; this one surely runs
    // with all edits made and the pause still held.
    endPass();
    EXPECT_EQ(log.entries.size(), postedBefore) << "no pass while the worker holds the context";
    // Must come before join(), or the worker would wait for the flag and this thread for the
    // worker.
    release = true;
    worker.join();

    // Handed back, the next pass processes what the worker did.
    endPass();
    // The 200 new names and the insertion come out as one notice.
    ASSERT_EQ(log.entries.size(), postedBefore + 1);
    EXPECT_EQ(log.entries.back().inserted, Keys{"t"});
    EXPECT_EQ(log.entries.back().updated, Keys{"f"});
    // The rounds run from 0 to 199, so this is the last value written.
    EXPECT_TRUE(folder->valueForKey(NS("name"))->isEqual(NS("edit 199")));
}

TEST_F(VYVEditingContextTest, AContextMadeOnAWorkerIsUsedOnTheMainThread) {
    // The fixture's own context is emptied and let go before another one is opened on the same
    // database.
    context->reset();
    context = nullptr;
    // The worker opens the context and fills it, as the store is opened; then it hands over.
    std::thread worker([&] {
        context = make<VYVEditingContext>()->initWithDatabase(database);
        insert("Folder", "f", {{"name", NS("made on the worker")}});
        ASSERT_TRUE(save());
    });
    // Joining also orders the memory of the two threads: whatever the worker wrote is visible
    // here, and from now on only this thread touches the context.
    worker.join();

    Ref<NSUndoManager> undoManager = make<NSUndoManager>();
    context->setUndoManager(undoManager);
    ChangeLog log(context, VYVEditingContextObjectsDidChangeNotification);
    VYVObject* folder = context->objectRegisteredForID(make<VYVObjectID>(entity("Folder"), NS("f")));
    ASSERT_TRUE(folder);
    auto endPass = [] {
        NSRunLoop::currentRunLoop()->performBlock([] {});
        NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast());
    };

    // The main run loop has no observer of this context: its passes process nothing.
    folder->setValue_forKey(NS("edited on main"), NS("name"));
    insert("Task", "t", {{"folder", folder}});
    endPass();
    EXPECT_TRUE(log.entries.empty());
    // As no pass does it, the pending edits have to be processed by an explicit call.
    EXPECT_TRUE(context->processPendingChanges());
    EXPECT_FALSE(context->processPendingChanges()) << "nothing is processed twice";
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].inserted, Keys{"t"});
    EXPECT_EQ(log.entries[0].updated, Keys{"f"});
    // Processes nothing, but closes the event's undo group, so that the first edits and those
    // below are separate steps to undo.
    endPass();

    // Deletion processes what came before it; undo processes what it restores.
    folder->setValue_forKey(NS("before deleting"), NS("name"));
    ASSERT_TRUE(context->deleteObject_error(context->objectRegisteredForID(make<VYVObjectID>(entity("Task"), NS("t"))), nullptr));
    // The new name is announced on its own before the deletion, which is still pending and gets
    // its notice from the call below.
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[1].updated, Keys{"f"});
    EXPECT_TRUE(context->processPendingChanges());
    ASSERT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(log.entries[2].deleted, Keys{"t"});
    endPass();
    undoManager->undo();
    EXPECT_FALSE(context->hasUnprocessedChanges());
    // Undo works backwards through the group: first the deleted task returns, then the name
    // changes back, each with its own notice.
    ASSERT_EQ(log.entries.size(), 5u);
    EXPECT_EQ(log.entries[3].inserted, Keys{"t"});
    EXPECT_EQ(log.entries[4].updated, Keys{"f"});
    // Only the last step was undone: the name is back to that of the first edit on this thread,
    // not to the one given by the worker.
    EXPECT_TRUE(folder->valueForKey(NS("name"))->isEqual(NS("edited on main")));

    // The save processes the last edit itself, and loses none of them.
    folder->setValue_forKey(NS("saved on main"), NS("name"));
    ASSERT_TRUE(save());
    // The sixth notice is the one that the save posts for the pending name.
    ASSERT_EQ(log.entries.size(), 6u);
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(column("Folder", "name"), std::vector<std::string>{"saved on main"});
    // The task brought back by undo is stored with its link to f intact.
    EXPECT_EQ(column("Task", "folder"), std::vector<std::string>{"f"});
    context->setUndoManager(nullptr);
}
