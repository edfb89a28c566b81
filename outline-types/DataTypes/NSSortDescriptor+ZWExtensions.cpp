/*
 * Adds a sort descriptor's key to the caller's set; a null descriptor adds nothing.
 */
#include "outline-types/DataTypes/NSSortDescriptor+ZWExtensions.h"

void addReferencedKeys(NSSortDescriptor* self, NSMutableSet* keys) {
    if (self && self->key())
        keys->addObject(self->key());
}
