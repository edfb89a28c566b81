#pragma once
// An editing context's objects by identity. A flat open-addressing table with linear probing:
// each slot keeps the identity's hash beside the object's position, so a probe compares
// identities only where the hashes agree, and a fetched row costs one find-or-insert. Objects
// stay in the order they were registered, which reset and the dictionary form follow.
#include <cstdint>
#include <utility>
#include <vector>

#include "object-database/VYVObject.h"
#include "object-database/VYVObjectID.h"
#include "platform/Foundation/NSDictionary.h"

class VYVObjectRegistry {
public:
    NSUInteger count() const { return NSUIntegerFromSize(_count); }
    VYVObject* objectForID(VYVObjectID* objectID) const;
    // Registers the object under its identity, in place of another object of that identity.
    void setObject(VYVObject* object);
    // The object registered under the identity, else the one that make() answers, registered
    // at once; the flag tells whether it was made.
    template <class Make>
    std::pair<VYVObject*, bool> findOrInsert(VYVObjectID* objectID, Make&& make);
    void removeObjectForID(VYVObjectID* objectID);
    // Empties the registry, answering what it held in the order of registration.
    std::vector<Ref<VYVObject>> takeAll();
    Ref<NSDictionary> dictionary() const;

private:
    struct Slot {
        uint32_t hash = 0;
        uint32_t position = 0;  // of the object in _objects, plus one; 0 for an empty slot
    };

    static uint32_t hashOf(VYVObjectID* objectID) { return static_cast<uint32_t>(objectID->hash()); }
    // The slot holding the identity, or the empty slot where it would go.
    size_t probe(VYVObjectID* objectID, uint32_t hash) const;
    void append(size_t slot, uint32_t hash, Ref<VYVObject> object);
    void growIfFull();
    void rebuild(size_t slotCount);

    std::vector<Slot> _slots;
    std::vector<Ref<VYVObject>> _objects;  // null where an object was removed
    size_t _count = 0;
};

template <class Make>
std::pair<VYVObject*, bool> VYVObjectRegistry::findOrInsert(VYVObjectID* objectID, Make&& make) {
    growIfFull();
    uint32_t hash = hashOf(objectID);
    size_t slot = probe(objectID, hash);
    if (_slots[slot].position != 0)
        return {_objects[_slots[slot].position - 1], false};
    Ref<VYVObject> made = make();
    VYVObject* object = made;
    append(slot, hash, std::move(made));
    return {object, true};
}
