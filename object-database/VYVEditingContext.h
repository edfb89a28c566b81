#pragma once
// The in-memory side of the object database: the one place where the persistent objects of a
// database live while the program runs. It registers every object it hands out by identity (one
// identity, one object), records what was inserted, updated and deleted since the last save,
// deletes along relationships by the model's delete rules, and at the end of each run-loop pass
// processes the recorded changes: it registers their undo and posts
// VYVEditingContextObjectsDidChangeNotification. It saves (one exclusive transaction) and
// fetches, filling faults as they are touched.
//
// A context, its objects and its database belong to one thread at a time and are handed over
// whole. The end-of-pass observer sits on the run loop of the thread that created the context;
// on any other thread changes are processed only when some caller calls processPendingChanges
// (deletion, undo and the save call it themselves). A thread that borrows the context while its
// creator keeps running that run loop holds a VYVEndOfPassPause meanwhile.
//
// Registered objects hold their context: reset (which invalidates them) ends that cycle, and the
// owner resets the context before letting it go.
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "foundation/Base/TQObject.h"
#include "object-database/VYVObjectRegistry.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSSet.h"

class NSMutableArray;
class NSNotification;
class NSPredicate;
class NSRunLoop;
class NSRunLoopObserver;
class NSUndoManager;
class VYVDatabase;
class VYVEntity;
class VYVFetchRequest;
class VYVObject;
class VYVObjectID;
class VYVRelationship;
class VYVSaveTransaction;

inline constexpr NSString* VYVEditingContextObjectsDidChangeNotification = NS("VYVEditingContextObjectsDidChangeNotification");
inline constexpr NSString* VYVEditingContextObjectsWillBeDeletedNotification =
    NS("VYVEditingContextObjectsWillBeDeletedNotification");
inline constexpr NSString* VYVEditingContextWillReset = NS("VYVEditingContextWillReset");
inline constexpr NSString* VYVEditingContextDidReset = NS("VYVEditingContextDidReset");
inline constexpr NSString* VYVEditingContextDidSaveNotification = NS("VYVEditingContextDidSaveNotification");
inline constexpr NSString* VYVInsertedObjectsKey = NS("VYVInsertedObjectsKey");
inline constexpr NSString* VYVUpdatedObjectsKey = NS("VYVUpdatedObjectsKey");
inline constexpr NSString* VYVMateriallyUpdatedObjectsKey = NS("VYVMateriallyUpdatedObjectsKey");
inline constexpr NSString* VYVDeletedObjectsKey = NS("VYVDeletedObjectsKey");
inline constexpr NSString* VYVDetailedErrorsKey = NS("VYVDetailedErrorsKey");

class VYVEditingContext : public TQObject {
    VORN_DECLARE_CLASS(VYVEditingContext)
public:
    VYVEditingContext();
    ~VYVEditingContext() override;
    Ref<VYVEditingContext> initWithDatabase(VYVDatabase* database);

    VYVDatabase* database() const { return _database; }
    NSUndoManager* undoManager() const { return _undoManager; }
    void setUndoManager(NSUndoManager* undoManager);
    // Moves the end-of-pass observer to the calling thread's run loop: the thread that takes a
    // context over for good from the one that made it (a worker that opened the database hands
    // it to the main thread, whose loop then processes its changes at the end of each pass).
    void moveEndOfPassObserverToCurrentRunLoop();
    void _databaseConnectionDidChange(NSNotification* notification);
    // Forgets every change and invalidates every object handed out.
    virtual void reset();

    // The entity of that name in the database's model, or null. Inserting in bulk names one
    // entity again and again: the last answer is kept for the same immutable name object.
    VYVEntity* entityNamed(NSString* name);

    // Registration.
    void insertObject(VYVObject* object);
    void _registerObject(VYVObject* object);
    // The object registered under the identity, else the one that make() answers, registered at
    // once; the flag tells whether it was made.
    template <class Make>
    std::pair<VYVObject*, bool> _registeredObjectOrInsert(VYVObjectID* objectID, Make&& make) {
        return _registeredObjectByID.findOrInsert(objectID, std::forward<Make>(make));
    }
    void _unregisterObject(VYVObject* object);
    // Registers the objects in order, as VYVObjectRegistry::insertAll does.
    template <class StandIn>
    void _registerObjectsInOrder(std::span<Ref<VYVObject>> objects, StandIn&& standIn) {
        _registeredObjectByID.insertAll(objects, std::forward<StandIn>(standIn));
    }
    // For fetching, which looks objects up by the text of their rows' keys.
    const VYVObjectRegistry& _registeredObjects() const { return _registeredObjectByID; }
    VYVObject* objectRegisteredForID(VYVObjectID* objectID) const;
    bool isRegistered(VYVObject* object) const;
    Ref<NSDictionary> registeredObjectByID() const;

    // State of changes, processed and not.
    bool isInserted(VYVObject* object) const;
    bool isUpdated(VYVObject* object) const;
    bool isDeleted(VYVObject* object) const;
    Ref<NSSet> insertedObjects() const;
    Ref<NSSet> updatedObjects() const;
    Ref<NSSet> deletedObjects() const;
    bool hasChanges() const;
    bool hasUnprocessedChanges() const;

    // Changes.
    // Counts every change to an object of this context, recorded or not, so that the will-save
    // cycles can tell which hooks ran after the last one.
    void _noteChange() { ++_changeCount; }
    void _objectWillBeUpdated(VYVObject* object) {
        // The object just inserted takes most changes, and they are part of its insertion.
        if (object != _nonretainedLastRecentlyInsertedObject)
            recordUpdate(object);
    }
    void _snapshotObjectPropertiesIfNeeded(VYVObject* object);
    NSArray* _committedPropertySnapshotForObjectID(VYVObjectID* objectID) const;
    // Changes each time the committed snapshots are dropped, so that an object may keep the one
    // it found until then.
    uint32_t _committedSnapshotGeneration() const { return _committedSnapshotsGeneration; }
    // Deletes the object and what its delete rules reach; false, changing nothing, when a deny
    // rule refuses.
    [[nodiscard]] bool deleteObject_error(VYVObject* object, Ref<NSError>* outError);
    // False when nothing was recorded since the last processing.
    virtual bool processPendingChanges();
    void _undoGroupStarterHack() {}
    void _registerUndoForRecentChanges();
    void _undoWithObjectIDsAndSnapshotsToInsert_updates_objectIDsToDelete(NSArray* objectIDsAndSnapshots,
                                                                          NSArray* changeLists,
                                                                          NSArray* objectIDsToDelete);

    // Saving.
    void setShouldSetSaveDates(bool shouldSet) { _avoidSettingSaveDates = !shouldSet; }
    bool shouldSetSaveDates() const { return !_avoidSettingSaveDates; }
    // The date of the save under way; null outside a save.
    NSDate* saveDate() const { return _saveDate; }
    [[nodiscard]] virtual bool saveWithDate_error(NSDate* date, Ref<NSError>* outError);
    // A save whose last step before the commit, inside its SQL transaction and after every row is
    // written, is the caller's: it is handed the change dictionary that the did-save notification
    // will carry, and its false (with the error) rolls the save back as any failed save is. What
    // must reach somewhere else before the database holds the changes is written there.
    using BeforeCommit = std::function<bool(NSDictionary* changes, Ref<NSError>* outError)>;
    [[nodiscard]] bool saveWithDate_beforeCommit_error(NSDate* date, BeforeCommit beforeCommit, Ref<NSError>* outError);
    bool _sendWillSave(Ref<NSError>* outError);
    // True while the will-save hooks run, and while a save validates and writes.
    bool isSendingWillSave() const { return _isSendingWillSave; }
    bool isValidatingAndWritingChanges() const { return _isValidatingAndWritingChanges; }
    // Validates every inserted and updated object, writing each in turn while all so far were
    // valid; false with the validation errors, if any, else with the transaction failed.
    bool _validateAndWriteInsertsAndUpdates(VYVSaveTransaction& transaction, Ref<NSError>* outError);

    // Fetching.
    [[nodiscard]] Ref<NSMutableArray> executeFetchRequest_error(VYVFetchRequest* request, Ref<NSError>* outError);
    // The object; NSNull when no such object exists; null when the identity has no entity or the
    // fetch fails.
    id fetchObjectWithObjectID_error(VYVObjectID* objectID, Ref<NSError>* outError);

    Ref<NSMutableDictionary> debugDictionary() override;

private:
    friend Ref<VYVObject> VYVEditingContextObjectOrFaultForID(VYVEditingContext* context, VYVObjectID* objectID);
    friend void VYVEditingContextMergeUnsavedChanges(VYVEditingContext* context, NSMutableArray* result,
                                                     VYVEntity* entity, NSPredicate* predicate);
    friend void VYVEditingContextFillFault(VYVEditingContext* context, VYVObject* object);
    friend Ref<NSMutableSet> VYVEditingContextFetchToManyRelationship(VYVEditingContext* context, VYVObject* owner,
                                                                      VYVRelationship* relationship);

    // Holds a flag set for the life of a scope, also when an exception leaves it.
    class FlagScope {
    public:
        explicit FlagScope(bool& flag) : _flag(flag) { _flag = true; }
        ~FlagScope() { _flag = false; }
        FlagScope(const FlagScope&) = delete;
        FlagScope& operator=(const FlagScope&) = delete;

    private:
        bool& _flag;
    };

    Ref<NSMutableSet> makeRecentSet();
    void recordUpdate(VYVObject* object);
    void forgetRecentUpdateMarks() { ++_recentUpdatesGeneration; }
    void doProcessPendingChanges();
    void markObjectsDeleted(NSSet* objects);
    void adjustInverseSets(VYVObject* object, NSKeyValueSetMutationKind kind);
    // The observer's work at the end of a run-loop pass, skipped while a VYVEndOfPassPause is held.
    void endPass();
    void removeActionsFromUndoManager();
    void reconcileInsertionsWithDeletedRows();
    void adoptSave();
    // Each changed object keeps its own committed snapshot; a deleted one's is also kept here by
    // its identity, for an object that takes its place under it (undo, or a new object with its key).
    void keepCommittedSnapshotOfDeletedObject(VYVObject* object);
    void dropCommittedSnapshots();
    void invalidateAndRelease(std::vector<Ref<VYVObject>> objects);

    Ref<VYVDatabase> _database;
    Ref<NSUndoManager> _undoManager;
    VYVObjectRegistry _registeredObjectByID;
    Ref<NSRunLoopObserver> _runLoopObserver;
    // Held by the observer's pass and by a VYVEndOfPassPause; recursive so that a pass that
    // runs the loop again inside it stays defined.
    std::recursive_mutex _endOfPassMutex;
    friend class VYVEndOfPassPause;
    Ref<NSRunLoop> _runLoop;
    Ref<NSMutableSet> _processedInsertedObjects;
    Ref<NSMutableSet> _processedUpdatedObjects;
    Ref<NSMutableSet> _processedDeletedObjects;
    Ref<NSMutableSet> _recentlyInsertedObjects;
    VYVObject* _nonretainedLastRecentlyInsertedObject = nullptr;
    Ref<NSMutableSet> _recentlyUpdatedObjects;
    // Changes whenever _recentlyUpdatedObjects loses members: an object marked with the current
    // generation is in the set. Each change of a renumbered object records it again, and a look-up
    // in a set of thousands misses the caches.
    uint32_t _recentUpdatesGeneration = 1;
    Ref<NSMutableSet> _recentlyDeletedObjects;
    // The committed snapshots of deleted objects by identity.
    Ref<NSMutableDictionary> _objectIDToCommittedPropertySnapshot;
    uint32_t _committedSnapshotsGeneration = 1;
    Ref<NSMutableDictionary> _objectIDToLastProcessedSnapshot;
    uint64_t _changeCount = 1;
    bool _isSendingWillSave = false;
    bool _isValidatingAndWritingChanges = false;
    bool _inProcessPendingChanges = false;
    bool _isResetting = false;
    bool _avoidSettingSaveDates = false;
    Ref<NSDate> _saveDate;
    BeforeCommit _beforeCommit;
    Ref<NSString> _lastEntityName;
    VYVEntity* _lastEntity = nullptr;
};

// Taken on a thread that borrows the context while the thread whose run loop carries the
// end-of-pass observer goes on running that loop (a worker folding synced transactions in): it
// waits for a pass under way to end, and the observer skips its passes while it is held, so the
// two never change the context at once.
class VYVEndOfPassPause {
public:
    explicit VYVEndOfPassPause(VYVEditingContext* context) : _lock(context->_endOfPassMutex) {}

private:
    std::lock_guard<std::recursive_mutex> _lock;
};

// The registered object of the identity, or a new registered fault of its entity's class.
Ref<VYVObject> VYVEditingContextObjectOrFaultForID(VYVEditingContext* context, VYVObjectID* objectID);
// The user information of a change or save notification for the three sets, each possibly null.
Ref<NSDictionary> VYVEditingContextMakeChangeUserInfo(VYVEditingContext* context, NSSet* inserted, NSSet* updated,
                                                      NSSet* deleted);
