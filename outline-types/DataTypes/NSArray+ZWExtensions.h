#pragma once
// NSArray(ZWExtensions): sorting by a key, and giving moved objects new ranks under a key so
// that, sorted by rank, they stand together at a place of the array.
#include "platform/Foundation/NSArray.h"

// The objects sorted by their values for the key, ascending.
Ref<NSArray> arraySortedByKey(NSArray* self, NSString* key);

// Gives the objects new ranks (ZWRank) under the key so that, sorted by rank, they stand
// together in their given order at the index of the receiver, which is sorted by rank and
// may hold them already. Only rank values change: out-of-order ranks of the receiver are
// repaired first, then the moved objects get ranks between their new neighbours.
void moveObjects_toIndex_inArraySortedByRankKey(NSArray* self, NSArray* objects, NSUInteger index, NSString* key);
