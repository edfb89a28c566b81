/*
 * Tracks which objects have been inserted, updated and deleted, in two layers: recent sets collect
 * changes as they are made, and processed sets hold what earlier passes gathered. A run loop
 * observer ends each pass by processing the recent changes, which registers their undo, folds them
 * into the processed sets and then posts the change notification. Snapshots of property values,
 * taken before an object is changed or deleted, give undo the state to go back to. A registry
 * finds objects by identity, and undo records hold identities rather than objects, so the registry
 * has to be kept in step with the sets. A null set stands for no changes of its kind, and much of
 * the code tests the pointer instead of the count.
 */
#include "object-database/VYVEditingContext.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVErrors.h"
#include "object-database/VYVModel.h"
#include "object-database/VYVObject.h"
#include "object-database/VYVObjectSweep.h"
#include "object-database/VYVRelationship.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSKeyValueObserving.h"
#include "platform/Foundation/NSMutableString.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSRunLoopObserver.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSUndoManager.h"

VORN_DEFINE_CLASS(VYVEditingContext, TQObject)

namespace {

// Returns a new set, so a caller can walk or keep the result while the context goes on changing
// its own. Null gives an empty set.
Ref<NSSet> copyOrEmpty(NSSet* set) { return set ? NSSet::setWithSet(set) : NSSet::set(); }

// A null set contains nothing; the change sets stay null until they get their first member.
bool contains(NSSet* set, NSObject* object) { return set && set->containsObject(object); }

// The processed set with the recent one added and the others taken out; absent sets count as empty.
Ref<NSSet> combined(NSSet* processed, NSSet* recent, std::initializer_list<NSSet*> removed) {
    // Removal comes last, so an object that is both recent and removed is left out: processed {A,
    // B} with recent {C} and removed {B, C} gives {A}.
    Ref<NSMutableSet> result = NSMutableSet::setWithSet(copyOrEmpty(processed));
    if (recent)
        result->unionSet(recent);
    for (NSSet* set : removed)
        if (set)
            result->minusSet(set);
    return result;
}

// What deleting one object reaches: the objects to delete, the relationships to set to null on
// survivors (identity to names, in the order found), and the deny rules met (identity of a
// destination to the denying relationship's name and the denying object's identity).
struct DeletionTrace {
    // Doubles as the record of visited objects, which is what ends the trace on cyclic
    // relationships.
    Ref<NSMutableSet> objects = NSMutableSet::set();
    Ref<NSMutableDictionary> nullifications = NSMutableDictionary::dictionary();
    Ref<NSMutableDictionary> denials = NSMutableDictionary::dictionary();

    // One object can be reached through several relationships, so its names gather in one array
    // under its identity instead of the last one replacing the others.
    void nullify(VYVObject* object, NSString* name) {
        auto* names = cast<NSMutableArray>(nullifications->objectForKey(object->objectID()));
        if (!names) {
            Ref<NSMutableArray> made = NSMutableArray::array();
            nullifications->setObject_forKey(made, object->objectID());
            names = made;
        }
        names->addObject(name);
    }

    // The object is entered in the set before its relationships are followed. If A cascades to B
    // and B cascades back to A, the second visit to A finds it there and returns.
    void trace(VYVObject* object) {
        if (objects->containsObject(object))
            return;
        objects->addObject(object);
        NSArray* relationships = object->entity()->relationships();
        // The index is tested before it is lowered, so an empty array never enters the body with a
        // wrapped unsigned index.
        for (NSUInteger index = relationships->count(); index-- > 0;)
            follow(object, static_cast<VYVRelationship*>(relationships->objectAtIndex(index)));
    }

    // Follows one relationship and merely notes what it finds. Nothing is set to null or marked
    // deleted here, so deleteObject_error can still refuse the deletion after looking at the
    // denials.
    void follow(VYVObject* object, VYVRelationship* relationship) {
        NSString* name = relationship->name();
        VYVRelationship* inverse = relationship->inverseRelationship();
        switch (relationship->deleteRule()) {
        case VYVDeleteRuleCascade:
            if (relationship->isToMany()) {
                // The loop walks a copy, since tracing a member reads further relationships before
                // the loop is done.
                Ref<NSSet> members = copyOrEmpty(cast<NSSet>(object->valueForKey(name)));
                for (const id& member : *members)
                    trace(static_cast<VYVObject*>(member.get()));
            } else if (Ref<VYVObject> destination = cast<VYVObject>(object->valueForKey(name))) {
                trace(destination);
            }
            return;
        case VYVDeleteRuleNullify:
            // For a to-many relationship the members are told to let go of the object through the
            // inverse; the object's own set gets no entry.
            if (relationship->isToMany()) {
                Ref<NSSet> members = copyOrEmpty(cast<NSSet>(object->valueForKey(name)));
                for (const id& member : *members)
                    nullify(static_cast<VYVObject*>(member.get()), inverse->name());
            } else if (Ref<VYVObject> destination = cast<VYVObject>(object->valueForKey(name))) {
                if (inverse->isToMany()) {
                    // Loaded now, so that the object can leave it when its side is set to null.
                    destination->valueForKey(inverse->name());
                    // Clearing the object's own to-one side is enough here; the destination gets
                    // no entry, because its side is a set that the object leaves rather than a
                    // single value.
                    nullify(object, name);
                } else {
                    // In a one-to-one pair each side holds a single reference, so both are noted.
                    // With A and B pointing at each other, A gets this relationship's name and B
                    // gets the inverse's.
                    nullify(object, name);
                    nullify(destination, inverse->name());
                }
            }
            return;
        case VYVDeleteRuleDeny:
            if (!relationship->isToMany()) {
                // Filed under the destination, because the denial falls away if that destination
                // turns out to be deleted too. A later denial for the same destination replaces
                // the earlier one, and one is enough to refuse.
                if (Ref<VYVObject> destination = cast<VYVObject>(object->valueForKey(name)))
                    denials->setObject_forKey(NSArray::arrayWithObjects({name, object->objectID()}), destination->objectID());
                return;
            }
            break;
        default:
            break;
        }
        // Reached by a deny rule on a to-many relationship and by any rule the switch does not
        // list.
        KZRaiseAbstract(object, "traceForDeletion");
    }
};

}  // namespace

VYVEditingContext::VYVEditingContext() = default;

// The notification centre, the undo manager and the run loop can all call back into this context,
// so it is taken out of each before its memory goes.
VYVEditingContext::~VYVEditingContext() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    removeActionsFromUndoManager();
    // A context that was never given a database has no observer, and then no run loop to remove it
    // from.
    if (_runLoopObserver) {
        _runLoopObserver->invalidate();
        _runLoop->removeObserver_forMode(_runLoopObserver, NSRunLoopCommonModes);
    }
}

Ref<VYVEditingContext> VYVEditingContext::initWithDatabase(VYVDatabase* database) {
    _database = database;
    // Passing the database as the object limits this to its own notifications; a connection change
    // in another database does not reset this context. The callback holds a plain pointer, so the
    // destructor has to remove it.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { _databaseConnectionDidChange(notification); },
        VYVDatabaseConnectedURLChanged, database);
    _runLoop = NSRunLoop::currentRunLoop();
    // A repeating observer that fires just before the run loop goes to sleep, so the changes made
    // while handling one event are processed together.
    _runLoopObserver = make<NSRunLoopObserver>(NSRunLoopBeforeWaiting, true, 0,
                                               [this](NSRunLoopObserver*, NSRunLoopActivity) { endPass(); });
    _runLoop->addObserver_forMode(_runLoopObserver, NSRunLoopCommonModes);
    return this;
}

// Makes the calling thread's run loop the one that ends passes. It does nothing if the observer is
// already there.
void VYVEditingContext::moveEndOfPassObserverToCurrentRunLoop() {
    Ref<NSRunLoop> current = NSRunLoop::currentRunLoop();
    if (current == _runLoop)
        return;
    // endPass holds this mutex while it processes, so the move waits for a pass that is still
    // ending on the old loop's thread.
    std::lock_guard<std::recursive_mutex> pass(_endOfPassMutex);
    _runLoop->removeObserver_forMode(_runLoopObserver, NSRunLoopCommonModes);
    _runLoop = current;
    _runLoop->addObserver_forMode(_runLoopObserver, NSRunLoopCommonModes);
}

void VYVEditingContext::endPass() {
    // Tries the lock instead of waiting for it. If another thread has it, this turn is skipped and
    // the changes stay in the recent sets for a later one.
    std::unique_lock<std::recursive_mutex> pass(_endOfPassMutex, std::try_to_lock);
    if (pass && hasUnprocessedChanges())
        processPendingChanges();
}

void VYVEditingContext::removeActionsFromUndoManager() {
    if (_undoManager)
        _undoManager->removeAllActionsWithTarget(this);
}

void VYVEditingContext::setUndoManager(NSUndoManager* undoManager) {
    // Must come before the pointer is replaced, while the old manager can still be reached;
    // otherwise it would keep actions that target this context.
    removeActionsFromUndoManager();
    _undoManager = undoManager;
}

// Objects and changes from the earlier connection are not carried over; the context starts empty.
void VYVEditingContext::_databaseConnectionDidChange(NSNotification*) { reset(); }

void VYVEditingContext::reset() {
    // Observers of either notification may release the last outside reference to the context while
    // this method is still running.
    Ref<VYVEditingContext> keepAlive(this);
    {
        FlagScope resetting(_isResetting);
        // Posted before anything is cleared, so observers can still read the pending changes and
        // the registered objects.
        NSNotificationCenter::defaultCenter()->postNotificationName_object(VYVEditingContextWillReset, this);
        removeActionsFromUndoManager();
        dropCommittedSnapshots();
        _objectIDToLastProcessedSnapshot = nullptr;
        _processedInsertedObjects = _processedUpdatedObjects = _processedDeletedObjects = nullptr;
        _recentlyInsertedObjects = _recentlyUpdatedObjects = _recentlyDeletedObjects = nullptr;
        // The marks have to go with the recently updated set. With a mark still current,
        // recordUpdate would take the object as already recorded and return without adding it.
        forgetRecentUpdateMarks();
        _nonretainedLastRecentlyInsertedObject = nullptr;
        _database->_discardPendingMetadataChanges();
        invalidateAndRelease(_registeredObjectByID.takeAll());
    }
    // Posted outside the scope above, so observers see a context that is empty and no longer
    // marked as resetting.
    NSNotificationCenter::defaultCenter()->postNotificationName_object(VYVEditingContextDidReset, this);
}

void VYVEditingContext::invalidateAndRelease(std::vector<Ref<VYVObject>> objects) {
    // In one pass, each let go of while it is at hand: an invalid object holds no values, so
    // freeing it reaches no object still to be invalidated.
    VYVSweepObjects(objects, true, [](Ref<VYVObject>& object) {
        object->_invalidate();
        object = nullptr;
    });
}

// Remembers the last name and its entity, which spares a model lookup when the same string object
// is passed repeatedly.
VYVEntity* VYVEditingContext::entityNamed(NSString* name) {
    // Compares addresses, not text. An equal name in a different string object goes to the model
    // and then becomes the remembered one.
    if (name && name == _lastEntityName.get())
        return _lastEntity;
    VYVEntity* entity = _database->model()->entityNamed(name);
    // Text that can change under the same object is looked up each time.
    if (name && !cast<NSMutableString>(name)) {
        // Keeping a reference to the name stops its address from being reused by another string,
        // which the address test relies on.
        _lastEntityName = name;
        _lastEntity = entity;
    }
    return entity;
}

// The object is in the recent set and registered before awakeFromInsert runs. Values it sets there
// therefore belong to the insertion: recordUpdate finds it among the recent insertions and
// returns.
void VYVEditingContext::insertObject(VYVObject* object) {
    _noteChange();
    if (!_recentlyInsertedObjects)
        _recentlyInsertedObjects = makeRecentSet();
    _recentlyInsertedObjects->addObject(object);
    _nonretainedLastRecentlyInsertedObject = object;
    _registerObject(object);
    object->awakeFromInsert();
}

void VYVEditingContext::_registerObject(VYVObject* object) {
    _registeredObjectByID.setObject(object);
}

void VYVEditingContext::_unregisterObject(VYVObject* object) {
    // Another object may have taken over the identity since, and that one must stay registered.
    if (objectRegisteredForID(object->objectID()) == object)
        _registeredObjectByID.removeObjectForID(object->objectID());
}

VYVObject* VYVEditingContext::objectRegisteredForID(VYVObjectID* objectID) const {
    return _registeredObjectByID.objectForID(objectID);
}

bool VYVEditingContext::isRegistered(VYVObject* object) const { return objectRegisteredForID(object->objectID()); }

Ref<NSDictionary> VYVEditingContext::registeredObjectByID() const {
    return _registeredObjectByID.dictionary();
}

// Called before the result is stored. For the first set of a pass hasUnprocessedChanges is thus
// still false and the group is opened; making a second set in the same pass registers nothing
// more.
Ref<NSMutableSet> VYVEditingContext::makeRecentSet() {
    // The first change since the last processing opens the event's undo group, so that the undo
    // registered when the pass ends joins the edit's step.
    if (_undoManager && !hasUnprocessedChanges() && _undoManager->groupingLevel() == 0)
        _undoManager->registerUndoWithTarget_handler<VYVEditingContext>(
            this, [](VYVEditingContext* context) { context->_undoGroupStarterHack(); });
    return NSMutableSet::set();
}

bool VYVEditingContext::isInserted(VYVObject* object) const {
    // A recent deletion outweighs the other sets, which may list the object until the next
    // processing takes it out.
    if (contains(_recentlyDeletedObjects, object))
        return false;
    return contains(_processedInsertedObjects, object) || contains(_recentlyInsertedObjects, object);
}

bool VYVEditingContext::isUpdated(VYVObject* object) const {
    if (contains(_recentlyDeletedObjects, object))
        return false;
    if (contains(_processedUpdatedObjects, object))
        return true;
    // Changes to an unsaved object count towards its insertion. An object inserted in an earlier
    // pass and changed in this one is therefore inserted but not updated, just as
    // doProcessPendingChanges will sort it.
    return contains(_recentlyUpdatedObjects, object) && !contains(_processedInsertedObjects, object);
}

bool VYVEditingContext::isDeleted(VYVObject* object) const {
    return contains(_processedDeletedObjects, object) || contains(_recentlyDeletedObjects, object);
}

Ref<NSSet> VYVEditingContext::insertedObjects() const {
    if (!_recentlyInsertedObjects && !_recentlyDeletedObjects)
        return copyOrEmpty(_processedInsertedObjects);
    return combined(_processedInsertedObjects, _recentlyInsertedObjects, {_recentlyDeletedObjects});
}

Ref<NSSet> VYVEditingContext::updatedObjects() const {
    if (!_recentlyUpdatedObjects && !_recentlyDeletedObjects)
        return copyOrEmpty(_processedUpdatedObjects);
    // Applies the same exclusions as isUpdated, so the set and the single test agree before and
    // after processing.
    return combined(_processedUpdatedObjects, _recentlyUpdatedObjects, {_processedInsertedObjects, _recentlyDeletedObjects});
}

// Until the next processing this also lists an object that was inserted and deleted without a save
// in between; processing then drops it from both kinds of change.
Ref<NSSet> VYVEditingContext::deletedObjects() const {
    if (!_recentlyDeletedObjects)
        return copyOrEmpty(_processedDeletedObjects);
    return combined(_processedDeletedObjects, _recentlyDeletedObjects, {});
}

bool VYVEditingContext::hasChanges() const {
    return _processedInsertedObjects || _processedUpdatedObjects || _processedDeletedObjects || hasUnprocessedChanges();
}

bool VYVEditingContext::hasUnprocessedChanges() const {
    return _recentlyInsertedObjects || _recentlyUpdatedObjects || _recentlyDeletedObjects;
}

void VYVEditingContext::recordUpdate(VYVObject* object) {
    // The generation mark is the quick test: if it equals the current one, the object was already
    // recorded in this pass. The set lookups catch objects whose mark was forgotten while they
    // stayed in the set, and new insertions.
    if (object->_recentUpdateGeneration() == _recentUpdatesGeneration ||
        contains(_recentlyUpdatedObjects, object) || contains(_recentlyInsertedObjects, object))
        return;
    if (!_recentlyUpdatedObjects)
        _recentlyUpdatedObjects = makeRecentSet();
    _recentlyUpdatedObjects->addObject(object);
    object->_setRecentUpdateGeneration(_recentUpdatesGeneration);
    // A new object has no committed state to keep, and only undo reads what it held when
    // changes were last processed.
    if (_undoManager || !isInserted(object))
        _snapshotObjectPropertiesIfNeeded(object);
}

// Keeps up to two states: the one at the last processing, for undo, and the committed one. The
// first snapshot in each period stands, since a later one would already contain changes.
void VYVEditingContext::_snapshotObjectPropertiesIfNeeded(VYVObject* object) {
    // Only undo reads the state of the last processing; without it the committed state is all
    // there is to keep, taken once per save.
    if (!_undoManager) {
        if (!object->committedSnapshot() && !isInserted(object))
            object->_keepCommittedSnapshot(object->_createPropertySnapshot());
        return;
    }
    VYVObjectID* objectID = object->objectID();
    // Taking another snapshot in the same pass would overwrite the state undo must return to with
    // a half-changed one.
    if (_objectIDToLastProcessedSnapshot && _objectIDToLastProcessedSnapshot->objectForKey(objectID))
        return;
    Ref<NSArray> snapshot = object->_createPropertySnapshot();
    if (!_objectIDToLastProcessedSnapshot)
        _objectIDToLastProcessedSnapshot = NSMutableDictionary::dictionary();
    _objectIDToLastProcessedSnapshot->setObject_forKey(snapshot, objectID);
    // One snapshot serves both purposes on the first change after a save. In the next pass a new
    // one is taken for undo, while the committed one stays.
    if (!object->committedSnapshot() && !isInserted(object))
        object->_keepCommittedSnapshot(snapshot);
}

// Files the committed snapshot under the object's identity, so it can be found without the object,
// which is about to become a fault. An entry already there is kept.
void VYVEditingContext::keepCommittedSnapshotOfDeletedObject(VYVObject* object) {
    NSArray* snapshot = object->committedSnapshot();
    if (!snapshot || _committedPropertySnapshotForObjectID(object->objectID()))
        return;
    if (!_objectIDToCommittedPropertySnapshot)
        _objectIDToCommittedPropertySnapshot = NSMutableDictionary::dictionary();
    _objectIDToCommittedPropertySnapshot->setObject_forKey(snapshot, object->objectID());
}

void VYVEditingContext::dropCommittedSnapshots() {
    _objectIDToCommittedPropertySnapshot = nullptr;
    ++_committedSnapshotsGeneration;
}

NSArray* VYVEditingContext::_committedPropertySnapshotForObjectID(VYVObjectID* objectID) const {
    return _objectIDToCommittedPropertySnapshot
               ? static_cast<NSArray*>(_objectIDToCommittedPropertySnapshot->objectForKey(objectID))
               : nullptr;
}

// Deletes the object and whatever its rules reach, or refuses and fills the error. An object
// already invalid or deleted counts as success.
bool VYVEditingContext::deleteObject_error(VYVObject* object, Ref<NSError>* outError) {
    if (object->isInvalid() || isDeleted(object))
        return true;
    // prepareForDeletion and the observers called during processing may let go of the object.
    Ref<VYVObject> keepAlive(object);
    object->prepareForDeletion();
    // Processing moves insertions into the processed set, where a later deletion is recognised as
    // one of an unsaved object. It is a loop because observers of the change notification may make
    // new changes.
    while (_recentlyInsertedObjects || _recentlyUpdatedObjects)
        processPendingChanges();

    DeletionTrace trace;
    trace.trace(object);
    // Checked after the whole trace, since a destination may be reached later than its denial. If
    // A denies on D but also cascades to D, D is in the traced objects and the deletion goes
    // ahead.
    for (const auto& entry : *trace.denials) {
        VYVObject* destination = objectRegisteredForID(static_cast<VYVObjectID*>(entry.key.get()));
        if (destination && trace.objects->containsObject(destination))
            continue;
        auto* denial = static_cast<NSArray*>(entry.value.get());
        VYVFillError(outError, VYVDeleteDeniedError, NS("Unable to delete."),
                     NS("Cannot delete %@: relationship '%@' of %@ leads to %@, which is not being deleted."),
                     object->shortDescription(), denial->objectAtIndex(0),
                     static_cast<VYVObjectID*>(denial->objectAtIndex(1))->shortDescription(),
                     static_cast<VYVObjectID*>(entry.key.get())->shortDescription());
        return false;
    }
    // Reached once no denial stands, so a refused deletion sets no relationship to null. It also
    // has to precede markObjectsDeleted, which turns the deleted objects into faults.
    for (const auto& entry : *trace.nullifications) {
        VYVObject* target = objectRegisteredForID(static_cast<VYVObjectID*>(entry.key.get()));
        if (!target)
            continue;
        auto* names = static_cast<NSArray*>(entry.value.get());
        for (NSUInteger index = names->count(); index-- > 0;)
            target->setValue_forKey(nullptr, static_cast<NSString*>(names->objectAtIndex(index)));
    }
    markObjectsDeleted(trace.objects);
    return true;
}

void VYVEditingContext::markObjectsDeleted(NSSet* objects) {
    _noteChange();
    // A copy of its own, so neither the caller nor an observer can change the set between the
    // notification and the loop below.
    Ref<NSSet> deleted = NSSet::setWithSet(objects);
    // Posted while the objects still hold their values, so observers can read them one last time.
    NSNotificationCenter::defaultCenter()->postNotificationName_object_userInfo(
        VYVEditingContextObjectsWillBeDeletedNotification, this,
        NSDictionary::dictionaryWithObject_forKey(deleted, VYVDeletedObjectsKey));
    for (const id& member : *deleted) {
        auto* object = static_cast<VYVObject*>(member.get());
        // The order matters: the snapshot is taken while the values are present, the context then
        // keeps the committed state, and last the object gives up its values as a fault.
        _snapshotObjectPropertiesIfNeeded(object);
        keepCommittedSnapshotOfDeletedObject(object);
        object->_turnIntoFault(false);
    }
    if (!_recentlyDeletedObjects)
        _recentlyDeletedObjects = makeRecentSet();
    _recentlyDeletedObjects->unionSet(deleted);
    // A deleted object no longer counts as updated. Forgetting all marks does no harm to the
    // remaining ones, as recordUpdate still finds them by set lookup.
    if (_recentlyUpdatedObjects) {
        _recentlyUpdatedObjects->minusSet(deleted);
        forgetRecentUpdateMarks();
    }
}

// Returns whether there was anything to process. The extra reference covers observers that release
// the context when they hear of the changes.
bool VYVEditingContext::processPendingChanges() {
    if (!hasUnprocessedChanges())
        return false;
    Ref<VYVEditingContext> keepAlive(this);
    FlagScope processing(_inProcessPendingChanges);
    doProcessPendingChanges();
    return true;
}

void VYVEditingContext::doProcessPendingChanges() {
    // Built first, from copies, because the steps below filter and empty the recent sets. The
    // notification at the end thus reports the pass as it happened.
    Ref<NSDictionary> userInfo =
        VYVEditingContextMakeChangeUserInfo(this, _recentlyInsertedObjects, _recentlyUpdatedObjects, _recentlyDeletedObjects);
    // Has to run before the snapshots are dropped below, as it reads them to describe the way
    // back.
    if (_undoManager)
        _registerUndoForRecentChanges();
    _objectIDToLastProcessedSnapshot = nullptr;
    // Changes to an object not saved yet are part of its insertion.
    if (_processedInsertedObjects && _recentlyUpdatedObjects)
        _recentlyUpdatedObjects->minusSet(_processedInsertedObjects);
    forgetRecentUpdateMarks();
    if (_recentlyDeletedObjects) {
        if (_processedInsertedObjects) {
            // Objects inserted and deleted without a save have no row to remove, so they leave
            // both sets. Inserted {A, B} and deleted {B, C} give {B} here, leaving {A} to insert
            // and {C} to delete.
            Ref<NSMutableSet> neverSaved = NSMutableSet::setWithSet(_processedInsertedObjects);
            neverSaved->intersectSet(_recentlyDeletedObjects);
            for (const id& member : *neverSaved) {
                auto* object = static_cast<VYVObject*>(member.get());
                _processedInsertedObjects->removeObject(object);
                _recentlyDeletedObjects->removeObject(object);
                _unregisterObject(object);
                object->_invalidate();
            }
        }
        if (_processedUpdatedObjects)
            _processedUpdatedObjects->minusSet(_recentlyDeletedObjects);
    }
    _nonretainedLastRecentlyInsertedObject = nullptr;
    // Comes before the fold, while new insertions can still be told from those of earlier passes.
    reconcileInsertionsWithDeletedRows();
    // Hands the recent set over whole if there is no processed one, and otherwise merges it. The
    // recent pointer becomes null either way, so the next change starts a new set.
    auto fold = [](Ref<NSMutableSet>& processed, Ref<NSMutableSet>& recent) {
        if (!recent)
            return;
        if (processed)
            processed->unionSet(recent);
        else
            processed = recent;
        recent = nullptr;
    };
    fold(_processedInsertedObjects, _recentlyInsertedObjects);
    fold(_processedUpdatedObjects, _recentlyUpdatedObjects);
    forgetRecentUpdateMarks();
    fold(_processedDeletedObjects, _recentlyDeletedObjects);
    // Posted last, with the recent sets already null, so changes made by an observer form a new
    // batch instead of mixing with this one.
    NSNotificationCenter::defaultCenter()->postNotificationName_object_userInfo(
        VYVEditingContextObjectsDidChangeNotification, this, userInfo);
}

// An object inserted under the identity of a saved object whose deletion still waits for the
// save (brought back by undo, or made anew under the same key in the same pass) is no insertion:
// the row is there. It takes the deleted object's place as an update, so the save writes its
// values into the row instead of inserting the row a second time.
void VYVEditingContext::reconcileInsertionsWithDeletedRows() {
    if (!_recentlyInsertedObjects || (!_processedDeletedObjects && !_recentlyDeletedObjects))
        return;
    Ref<NSMutableDictionary> deletedByID = NSMutableDictionary::dictionary();
    for (NSMutableSet* deletions : {_processedDeletedObjects.get(), _recentlyDeletedObjects.get()})
        if (deletions)
            for (const id& member : *deletions)
                deletedByID->setObject_forKey(member, static_cast<VYVObject*>(member.get())->objectID());
    // The loop removes members from the recent set, so it walks a copy.
    Ref<NSSet> inserted = NSSet::setWithSet(_recentlyInsertedObjects);
    for (const id& member : *inserted) {
        auto* replacement = static_cast<VYVObject*>(member.get());
        Ref<VYVObject> deleted = cast<VYVObject>(deletedByID->objectForKey(replacement->objectID()));
        // The same object found in both sets is not a replacement for another one and is left as
        // it is.
        if (!deleted || deleted == replacement)
            continue;
        for (NSMutableSet* deletions : {_processedDeletedObjects.get(), _recentlyDeletedObjects.get()})
            if (deletions)
                deletions->removeObject(deleted);
        deleted->_invalidate();
        _recentlyInsertedObjects->removeObject(replacement);
        // Goes straight into the processed updates, since the recent updates have their own fold
        // and this object was recorded as an insertion.
        if (!_processedUpdatedObjects)
            _processedUpdatedObjects = NSMutableSet::set();
        _processedUpdatedObjects->addObject(replacement);
    }
    // hasChanges and hasUnprocessedChanges look at the pointers, so a set emptied above must
    // become null or it would still count as a change.
    for (Ref<NSMutableSet>* set : {&_recentlyInsertedObjects, &_processedDeletedObjects, &_recentlyDeletedObjects})
        if (*set && (*set)->count() == 0)
            *set = nullptr;
}

// Describes the pass in reverse: deletions become insertions, insertions become deletions, and
// updates become lists of changes. With registration disabled nothing is recorded.
void VYVEditingContext::_registerUndoForRecentChanges() {
    if (!_undoManager->isUndoRegistrationEnabled())
        return;
    auto lastProcessed = [this](VYVObject* object) {
        return _objectIDToLastProcessedSnapshot ? _objectIDToLastProcessedSnapshot->objectForKey(object->objectID())
                                                : nullptr;
    };
    Ref<NSMutableArray> toInsert;
    if (_recentlyDeletedObjects) {
        // A flat list of pairs, identity then snapshot: deleting A and B gives four entries, with
        // A's at 0 and 1 and B's at 2 and 3.
        toInsert = NSMutableArray::array();
        for (const id& member : *_recentlyDeletedObjects) {
            auto* object = static_cast<VYVObject*>(member.get());
            toInsert->addObject(object->objectID());
            toInsert->addObject(lastProcessed(object));
        }
    }
    Ref<NSMutableArray> toDelete;
    if (_recentlyInsertedObjects) {
        // Identities suffice, as the undo looks the objects up in the registry when it runs.
        toDelete = NSMutableArray::array();
        for (const id& member : *_recentlyInsertedObjects)
            toDelete->addObject(static_cast<VYVObject*>(member.get())->objectID());
    }
    Ref<NSMutableArray> updates;
    if (_recentlyUpdatedObjects) {
        for (const id& member : *_recentlyUpdatedObjects) {
            auto* object = static_cast<VYVObject*>(member.get());
            // A new object changed before the context had an undo manager left no state to go back to.
            auto* snapshot = static_cast<NSArray*>(lastProcessed(object));
            Ref<NSArray> changes = snapshot ? VYVObjectChangesSinceSnapshot(object, snapshot) : nullptr;
            if (!changes)
                continue;
            if (!updates)
                updates = NSMutableArray::array();
            updates->addObject(changes);
        }
    }
    _undoManager->registerUndoWithTarget_handler<VYVEditingContext>(
        this, [toInsert = Ref<NSArray>(toInsert), updates = Ref<NSArray>(updates),
               toDelete = Ref<NSArray>(toDelete)](VYVEditingContext* context) {
            context->_undoWithObjectIDsAndSnapshotsToInsert_updates_objectIDsToDelete(toInsert, updates, toDelete);
        });
}

// Adds the object to, or takes it from, the to-many sets at the far end of its to-one
// relationships. Undo needs this because it restores and removes objects by snapshot, without
// setting each relationship.
void VYVEditingContext::adjustInverseSets(VYVObject* object, NSKeyValueSetMutationKind kind) {
    Ref<NSSet> one = NSSet::setWithObject(object);
    for (const id& member : *object->entity()->toOneRelationships()) {
        auto* relationship = static_cast<VYVRelationship*>(member.get());
        VYVRelationship* inverse = relationship->inverseRelationship();
        if (!inverse || !inverse->isToMany())
            continue;
        Ref<VYVObject> destination = cast<VYVObject>(VYVObjectGetPrimitiveValueForKey(object, relationship->name()));
        if (!destination)
            continue;
        Ref<VYVObject> keepDestination(destination);
        destination->willChangeValueForKey_withSetMutation_usingObjects(inverse->name(), kind, one);
        // A set that is not stored in memory is left alone, though observers are still told of the
        // change around it.
        if (auto* set = cast<NSMutableSet>(VYVObjectStoredValue(destination, inverse))) {
            if (kind == NSKeyValueUnionSetMutation)
                set->addObject(object);
            else
                set->removeObject(object);
        }
        destination->didChangeValueForKey_withSetMutation_usingObjects(inverse->name(), kind, one);
    }
}

// Works in a fixed order: find the objects to delete, bring back the deleted ones, apply the old
// values, then delete. Old values are applied after the restoring so that they can refer to
// restored objects.
void VYVEditingContext::_undoWithObjectIDsAndSnapshotsToInsert_updates_objectIDsToDelete(
    NSArray* objectIDsAndSnapshots, NSArray* changeLists, NSArray* objectIDsToDelete) {
    Ref<VYVEditingContext> keepAlive(this);
    // Found before anything is brought back: an object inserted in place of a deleted one shares
    // its identity, and its undo brings the deleted one back under it.
    std::vector<Ref<VYVObject>> toDelete;
    if (objectIDsToDelete) {
        for (NSUInteger index = objectIDsToDelete->count(); index-- > 0;)
            if (VYVObject* object = objectRegisteredForID(static_cast<VYVObjectID*>(objectIDsToDelete->objectAtIndex(index))))
                toDelete.push_back(object);
    }
    if (objectIDsAndSnapshots) {
        std::vector<Ref<VYVObject>> restored;
        // Steps through the pairs; four entries are read at 0 and 2, and the bound makes sure that
        // a snapshot follows each identity.
        for (NSUInteger index = 0; index + 1 < objectIDsAndSnapshots->count(); index += 2) {
            auto* objectID = static_cast<VYVObjectID*>(objectIDsAndSnapshots->objectAtIndex(index));
            Ref<VYVObject> object = objectID->entity()->_newInstance();
            object->initWithEditingContext_objectID_snapshot(
                this, objectID, static_cast<NSArray*>(objectIDsAndSnapshots->objectAtIndex(index + 1)));
            // Records the insertion here instead of through insertObject, because a restored
            // object must not run awakeFromInsert over its old values.
            if (!_recentlyInsertedObjects)
                _recentlyInsertedObjects = makeRecentSet();
            _recentlyInsertedObjects->addObject(object);
            _nonretainedLastRecentlyInsertedObject = object;
            _registerObject(object);
            restored.push_back(object);
        }
        // A second loop, since a restored object may point to another one that comes later in the
        // list; by now all of them are registered.
        for (const auto& object : restored)
            adjustInverseSets(object, NSKeyValueUnionSetMutation);
    }
    if (changeLists) {
        for (const id& member : *changeLists) {
            auto* changes = static_cast<NSArray*>(member.get());
            if (VYVObject* object = objectRegisteredForID(static_cast<VYVObjectID*>(changes->objectAtIndex(0))))
                VYVObjectApplyChanges(object, changes);
        }
    }
    if (!toDelete.empty()) {
        Ref<NSMutableSet> deleted = NSMutableSet::set();
        for (const auto& object : toDelete) {
            // Done while the object still holds its to-one values; markObjectsDeleted below makes
            // it a fault.
            adjustInverseSets(object, NSKeyValueMinusSetMutation);
            deleted->addObject(object);
        }
        markObjectsDeleted(deleted);
    }
    // Processed at once, while the undo manager is still undoing, so that the undo registered for
    // these changes becomes the redo.
    processPendingChanges();
}

Ref<NSMutableDictionary> VYVEditingContext::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    dictionary->setObject_forKey(NSNumber::numberWithUnsignedInt(_registeredObjectByID.count()),
                                 NS("registeredObjectCount"));
    dictionary->setObject_forKey(NSNumber::numberWithBool(hasChanges()), NS("hasChanges"));
    return dictionary;
}

// Gives the object registered for the identity, or a fault made for it. The fault is built in a
// callback so that an instance need not be made when one is already registered.
Ref<VYVObject> VYVEditingContextObjectOrFaultForID(VYVEditingContext* context, VYVObjectID* objectID) {
    return context
        ->_registeredObjectOrInsert(objectID,
                                    [&] {
                                        Ref<VYVObject> fault =
                                            objectID->entity()->_newInstance();
                                        fault->initWithEditingContext_objectID_isFault(context, objectID, true);
                                        return fault;
                                    })
        .first;
}

// Collects the sets for a change notification. A null set gets no key, and the others are copied
// because the context goes on to change them.
Ref<NSDictionary> VYVEditingContextMakeChangeUserInfo(VYVEditingContext* context, NSSet* inserted, NSSet* updated,
                                                      NSSet* deleted) {
    Ref<NSMutableDictionary> userInfo = NSMutableDictionary::dictionary();
    if (inserted)
        userInfo->setObject_forKey(NSSet::setWithSet(inserted), VYVInsertedObjectsKey);
    if (updated) {
        userInfo->setObject_forKey(NSSet::setWithSet(updated), VYVUpdatedObjectsKey);
        Ref<NSMutableSet> material = NSMutableSet::set();
        // Each object's values are compared with its snapshot: a sweep asks for them ahead.
        VYVSweepMembers(updated, true, [&](VYVObject* object) {
            // A new object counts without a comparison, having no committed state to compare with.
            // Others count if a value that is not derived has changed, so the key is left out when
            // updates made no such difference.
            if (context->isInserted(object) || object->changedNonDerivedChangedValue())
                material->addObject(object);
        });
        if (material->count() > 0)
            userInfo->setObject_forKey(material, VYVMateriallyUpdatedObjectsKey);
    }
    if (deleted)
        userInfo->setObject_forKey(NSSet::setWithSet(deleted), VYVDeletedObjectsKey);
    return userInfo;
}
