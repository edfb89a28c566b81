#pragma once
// NSSortDescriptor(ZWExtensions): the key paths an ordering reads, so that a change of any of
// them can re-arrange what is sorted by it.
#include "platform/Foundation/NSSet.h"
#include "platform/Foundation/NSSortDescriptor.h"

// Adds the descriptor's key, when it has one.
void addReferencedKeys(NSSortDescriptor* self, NSMutableSet* keys);
