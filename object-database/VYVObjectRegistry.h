#pragma once
// An editing context's objects by identity, in a flat hash index (FlatHashIndex) over the
// objects, so that a fetched row costs one find-or-insert. Objects stay in the order they were
// registered, which reset and the dictionary form follow.
#include <cstdint>
#include <string_view>
#include <span>
#include <utility>
#include <vector>

#include "object-database/VYVObject.h"
#include "object-database/VYVObjectID.h"
#include "platform/Foundation/FlatHashIndex.h"
#include "platform/Foundation/NSDictionary.h"

class VYVObjectRegistry {
public:
    NSUInteger count() const { return NSUIntegerFromSize(_index.count()); }
    VYVObject* objectForID(VYVObjectID* objectID) const;
    // The object of the entity registered under the string key with that ASCII text and hash
    // (NSString::hashOfASCII), found without making the key or the identity.
    VYVObject* objectForASCIIKey(VYVEntity* entity, std::string_view key, uint32_t keyHash) const;
    // For many such look-ups in a row: asks the cache for what the look-up of a key hash reads,
    // first its index slot, then, once that has arrived, the entry the slot names.
    void prefetchIndexForASCIIKey(VYVEntity* entity, uint32_t keyHash) const {
        _index.prefetchHome(static_cast<uint32_t>(VYVObjectID::hashOfEntity_keyHash(entity, keyHash)));
    }
    void prefetchIndexForID(VYVObjectID* objectID) const { _index.prefetchHome(static_cast<uint32_t>(objectID->hash())); }
    void prefetchEntryForASCIIKey(VYVEntity* entity, uint32_t keyHash) const {
        uint32_t position = _index.positionAtHome(static_cast<uint32_t>(VYVObjectID::hashOfEntity_keyHash(entity, keyHash)));
        if (position != FlatHashIndex::notFound)
            __builtin_prefetch(&_identities[position]);
    }
    // Registers the object under its identity, in place of another object of that identity.
    void setObject(VYVObject* object);
    // The object registered under the identity, else the one that make() answers, registered
    // at once; the flag tells whether it was made. make() registers nothing itself.
    template <class Make>
    std::pair<VYVObject*, bool> findOrInsert(VYVObjectID* objectID, Make&& make);
    // Registers the objects in order, with room made for all of them at once; one whose identity
    // is registered already, or comes twice, is left out and told as standIn(object, registered).
    // The objects registered are moved from.
    template <class StandIn>
    void insertAll(std::span<Ref<VYVObject>> objects, StandIn&& standIn);
    void removeObjectForID(VYVObjectID* objectID);
    // Empties the registry, answering what it held in the order of registration.
    std::vector<Ref<VYVObject>> takeAll();
    Ref<NSDictionary> dictionary() const;

private:
    // Answers whether the object at the position has the identity.
    auto identityMatcher(VYVObjectID* objectID) const {
        return [this, objectID](uint32_t position) {
            VYVObjectID* registered = _objects[position]->objectID();
            return registered == objectID || registered->isEqual(objectID);
        };
    }
    void compactIfSparse();
    // Room for that many more objects, registered then without growing anything.
    void reserve(size_t more);

    // The identity's parts, kept beside each object, with the text of a short ASCII key: a
    // look-up by a key's text then reads nothing else from memory, where going through the
    // object, its identity and its key took three reads that miss the cache.
    struct Identity {
        VYVEntity* entity = nullptr;
        NSObject* primaryKey = nullptr;  // the object's identity holds it
        uint8_t shortKeyLength = noShortKey;
        char shortKey[15];
        static constexpr uint8_t noShortKey = UINT8_MAX;
    };
    static Identity identityOf(VYVObject* object);
    void append(Ref<VYVObject> object) {
        _identities.push_back(identityOf(object));
        try {
            _objects.push_back(std::move(object));
        } catch (...) {
            _identities.pop_back();
            throw;
        }
    }

    FlatHashIndex _index;
    std::vector<Ref<VYVObject>> _objects;  // null where an object was removed
    std::vector<Identity> _identities;     // by position, as _objects
};

template <class Make>
std::pair<VYVObject*, bool> VYVObjectRegistry::findOrInsert(VYVObjectID* objectID, Make&& make) {
    uint32_t hash = objectID->hash();
    auto [position, added] =
        _index.findOrInsert(hash, static_cast<uint32_t>(_objects.size()), identityMatcher(objectID));
    if (!added)
        return {_objects[position], false};
    try {
        append(make());
    } catch (...) {
        _index.remove(hash, position);
        throw;
    }
    return {_objects.back(), true};
}

template <class StandIn>
void VYVObjectRegistry::insertAll(std::span<Ref<VYVObject>> objects, StandIn&& standIn) {
    reserve(objects.size());
    for (Ref<VYVObject>& object : objects) {
        VYVObjectID* objectID = object->objectID();
        auto [position, added] =
            _index.findOrInsert(objectID->hash(), static_cast<uint32_t>(_objects.size()), identityMatcher(objectID));
        if (!added) {
            standIn(object.get(), _objects[position].get());
            continue;
        }
        // Neither vector grows, having room.
        _identities.push_back(identityOf(object));
        _objects.push_back(std::move(object));
    }
}
