#include "object-database/VYVObjectRegistry.h"

#include <bit>

#include "platform/Foundation/NSDictionary.h"

namespace {

constexpr size_t smallestSlotCount = 16;

}  // namespace

size_t VYVObjectRegistry::probe(VYVObjectID* objectID, uint32_t hash) const {
    size_t mask = _slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot& candidate = _slots[slot];
        if (candidate.position == 0)
            return slot;
        if (candidate.hash != hash)
            continue;
        VYVObjectID* registered = _objects[candidate.position - 1]->objectID();
        if (registered == objectID || registered->isEqual(objectID))
            return slot;
    }
}

VYVObject* VYVObjectRegistry::objectForID(VYVObjectID* objectID) const {
    if (_count == 0 || !objectID)
        return nullptr;
    const Slot& slot = _slots[probe(objectID, hashOf(objectID))];
    return slot.position == 0 ? nullptr : _objects[slot.position - 1].get();
}

void VYVObjectRegistry::setObject(VYVObject* object) {
    growIfFull();
    VYVObjectID* objectID = object->objectID();
    uint32_t hash = hashOf(objectID);
    size_t slot = probe(objectID, hash);
    if (_slots[slot].position != 0)
        _objects[_slots[slot].position - 1] = object;
    else
        append(slot, hash, object);
}

void VYVObjectRegistry::append(size_t slot, uint32_t hash, Ref<VYVObject> object) {
    _objects.push_back(std::move(object));
    _slots[slot] = Slot{hash, static_cast<uint32_t>(_objects.size())};
    ++_count;
}

void VYVObjectRegistry::removeObjectForID(VYVObjectID* objectID) {
    if (_count == 0 || !objectID)
        return;
    size_t mask = _slots.size() - 1;
    size_t hole = probe(objectID, hashOf(objectID));
    if (_slots[hole].position == 0)
        return;
    _objects[_slots[hole].position - 1] = nullptr;
    --_count;
    // Shifts back the entries after the hole that would no longer be found past it.
    for (size_t slot = (hole + 1) & mask; _slots[slot].position != 0; slot = (slot + 1) & mask) {
        size_t home = _slots[slot].hash & mask;
        if (((slot - home) & mask) >= ((slot - hole) & mask)) {
            _slots[hole] = _slots[slot];
            hole = slot;
        }
    }
    _slots[hole] = Slot{};
    if (_objects.size() > 2 * _count + smallestSlotCount)
        rebuild(_slots.size());
}

std::vector<Ref<VYVObject>> VYVObjectRegistry::takeAll() {
    std::vector<Ref<VYVObject>> objects;
    objects.reserve(_count);
    for (Ref<VYVObject>& object : _objects)
        if (object)
            objects.push_back(std::move(object));
    _objects.clear();
    _slots.clear();
    _count = 0;
    return objects;
}

Ref<NSDictionary> VYVObjectRegistry::dictionary() const {
    Ref<NSMutableDictionary> dictionary = NSMutableDictionary::dictionary();
    for (const Ref<VYVObject>& object : _objects)
        if (object)
            dictionary->setObject_forKey(object, object->objectID());
    return dictionary;
}

void VYVObjectRegistry::growIfFull() {
    // At most half full, so that probes stay short.
    if (2 * (_count + 1) <= _slots.size())
        return;
    size_t slotCount = std::max(smallestSlotCount, std::bit_ceil(4 * (_count + 1)));
    if (_objects.size() != _count) {
        rebuild(slotCount);
        return;
    }
    // Nothing removed: the slots move by their stored hashes, without asking the identities.
    std::vector<Slot> slots(slotCount);
    size_t mask = slotCount - 1;
    for (const Slot& slot : _slots) {
        if (slot.position == 0)
            continue;
        size_t place = slot.hash & mask;
        while (slots[place].position != 0)
            place = (place + 1) & mask;
        slots[place] = slot;
    }
    _slots = std::move(slots);
    _objects.reserve(slotCount / 2);
}

// Sets out the slots anew for the objects still registered, dropping the removed ones' places.
void VYVObjectRegistry::rebuild(size_t slotCount) {
    std::vector<Ref<VYVObject>> objects = std::move(_objects);
    _objects.clear();
    _objects.reserve(std::max(objects.size(), slotCount / 2));
    _slots.assign(slotCount, Slot{});
    _count = 0;
    for (Ref<VYVObject>& object : objects) {
        if (!object)
            continue;
        uint32_t hash = hashOf(object->objectID());
        append(probe(object->objectID(), hash), hash, std::move(object));
    }
}
