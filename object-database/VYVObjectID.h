#pragma once
// The identity of a persistent object: its entity and its primary key. Immutable; equal
// identities (the very same entity object and equal keys) hash alike, so an identity serves as
// a dictionary key and a set member.
#include "foundation/Base/KZObject.h"

class VYVEntity;

class VYVObjectID : public KZObject {
    VORN_DECLARE_CLASS(VYVObjectID)
public:
    VYVObjectID(VYVEntity* entity, NSObject* primaryKey);
    // A key that nothing else holds and that no one changes, such as one just read from a row:
    // taken over as it is, where the other form keeps a copy.
    struct OwnImmutableKey {
        id key;
    };
    VYVObjectID(VYVEntity* entity, OwnImmutableKey primaryKey);
    ~VYVObjectID() override;

    VYVEntity* entity() const { return _entity; }
    NSObject* primaryKey() const { return _primaryKey; }

    // The hash of an identity of the entity whose primary key hashes so.
    static NSUInteger hashOfEntity_keyHash(VYVEntity* entity, NSUInteger keyHash);

    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    id copy() override { return this; }
    // "<VYVObjectID:0x... Task/abc>"
    Ref<NSString> shortDescription() override;
    Ref<NSString> descriptionWithLocale_indent(NSObject* locale, NSUInteger level) override;
    // Identities have no URI form: calling this stops the program.
    [[noreturn]] Ref<NSObject> URIRepresentation();

private:
    Ref<VYVEntity> _entity;
    id _primaryKey;
    NSUInteger _hash;
};
