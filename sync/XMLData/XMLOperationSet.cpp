/*
 * Sorts the objects of a save into inserted, updated and deleted, answers which operation applies
 * to an object, and merges two such sorts into one. The public initializer first maps objects to
 * what is written for them and lets an update win over an insert. The initializer with the leading
 * underscore skips both steps and only copies, which is why composition ends there: its objects
 * are already mapped, and one object may rightly stand in two sets. Composition works on copies,
 * so neither of the two sets it combines changes.
 */
#include "sync/XMLData/XMLOperationSet.h"

#include "object-database/VYVObject.h"
#include "platform/Foundation/NSLog.h"
#include "sync/XMLData/VYVObject+XMLArchiving.h"

VORN_DEFINE_CLASS(XMLOperationSet, KZObject)

namespace {

// Null becomes an empty set, so the other methods can use the three fields without testing them.
// Copying keeps later changes to a caller's mutable set from reaching this one.
Ref<NSSet> copyOrEmpty(NSSet* objects) { return objects ? NSSet::setWithSet(objects) : NSSet::set(); }

// Objects that are not persistent pass through unchanged, and a persistent object without a
// replacement is left out. Two objects with the same replacement end up as one member. Null gives
// an empty set.
Ref<NSMutableSet> mappedForWriting(NSSet* objects) {
    Ref<NSMutableSet> mapped = NSMutableSet::set();
    if (objects)
        for (const id& object : *objects) {
            auto* persistent = cast<VYVObject>(object);
            NSObject* replacement = persistent ? replacementObjectForWritingToXML(persistent) : object.get();
            if (replacement)
                mapped->addObject(replacement);
        }
    return mapped;
}

}  // namespace

Ref<XMLOperationSet> XMLOperationSet::emptySet() {
    return _initWithInsertedObjects_updatedObjects_deletedObjects(nullptr, nullptr, nullptr);
}

Ref<XMLOperationSet> XMLOperationSet::initWithInsertedObjects_updatedObjects_deletedObjects(NSSet* inserted,
                                                                                           NSSet* updated,
                                                                                           NSSet* deleted) {
    Ref<NSMutableSet> mappedInserted = mappedForWriting(inserted);
    Ref<NSMutableSet> mappedUpdated = mappedForWriting(updated);
    // The subtraction has to follow the mapping. With a project's info inserted and its task
    // updated, the two inputs share no object, but after mapping both hold the task, which then
    // stays in the updated set only.
    mappedInserted->minusSet(mappedUpdated);
    return _initWithInsertedObjects_updatedObjects_deletedObjects(mappedInserted, mappedUpdated,
                                                                  mappedForWriting(deleted));
}

Ref<XMLOperationSet> XMLOperationSet::_initWithInsertedObjects_updatedObjects_deletedObjects(NSSet* inserted,
                                                                                            NSSet* updated,
                                                                                            NSSet* deleted) {
    Ref<XMLOperationSet> set = make<XMLOperationSet>();
    set->_insertedObjects = copyOrEmpty(inserted);
    set->_updatedObjects = copyOrEmpty(updated);
    set->_deletedObjects = copyOrEmpty(deleted);
    return set;
}

bool XMLOperationSet::hasChanges() const {
    return _insertedObjects->count() || _updatedObjects->count() || _deletedObjects->count();
}

// Returns a new set that the caller may change freely. An object standing in two of the sets
// appears once.
Ref<NSMutableSet> XMLOperationSet::copyAllObjects() const {
    Ref<NSMutableSet> all = NSMutableSet::setWithSet(_insertedObjects);
    all->unionSet(_updatedObjects);
    all->unionSet(_deletedObjects);
    return all;
}

// The order of the tests matters for an object that was deleted and then inserted again:
// composition leaves it in both the inserted and the updated set, and the answer must be insert.
int32_t XMLOperationSet::operationForObject(NSObject* object) const {
    if (_insertedObjects->containsObject(object))
        return XMLOperationInsert;
    if (_updatedObjects->containsObject(object))
        return XMLOperationUpdate;
    if (_deletedObjects->containsObject(object))
        return XMLOperationDelete;
    return XMLOperationReference;
}

// Replays the later inserts, then updates, then deletes on copies of this set. Each loop sees what
// the previous ones left, so their order matters: an object new here that the later set holds as
// both inserted and updated joins the inserted set first, and the update loop then skips it.
Ref<XMLOperationSet> XMLOperationSet::operationSetByAppendingOperations(XMLOperationSet* later) {
    if (!later)
        return Ref<XMLOperationSet>(this);
    Ref<NSMutableSet> inserted = NSMutableSet::setWithSet(_insertedObjects);
    Ref<NSMutableSet> updated = NSMutableSet::setWithSet(_updatedObjects);
    Ref<NSMutableSet> deleted = NSMutableSet::setWithSet(_deletedObjects);
    for (const id& object : *later->_insertedObjects) {
        if (inserted->containsObject(object)) {
            NSLog(NS("Duplicate insert (previously inserted) ignored when composing operation sets."));
        } else if (updated->containsObject(object)) {
            NSLog(NS("Duplicate insert (previously updated) ignored when composing operation sets."));
        } else {
            inserted->addObject(object);
            // The object existed before these changes, so it moves from deleted to both inserted
            // and updated. Its place in the updated set is the mark of that earlier existence, and
            // the delete loop below depends on it.
            if (deleted->containsObject(object)) {
                deleted->removeObject(object);
                updated->addObject(object);
            }
        }
    }
    for (const id& object : *later->_updatedObjects) {
        // An earlier insert or update already covers the object, and an insert must not turn into
        // an update.
        if (inserted->containsObject(object) || updated->containsObject(object))
            continue;
        if (deleted->containsObject(object))
            NSLog(NS("Ignoring update of deleted object."));
        else
            updated->addObject(object);
    }
    for (const id& object : *later->_deletedObjects) {
        if (inserted->containsObject(object)) {
            // Inserted by these changes: it leaves no trace, unless it was deleted and re-inserted
            // here (then it is also updated), when the log's copy must still go.
            inserted->removeObject(object);
            if (updated->containsObject(object)) {
                updated->removeObject(object);
                deleted->addObject(object);
            }
        } else if (updated->containsObject(object)) {
            // An updated object existed before these changes, so its deletion has to be recorded
            // rather than cancelled out as for a plain insert.
            updated->removeObject(object);
            deleted->addObject(object);
        } else if (deleted->containsObject(object)) {
            NSLog(NS("Ignoring delete of deleted object."));
        } else {
            deleted->addObject(object);
        }
    }
    // The public initializer would take the updated objects out of the inserted ones, and so lose
    // the double membership of a deleted and re-inserted object.
    return _initWithInsertedObjects_updatedObjects_deletedObjects(inserted, updated, deleted);
}

Ref<NSMutableDictionary> XMLOperationSet::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = KZObject::debugDictionary();
    dictionary->setObject_forKey(_insertedObjects, NS("_insertedObjects"));
    dictionary->setObject_forKey(_updatedObjects, NS("_updatedObjects"));
    dictionary->setObject_forKey(_deletedObjects, NS("_deletedObjects"));
    return dictionary;
}
