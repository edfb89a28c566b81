/*
 * Walks relationships between persistent objects, clones them, and moves them among siblings
 * sorted by an integer key. A move filters the objects through canBeContainedBy, takes them out of
 * copies of both sibling lists, turns the visible destination into an index among all siblings,
 * and only then reorders and sets the container. Tree objects and projects bring their own
 * container rules, so the functions here choose by class and pass the question on.
 */
#include "model/VYVObject+TQMExtensions.h"


#include "foundation/Base/KZProgrammerErrors.h"
#include "model/NSArray+TQMExtensions.h"
#include "model/NSObject+TQMExtensions.h"
#include "model/TQMContainerDescription.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMTreeObject.h"
#include "model/TQMVisitedSet.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVObject.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSSet.h"

void addObjectsAcrossToOneRelationshipNamed_toSet(VYVObject* self, NSString* relationshipName, NSMutableSet* set) {
    if (!self || !set)
        return;
    id next = self->valueForKey(relationshipName);
    while (auto* object = cast<VYVObject>(next.get())) {
        // Objects already in the set stop the walk too, so a set filled beforehand can cut it
        // short. The receiver is added only if a cycle leads back to it: from a, with a to b to a,
        // the set gets b and then a.
        if (set->containsObject(object))
            break;
        set->addObject(object);
        next = object->valueForKey(relationshipName);
    }
}

Ref<NSArray> pathWithParentKey(NSObject* self, NSString* key) {
    Ref<NSMutableArray> reversed = NSMutableArray::array();
    TQMVisitedSet<NSObject> seen;
    id current = self;
    // The insertion both records the object and tells whether it is new, which ends a cycle.
    while (current && !cast<NSNull>(current.get()) && seen.insert(current.get())) {
        reversed->addObject(current);
        current = current->valueForKey(key);
    }
    Ref<NSMutableArray> path = NSMutableArray::array();
    // The walk collected child before parent, so c, b, a is turned into a, b, c.
    for (NSUInteger i = reversed->count(); i-- > 0;)
        path->addObject(reversed->objectAtIndex(i));
    return path;
}

NSUInteger insertionIndexInContainer_amongAllObjects_sortedByIntegerKey_forDestinationIndex_amongVisibleObjects(
    NSObject*, NSArray* allObjects, NSString* key, NSUInteger destinationIndex, NSArray* visibleObjects) {
    const NSUInteger visibleCount = visibleObjects ? visibleObjects->count() : 0;
    // Take all objects a, x, b, of which a and b are visible. Destination 1 finds a at index 0 and
    // gives 1, just ahead of the hidden x; destination 2 finds b and gives 3. A destination past
    // the end is cut to the visible count.
    for (NSUInteger i = std::min(destinationIndex, visibleCount); i-- > 0;) {
        NSObject* visible = visibleObjects->objectAtIndex(i);
        if (!cast<VYVObject>(visible) || !hasManagedProperty(visible, key))
            continue;
        NSUInteger index = allObjects ? allObjects->indexOfObjectIdenticalTo(visible) : NSUInteger(NSNotFound);
        if (index != NSUInteger(NSNotFound))
            return index + 1;
        // The search does not go on to earlier objects when the nearest suitable one is missing
        // from the full list.
        break;
    }
    // With visible objects but no usable one before the destination, the drop goes to the front;
    // with nothing visible it goes to the end.
    return visibleCount > 0 ? 0 : (allObjects ? allObjects->count() : 0);
}

bool moveObjects_toIndex_ofContainer_containerEntityName_amongVisibleObjects_allContainedObjects_sortedByIntegerKey(
    NSArray* objects, NSUInteger destinationIndex, NSObject* container, NSString* containerEntityName,
    NSArray* visibleObjects, NSArray* allContainedObjects, NSString* key) {
    Ref<NSMutableArray> kept = NSMutableArray::array();
    if (objects)
        for (NSObject* object : *objects)
            if (cast<VYVObject>(object) && canBeContainedBy(object, container) && hasManagedProperty(object, key))
                kept->addObject(object);
    if (kept->count() == 0)
        return false;

    Ref<NSMutableArray> remaining = allContainedObjects ? NSMutableArray::arrayWithArray(allContainedObjects)
                                                        : NSMutableArray::array();
    Ref<NSMutableArray> visible =
        visibleObjects ? NSMutableArray::arrayWithArray(visibleObjects) : NSMutableArray::array();
    // The index worked out below counts only the siblings that stay, so the moved objects must
    // leave the list first.
    for (NSObject* object : *kept) {
        remaining->removeObjectIdenticalTo(object);
    }
    // Going from the end keeps the lower indexes valid during removal. Each moved object that
    // stood before the destination shifts it down by one: moving a and c to 3 in a, b, c, d leaves
    // b, d and destination 1, still just before d.
    for (NSUInteger i = visible->count(); i-- > 0;) {
        if (kept->indexOfObjectIdenticalTo(visible->objectAtIndex(i)) == NSUInteger(NSNotFound))
            continue;
        visible->removeObjectAtIndex(i);
        if (i < destinationIndex)
            --destinationIndex;
    }
    NSUInteger index =
        insertionIndexInContainer_amongAllObjects_sortedByIntegerKey_forDestinationIndex_amongVisibleObjects(
            container, remaining, key, destinationIndex, visible);
    moveObjects_toIndex_inArraySortedByIntegerKey(remaining, kept, index, key);
    for (NSObject* object : *kept) {
        Ref<TQMContainerDescription> description =
            TQMContainerDescription::containerDescriptionWithContainer_entityName(container, containerEntityName);
        if (auto* tree = cast<TQMTreeObject>(object))
            tree->setContainerFromDescription(description);
        else if (auto* project = cast<TQMProjectInfo>(object))
            project->setContainerFromDescription(description);
    }
    return true;
}

NSObject* noteOwner(NSObject* self) {
    if (auto* named = cast<TQMNamedObject>(self))
        return named->noteOwner();
    if (auto* project = cast<TQMProjectInfo>(self))
        return project->noteOwner();
    return nullptr;
}

bool canBeContainedBy(NSObject* self, NSObject* container) {
    if (auto* tree = cast<TQMTreeObject>(self))
        return tree->canBeContainedBy(container);
    if (auto* project = cast<TQMProjectInfo>(self))
        return project->canBeContainedBy(container);
    auto* persistent = cast<VYVObject>(self);
    if (!persistent)
        return false;
    // A null or non-persistent container skips the context test, so a persistent class without
    // rules of its own then reaches the raise rather than getting an answer.
    auto* destination = cast<VYVObject>(container);
    if (destination && destination->editingContext() != persistent->editingContext())
        return false;
    KZRaiseAbstract(persistent, "canBeContainedBy:");
}

Ref<VYVObject> cloneWithKeys(VYVObject* self, std::initializer_list<NSString*> keys) {
    if (!self)
        return nullptr;
    // A null receiver has already returned null, so it does not raise even without keys.
    if (keys.size() == 0)
        NSException::raise(NSInvalidArgumentException, NS("cloneWithKeys needs at least one key"));
    Ref<VYVObject> clone = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext(
        self->entity()->name(), self->editingContext());
    for (NSString* key : keys) {
        // The value is handed on as it is: for a to-one relationship, the clone is given the same
        // destination object, not a clone of it.
        id value = self->valueForKey(key);
        clone->setValue_forKey(value, key);
    }
    return clone;
}
