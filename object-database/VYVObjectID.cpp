/*
 * Implements an identity as an entity, a key and a hash computed once at construction. Equality
 * compares the entities by address and the keys by value, and the hash combines the same two
 * parts, so equal identities hash alike.
 */
#include "object-database/VYVObjectID.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "object-database/VYVEntity.h"
#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(VYVObjectID, KZObject)

VYVObjectID::~VYVObjectID() = default;

// Copies the key, so that a caller who later changes a mutable string cannot leave the stored hash
// out of date.
VYVObjectID::VYVObjectID(VYVEntity* entity, NSObject* primaryKey)
    : VYVObjectID(entity, OwnImmutableKey{primaryKey ? primaryKey->copy() : nullptr}) {}

VYVObjectID::VYVObjectID(VYVEntity* entity, OwnImmutableKey primaryKey)
    : _entity(entity), _primaryKey(std::move(primaryKey.key)) {
    // Kept, since an identity is hashed at every look-up in a context's registry.
    _hash = hashOfEntity_keyHash(entity, _primaryKey ? _primaryKey->hash() : 0);
}

// Folds the address's upper half into its lower, so that it still counts where only 32 bits are
// kept: address 0x100000010 with key hash 0 gives low bits 0x11.
NSUInteger VYVObjectID::hashOfEntity_keyHash(VYVEntity* entity, NSUInteger keyHash) {
    auto address = reinterpret_cast<uintptr_t>(entity);
    return keyHash ^ static_cast<NSUInteger>(address ^ (address >> 32));
}

bool VYVObjectID::isEqual(NSObject* other) {
    if (other == this)
        return true;
    auto* identity = cast<VYVObjectID>(other);
    if (!identity || identity->_entity != _entity)
        return false;
    // Two null keys match by pointer; a null key here never reaches the isEqual call.
    return _primaryKey == identity->_primaryKey || (_primaryKey && _primaryKey->isEqual(identity->_primaryKey));
}

NSUInteger VYVObjectID::hash() { return _hash; }

Ref<NSString> VYVObjectID::shortDescription() {
    return NSString::stringWithFormat(NS("<%s:%p %@/%@>"), objectClass()->name().c_str(), static_cast<void*>(this),
                                      _entity->name(), _primaryKey);
}

Ref<NSString> VYVObjectID::descriptionWithLocale_indent(NSObject*, NSUInteger) { return shortDescription(); }

Ref<NSObject> VYVObjectID::URIRepresentation() { KZRaiseAbstract(this, "URIRepresentation"); }
