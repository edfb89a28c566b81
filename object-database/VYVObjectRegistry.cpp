/*
 * Finds, registers and removes objects by identity through a hash index holding positions in two
 * parallel vectors, one of objects and one of identity parts. The vectors must stay in step, and a
 * position in the index must name a live object, since the matcher dereferences it. Removal leaves
 * an empty place so that other positions stay valid; compaction later closes the gaps in the same
 * order.
 */
#include "object-database/VYVObjectRegistry.h"

#include "platform/Foundation/NSString.h"
#include "platform/Foundation/ShortTextWords.h"

VYVObject* VYVObjectRegistry::objectForID(VYVObjectID* objectID) const {
    if (!objectID)
        return nullptr;
    uint32_t position = _index.find(objectID->hash(), identityMatcher(objectID));
    return position == FlatHashIndex::notFound ? nullptr : _objects[position].get();
}

VYVObjectRegistry::Identity VYVObjectRegistry::identityOf(VYVObject* object) {
    Identity identity;
    identity.entity = object->objectID()->entity();
    identity.primaryKey = object->objectID()->primaryKey();
    // Up to 15 units fit, so "abc" is stored with length 3. Otherwise the length stays noShortKey
    // and the bytes of shortKey must not be read.
    if (auto* key = cast<NSString>(identity.primaryKey)) {
        std::u16string_view units = key->characters();
        // Copied and checked in one pass; a key with any non-ASCII unit keeps no short form.
        if (units.size() <= sizeof identity.shortKey && short_text::narrowASCII(units, identity.shortKey))
            identity.shortKeyLength = static_cast<uint8_t>(units.size());
    }
    return identity;
}

VYVObject* VYVObjectRegistry::objectForASCIIKey(VYVEntity* entity, std::string_view key, uint32_t keyHash) const {
    // Combined as the identity's constructor does it, so keyHash must equal what the registered
    // key's own hash() gives, or the entry is missed.
    auto hash = static_cast<uint32_t>(VYVObjectID::hashOfEntity_keyHash(entity, keyHash));
    uint32_t position = _index.find(hash, [&](uint32_t candidate) {
        const Identity& registered = _identities[candidate];
        if (registered.entity != entity)
            return false;
        if (registered.shortKeyLength != Identity::noShortKey)
            return std::string_view(registered.shortKey, registered.shortKeyLength) == key;
        // Reached by long, non-ASCII and non-string keys; the cast gives null for the last, which
        // then never match.
        auto* registeredKey = cast<NSString>(registered.primaryKey);
        return registeredKey && registeredKey->isEqualToASCII(key);
    });
    return position == FlatHashIndex::notFound ? nullptr : _objects[position].get();
}

void VYVObjectRegistry::setObject(VYVObject* object) {
    VYVObjectID* objectID = object->objectID();
    // The current size is offered as the new entry's position, so an added entry must be appended
    // before anything else is.
    auto [position, added] =
        _index.findOrInsert(objectID->hash(), static_cast<uint32_t>(_objects.size()), identityMatcher(objectID));
    if (added) {
        append(object);
    } else {
        // Replacing keeps the place in the order. The parts are renewed too, since their
        // primaryKey pointer is kept alive by the replaced object's identity.
        _objects[position] = object;
        _identities[position] = identityOf(object);
    }
}

void VYVObjectRegistry::removeObjectForID(VYVObjectID* objectID) {
    if (!objectID)
        return;
    uint32_t hash = objectID->hash();
    uint32_t position = _index.find(hash, identityMatcher(objectID));
    if (position == FlatHashIndex::notFound)
        return;
    _index.remove(hash, position);
    _objects[position] = nullptr;
    _identities[position] = Identity{};
    compactIfSparse();
}

void VYVObjectRegistry::reserve(size_t more) {
    _index.reserve(_index.count() + more);
    _objects.reserve(_objects.size() + more);
    _identities.reserve(_identities.size() + more);
}

// Drops the places of removed objects once they outnumber the registered ones.
void VYVObjectRegistry::compactIfSparse() {
    size_t removed = _objects.size() - _index.count();
    // Of 300 objects, the 150th removal leaves 150 and keeps the gaps; the 151st leaves 149 and
    // compacts. The floor of 16 spares small registries the rebuild.
    if (removed <= 16 || removed <= _index.count())
        return;
    std::vector<Ref<VYVObject>> objects = std::move(_objects);
    _objects.clear();
    _objects.reserve(_index.count());
    _identities.clear();
    _identities.reserve(_index.count());
    _index.clear();
    for (Ref<VYVObject>& object : objects) {
        if (!object)
            continue;
        // The position is read before append fills it. Survivors have distinct identities, so no
        // matcher is needed.
        _index.insertNew(object->objectID()->hash(), static_cast<uint32_t>(_objects.size()));
        append(std::move(object));
    }
}

std::vector<Ref<VYVObject>> VYVObjectRegistry::takeAll() {
    std::vector<Ref<VYVObject>> objects;
    objects.reserve(_index.count());
    for (Ref<VYVObject>& object : _objects)
        if (object)
            objects.push_back(std::move(object));
    _objects.clear();
    _identities.clear();
    _index.clear();
    return objects;
}

Ref<NSDictionary> VYVObjectRegistry::dictionary() const {
    Ref<NSMutableDictionary> dictionary = NSMutableDictionary::dictionary();
    for (const Ref<VYVObject>& object : _objects)
        if (object)
            dictionary->setObject_forKey(object, object->objectID());
    return dictionary;
}
