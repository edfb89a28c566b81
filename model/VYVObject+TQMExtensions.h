#pragma once
// VYVObject(TQMExtensions) and NSObject(TQMExtensions): the general operations that the task model
// adds to persistent objects and to every object, chiefly the moves among rank-sorted siblings.
#include <initializer_list>

#include "platform/Foundation/NSError.h"

class NSArray;
class NSMutableSet;
class NSObject;
class NSString;
class VYVObject;

// Follows the to-one relationship from the receiver's destination onwards, adding each object
// reached; stops at nil or at an object already in the set, so cycles end.
void addObjectsAcrossToOneRelationshipNamed_toSet(VYVObject* self, NSString* relationshipName, NSMutableSet* set);

// The chain from the top ancestor down to the receiver by the key (the receiver last; empty for
// nil). A cycle of ancestors ends at the first repeated object.
Ref<NSArray> pathWithParentKey(NSObject* self, NSString* key);

// The index among all objects at which objects dropped at the destination among the visible
// objects belong: after the nearest visible object before the destination that manages the key.
NSUInteger insertionIndexInContainer_amongAllObjects_sortedByIntegerKey_forDestinationIndex_amongVisibleObjects(
    NSObject* container, NSArray* allObjects, NSString* key, NSUInteger destinationIndex, NSArray* visibleObjects);

// Moves the objects that the container accepts and that manage the key to the destination among
// the visible objects, then gives each the container. False when none could move.
bool moveObjects_toIndex_ofContainer_containerEntityName_amongVisibleObjects_allContainedObjects_sortedByIntegerKey(
    NSArray* objects, NSUInteger destinationIndex, NSObject* container, NSString* containerEntityName,
    NSArray* visibleObjects, NSArray* allContainedObjects, NSString* key);

// A new object of the receiver's entity in its editing context, with a fresh primary key and the
// receiver's values of the keys (at least one) copied by key-value access.
Ref<VYVObject> cloneWithKeys(VYVObject* self, std::initializer_list<NSString*> keys);

// Who owns the object's note: a named object itself, a project its root task, anything else
// nobody.
NSObject* noteOwner(NSObject* self);

// Whether the object accepts the container: tree objects by their rules; another editing
// context's container never; a persistent class without rules of its own is a programmer error.
bool canBeContainedBy(NSObject* self, NSObject* container);

