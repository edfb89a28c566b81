#include "model/NSArray+TQMExtensions.h"

#include <cstdint>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/Foundation/NSLog.h"
#include "model/NSObject+TQMExtensions.h"
#include "model/TQMObject.h"
#include "object-database/VYVObjectSweep.h"
#include "platform/Foundation/NSNumber.h"

namespace {

constexpr int64_t kLowestKey = INT32_MIN;
constexpr int64_t kHighestKey = INT32_MAX;

bool isGone(NSObject* object) {
    if (auto* modelObject = cast<TQMObject>(object))
        return modelObject->hasBeenDeletedOrInvalidated();
    if (auto* persistent = cast<VYVObject>(object))
        return persistent->isDeleted() || persistent->isInvalid();
    return false;
}

// Whether a sibling takes part in the ordering: it manages the key and is not gone. Objects of one
// class manage the same keys, so the answer is kept per class for the length of one move, which
// walks every sibling.
class Counts {
public:
    explicit Counts(NSString* key) : _key(key) {}
    bool operator()(NSObject* object) {
        auto [entry, inserted] = _managedByClass.try_emplace(object->objectClass(), false);
        if (inserted)
            entry->second = hasManagedProperty(object, _key);
        return entry->second && !isGone(object);
    }

private:
    NSString* _key;
    std::unordered_map<Class*, bool> _managedByClass;
};

int64_t keyOfValue(NSObject* value) {
    auto* number = cast<NSNumber>(value);
    return number ? number->intValue() : 0;
}

int64_t keyOf(NSObject* object, NSString* key) { return keyOfValue(object->valueForKey(key)); }

void setKey(NSObject* object, NSString* key, int64_t value) {
    if (id current = object->valueForKey(key); current && keyOfValue(current) == value)
        return;
    object->setValue_forKey(NSNumber::numberWithInt(static_cast<int32_t>(value)), key);
}

// Walking down from the last sibling, a key that is not below the one after it is lowered just
// below it. A key already at the lowest value cannot go lower and stays: the gap search then
// finds no room there and the move renumbers.
void repair(NSArray* siblings, NSString* key, Counts& counts) {
    int64_t bound = kHighestKey + 1;
    for (NSUInteger i = siblings->count(); i-- > 0;) {
        NSObject* sibling = siblings->objectAtIndex(i);
        if (!counts(sibling))
            continue;
        int64_t value = keyOf(sibling, key);
        if (value < bound) {
            bound = value;
            continue;
        }
        bound = std::max(bound - 1, kLowestKey);
        setKey(sibling, key, bound);
    }
}

// The keys left free around the index by the siblings that stay; false when a sibling's key
// leaves none.
bool gapAround(NSArray* siblings, NSArray* objects, NSUInteger index, NSString* key, Counts& counts, int64_t& lower,
               int64_t& upper) {
    lower = kLowestKey;
    upper = kHighestKey;
    // Spreading the siblings themselves leaves none in place: the whole range is free.
    if (objects == siblings)
        return true;
    std::unordered_set<NSObject*> moving;
    for (NSObject* object : *objects)
        moving.insert(object);
    const NSUInteger count = siblings->count();
    for (NSUInteger i = std::min(index, count); i-- > 0;) {
        NSObject* sibling = siblings->objectAtIndex(i);
        if (moving.contains(sibling) || !counts(sibling))
            continue;
        int64_t value = keyOf(sibling, key);
        if (value == kHighestKey)
            return false;
        lower = value + 1;
        break;
    }
    for (NSUInteger i = index; i < count; ++i) {
        NSObject* sibling = siblings->objectAtIndex(i);
        if (moving.contains(sibling) || !counts(sibling))
            continue;
        int64_t value = keyOf(sibling, key);
        if (value == kLowestKey)
            return false;
        upper = value - 1;
        break;
    }
    return true;
}

// Places the objects in the gap at the index; false when the gap cannot hold them.
bool placeInGap(NSArray* siblings, NSArray* objects, NSUInteger index, NSString* key, Counts& counts) {
    int64_t lower = 0, upper = 0;
    if (!gapAround(siblings, objects, index, key, counts, lower, upper))
        return false;
    const int64_t size = upper - lower + 1;
    const int64_t n = objects->count();
    if (upper <= lower || n > size)
        return false;
    const int64_t step = size / n;
    int64_t next = lower + step / 2;
    // A renumbering reaches thousands of objects, and the first change of each takes a snapshot
    // of all its values, which lie far apart in memory: they are asked for a few turns ahead, in
    // the stages of a save's sweep (the object, then its identity, then its values).
    using vyv_sweep::stride;
    const std::vector<id>& placed = objects->objects();
    const size_t count = placed.size();
    for (size_t index = 0; index < count; ++index) {
        if (index + 3 * stride < count)
            __builtin_prefetch(placed[index + 3 * stride].get(), 1);
        if (index + 2 * stride < count)
            if (auto* ahead = cast<VYVObject>(placed[index + 2 * stride].get()))
                vyv_sweep::fetchIdentity(ahead);
        if (index + stride < count)
            if (auto* ahead = cast<VYVObject>(placed[index + stride].get()))
                vyv_sweep::fetchValues(ahead);
        NSObject* object = placed[index].get();
        if (!counts(object))
            continue;
        setKey(object, key, next);
        next += step;
    }
    return true;
}

}  // namespace

void moveObjects_toIndex_inArraySortedByIntegerKey(NSArray* self, NSArray* objects, NSUInteger index, NSString* key) {
    if (!self)
        return;
    Counts counts(key);
    repair(self, key, counts);
    if (!objects || objects->count() == 0)
        return;
    if (placeInGap(self, objects, index, key, counts) || objects == self)
        return;
    // Spreading every sibling over the whole range leaves a gap of 2^32 / count around each;
    // the move is then tried once more and never renumbers again.
    placeInGap(self, self, 0, key, counts);
    if (!placeInGap(self, objects, index, key, counts))
        NSLog(NS("Unable to place %u objects among %u siblings by %@"), objects->count(), self->count(), key);
}
