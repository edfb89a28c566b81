#pragma once
// A property of an entity, read from the model file: an attribute (a column) or a relationship.
// Its flags are one word: six flags in the low bits and, above them, the property's position in
// the entity's snapshot list, so that a persistent object tests several bits in one read.
#include <cstdint>

#include "foundation/Base/KZObject.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/KeyValueProperty.h"

class VYVEntity;

inline constexpr uint32_t VYVPropertyOptional = 1u << 0;
inline constexpr uint32_t VYVPropertyTransient = 1u << 1;
inline constexpr uint32_t VYVPropertyRelationship = 1u << 2;
inline constexpr uint32_t VYVPropertyToMany = 1u << 3;
inline constexpr uint32_t VYVPropertySelectorsCached = 1u << 4;
// Set with the accessors for a placed attribute other than the primary key that has no getter:
// a key-value read of a loaded object then answers its slot.
inline constexpr uint32_t VYVPropertyReadsFromSlot = 1u << 5;
inline constexpr unsigned VYVPropertySnapshotIndexShift = 6;
// The primary key has no slot: its value is the object identity's primary key.
inline constexpr uint32_t VYVPropertyPrimaryKeySnapshotIndex = (1u << (32 - VYVPropertySnapshotIndexShift)) - 1;
// Placed by the entity's finalization.
inline constexpr uint32_t VYVPropertyUnplacedSnapshotIndex = VYVPropertyPrimaryKeySnapshotIndex - 1;

class VYVProperty : public KZObject {
    VORN_DECLARE_CLASS(VYVProperty)
public:
    // The reading step shared by attributes and relationships: the name (interned) and the
    // "optional" and "transient" flags from the attributes of the property's element. The base
    // flags carry the kind and the snapshot index.
    [[nodiscard]]
    bool readXMLAttributes_entity_baseFlags_error(NSDictionary* attributes, VYVEntity* entity, uint32_t baseFlags,
                                                  Ref<NSError>* outError);

    VYVEntity* entity() const { return _nonretained_entity; }
    NSString* name() const { return _name; }
    bool isOptional() const { return _flags & VYVPropertyOptional; }
    bool isTransient() const { return _flags & VYVPropertyTransient; }
    bool isRelationship() const { return _flags & VYVPropertyRelationship; }
    bool isToMany() const { return _flags & VYVPropertyToMany; }
    uint32_t snapshotIndex() const { return _flags >> VYVPropertySnapshotIndexShift; }
    // Character code by character code, case-sensitive.
    NSComparisonResult compareByName(VYVProperty* other) const;
    // The accessors the entity's instance class declares for the property (its key-value
    // properties of the same name), after VYVPropertyLookUpAccessors.
    KeyValueProperty::Getter getterSelector() const { return _getterSelector; }
    KeyValueProperty::Setter setterSelector() const { return _setterSelector; }

    // A property is its own copy, so it can be a dictionary key by identity.
    id copy() override { return this; }
    Ref<NSMutableDictionary> debugDictionary() override;

protected:
    friend inline uint32_t VYVPropertyGetFlags(VYVProperty* property);
    friend void VYVPropertySetSnapshotIndex(VYVProperty* property, uint32_t index);
    friend void VYVPropertyLookUpAccessors(VYVProperty* property);

    VYVEntity* _nonretained_entity = nullptr;
    Ref<NSString> _name;
    KeyValueProperty::Getter _getterSelector = nullptr;
    KeyValueProperty::Setter _setterSelector = nullptr;
    uint32_t _flags = 0;
};

// Inline: every key-value read tests the flags.
inline uint32_t VYVPropertyGetFlags(VYVProperty* property) { return property->_flags; }
void VYVPropertySetSnapshotIndex(VYVProperty* property, uint32_t index);
void VYVPropertyLookUpAccessors(VYVProperty* property);

// Model-file names stand in SQL text as table and column names, so each must be a plain
// identifier: a letter or "_", then letters, digits and "_".
bool VYVIsValidModelName(NSString* name);
