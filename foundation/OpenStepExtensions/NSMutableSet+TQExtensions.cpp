/*
 * Changes a mutable set in place from a list, an array or another set; a null receiver or a null
 * collection leaves everything as it was.
 */
#include "foundation/OpenStepExtensions/NSMutableSet+TQExtensions.h"

#include "foundation/OpenStepExtensions/TQNullTerminatedList.h"

void addObjects(NSMutableSet* self, std::initializer_list<NSObject*> objects) {
    if (self)
        TQForEachUpToNull(objects, [self](NSObject* object) { self->addObject(object); });
}

void removeObjectsFromArray(NSMutableSet* self, NSArray* array) {
    if (!self || !array)
        return;
    for (const id& object : *array)
        self->removeObject(object);
}

void exclusiveDisjoinSet(NSMutableSet* self, NSSet* other) {
    if (!self || !other)
        return;
    // The loop below would remove members from the very set it is walking, so this case is settled
    // first.
    if (other == self) {
        self->removeAllObjects();
        return;
    }
    for (const id& member : *other) {
        if (self->containsObject(member))
            self->removeObject(member);
        else
            self->addObject(member);
    }
}
