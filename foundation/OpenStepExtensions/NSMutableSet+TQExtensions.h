#pragma once
// NSMutableSet(TQExtensions): adding and removing several objects, and the symmetric
// difference.
#include <initializer_list>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSSet.h"

// The objects up to the first null.
void addObjects(NSMutableSet* self, std::initializer_list<NSObject*> objects);
void removeObjectsFromArray(NSMutableSet* self, NSArray* array);
// Each member of the other set is removed when present and added when absent; the set itself
// as the other empties it.
void exclusiveDisjoinSet(NSMutableSet* self, NSSet* other);
