/*
 * Sorts arrays by a key and places objects in a rank-sorted array by changing rank values alone. A
 * move first repairs the receiver's ranks, then finds the nearest unmoved neighbour on either side
 * of the index, and last fills the gap: by bisection between two neighbours, or by stepping away
 * from the only one.
 */
#include "outline-types/DataTypes/NSArray+ZWExtensions.h"

#include "foundation/CoreFoundationExtensions/TQNonOwnedCollections.h"
#include "outline-types/DataTypes/NSObject+ZWRankExtensions.h"
#include "outline-types/DataTypes/ZWRank.h"
#include "platform/Foundation/NSSortDescriptor.h"

namespace {

Ref<ZWRank> rankOf(NSObject* object, NSString* key) { return cast<ZWRank>(object->valueForKey(key)); }

// Walks the array in order and gives each rankable object whose rank does not sort above the
// previous rank the rank after it. A missing rank sorts above everything and stays missing.
void repairRanks(NSArray* array, NSString* key) {
    Ref<ZWRank> previous;
    for (const id& object : *array) {
        if (!canByRankedByKey(object, key))
            continue;
        Ref<ZWRank> rank = rankOf(object, key);
        // Equal ranks are repaired too, as only a strictly ascending pair leaves room for a rank
        // between them. Ranks 3, 2 become 3, [3 1].
        if (previous && previous->compareToRank(rank) != NSOrderedAscending) {
            rank = ZWRank::newRankAfterRank(previous);
            object->setValue_forKey(rank, key);
        }
        // After a missing rank, previous is null, so the next object keeps its rank whatever came
        // before.
        previous = rank;
    }
}

// Gives count objects from start ranks between lower and upper: the middle one first, then
// each half between it and its bound. The recursion is as deep as the halvings.
void bisect(NSArray* objects, NSUInteger start, NSUInteger count, ZWRank* lower, ZWRank* upper, NSString* key) {
    if (count == 0)
        return;
    // Three objects between 1 and 9: the middle one gets 5, then the outer two get 3 and 7.
    // Halving keeps ranks shorter than squeezing the objects in one after another.
    Ref<ZWRank> middle = ZWRank::newRankBetweenRank_andRank(lower, upper);
    NSUInteger half = count / 2;
    objects->objectAtIndex(start + half)->setValue_forKey(middle, key);
    bisect(objects, start, half, lower, middle, key);
    bisect(objects, start + half + 1, count - half - 1, middle, upper, key);
}

}  // namespace

Ref<NSArray> arraySortedByKey(NSArray* self, NSString* key) {
    if (!self)
        return nullptr;
    return self->sortedArrayUsingDescriptors(
        NSArray::arrayWithObject(NSSortDescriptor::sortDescriptorWithKey_ascending(key, true)));
}

void moveObjects_toIndex_inArraySortedByRankKey(NSArray* self, NSArray* objects, NSUInteger index, NSString* key) {
    if (!self)
        return;
    // Runs ahead of the early returns, so a call with no objects still repairs the receiver.
    repairRanks(self, key);
    NSUInteger count = objects ? objects->count() : 0;
    if (count == 0)
        return;
    if (count == 1 && self->count() == 0) {
        objects->objectAtIndex(0)->setValue_forKey(ZWRank::zero(), key);
        return;
    }
    // Here every object would be moving and no neighbour would remain; the ranks already give the
    // wanted order.
    if (self->isEqualToArray(objects))
        return;

    Ref<CFMutableSet> moving = TQCreateNonOwnedPointerSet();
    for (const id& object : *objects)
        moving->addValue(object.get());
    // Moving objects are passed over, since their old ranks are about to be replaced and cannot
    // bound the gap. An index past the end is clipped to the count.
    NSObject* lower = nullptr;
    for (NSUInteger position = std::min(index, self->count()); position > 0 && !lower; --position) {
        if (!moving->containsValue(self->objectAtIndex(position - 1)))
            lower = self->objectAtIndex(position - 1);
    }
    NSObject* upper = nullptr;
    for (NSUInteger position = index; position < self->count() && !upper; ++position) {
        if (!moving->containsValue(self->objectAtIndex(position)))
            upper = self->objectAtIndex(position);
    }

    if (lower && upper) {
        bisect(objects, 0, count, rankOf(lower, key), rankOf(upper, key), key);
    } else if (upper) {
        Ref<ZWRank> rank = rankOf(upper, key);
        // Goes from the last object to the first, so that the last one lands right before the
        // upper neighbour and the given order is kept.
        for (NSUInteger position = count; position > 0; --position) {
            rank = ZWRank::newRankBeforeRank(rank);
            objects->objectAtIndex(position - 1)->setValue_forKey(rank, key);
        }
    } else {
        Ref<ZWRank> rank = lower ? ZWRank::newRankAfterRank(rankOf(lower, key)) : Ref<ZWRank>(ZWRank::zero());
        for (const id& object : *objects) {
            object->setValue_forKey(rank, key);
            rank = ZWRank::newRankAfterRank(rank);
        }
    }
}
