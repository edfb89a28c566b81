#pragma once
// Passes of a save or a reset over thousands of objects are bound by memory: the objects, their
// identities, keys and values no longer sit in the caches when the pass reaches them. A sweep
// asks for them a few turns ahead, in stages, since an object must arrive before its identity
// can be found and the identity before its key.
#include <bit>
#include <cstddef>
#include <vector>

#include "object-database/VYVEditingContext.h"
#include "object-database/VYVObject.h"
#include "platform/Foundation/NSSet.h"

namespace vyv_sweep {

inline constexpr size_t stride = 8;

// The committed snapshot the object found last, while it is the context's current one: a changed
// object's values are compared with it, and it lies apart from the object.
inline NSArray* knownCommittedSnapshot(VYVObject* object) {
    VYVEditingContext* context = object->editingContext();
    return context ? object->_lastFoundCommittedSnapshot(context->_committedSnapshotGeneration()) : nullptr;
}

// The stage before the values: the identity, and the committed snapshot's array.
inline void fetchIdentity(VYVObject* object) {
    __builtin_prefetch(object->objectID(), 1);
    if (NSArray* committed = knownCommittedSnapshot(object))
        __builtin_prefetch(committed);
}

inline void fetchValues(VYVObject* object) {
    __builtin_prefetch(object->objectID()->primaryKey(), 1);
    if (!object->_hasValues() || object->isFault())
        return;
    // Every slot, as its own array holds them: going through the entity's properties costs a read each.
    const id* slots = object->_valueSlots();
    for (uint32_t slot = 0; slot < object->_valueSlotCount(); ++slot)
        __builtin_prefetch(slots[slot].get(), 1);
    if (NSArray* committed = knownCommittedSnapshot(object)) {
        const std::vector<id>& entries = committed->objects();
        constexpr size_t entriesPerLine = 64 / sizeof(id);
        for (size_t entry = 0; entry < entries.size(); entry += entriesPerLine)
            __builtin_prefetch(&entries[entry]);
        // The committed values of the slots written since, which a comparison reads.
        const uint64_t written = object->_slotsThatMayDifferFrom(committed);
        if (written != ~uint64_t(0))
            for (uint64_t remaining = written; remaining; remaining &= remaining - 1)
                if (size_t entry = static_cast<size_t>(std::countr_zero(remaining)); entry < entries.size())
                    __builtin_prefetch(entries[entry].get());
    }
}

}  // namespace vyv_sweep

// Calls visit(index) for each index below count; objectAt(index) answers the object at an index
// without reading it. With values, the identity, key and values of each object are fetched too.
template <class ObjectAt, class Visit>
void VYVSweepObjects(size_t count, bool withValues, ObjectAt objectAt, Visit visit) {
    using vyv_sweep::stride;
    for (size_t index = 0; index < count; ++index) {
        if (index + 3 * stride < count)
            __builtin_prefetch(objectAt(index + 3 * stride), 1);
        if (withValues) {
            if (index + 2 * stride < count)
                vyv_sweep::fetchIdentity(objectAt(index + 2 * stride));
            if (index + stride < count)
                vyv_sweep::fetchValues(objectAt(index + stride));
        }
        visit(index);
    }
}

// The same over held objects.
template <class Visit>
void VYVSweepObjects(std::vector<Ref<VYVObject>>& objects, bool withValues, Visit visit) {
    VYVSweepObjects(
        objects.size(), withValues, [&](size_t index) { return objects[index].get(); },
        [&](size_t index) { visit(objects[index]); });
}

// The same over the members of a set of objects, listed first: the set's entries lie apart from
// its objects.
// The members of a set of objects, in its order, unowned.
inline std::vector<VYVObject*> VYVListMembers(NSSet* set) {
    std::vector<VYVObject*> listed;
    listed.reserve(set->count());
    for (const id& member : *set)
        listed.push_back(static_cast<VYVObject*>(member.get()));
    return listed;
}

template <class Visit>
void VYVSweepMembers(NSSet* set, bool withValues, Visit visit) {
    std::vector<VYVObject*> listed = VYVListMembers(set);
    VYVSweepObjects(
        listed.size(), withValues, [&](size_t index) { return listed[index]; },
        [&](size_t index) { visit(listed[index]); });
}
