#pragma once
// An entity of the model: one table in the database and one class of persistent objects, with
// its attributes and relationships. Built once while the model is read, then only read.
#include <cstdint>
#include <vector>

#include "foundation/Base/TQObject.h"
#include "object-database/VYVAttribute.h"
#include "platform/Foundation/FlatHashIndex.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSSet.h"

class Class;
class ObjectBlock;
class TQXMLCursor;
class VYVModel;
class VYVObject;
class VYVProperty;
class VYVRelationship;

class VYVEntity : public TQObject {
    VORN_DECLARE_CLASS(VYVEntity)
public:
    ~VYVEntity() override;
    // Reads the "entity" element the cursor has open: its own attributes, then its "attribute"
    // children, then the "relationship" children after the last attribute (one standing before
    // or between attributes is not read). Fails with the model-load error.
    [[nodiscard]]
    Ref<VYVEntity> initWithCursor_model_error(TQXMLCursor* cursor, VYVModel* model, Ref<NSError>* outError);

    // The reading steps, in the order the reader runs them; each fails with the model-load
    // error. First the "entity" element's own attributes ("name", "class"), which must name a
    // persistent-object class.
    [[nodiscard]]
    Ref<VYVEntity> initWithXMLAttributes_model_error(NSDictionary* attributes, VYVModel* model, Ref<NSError>* outError);
    [[nodiscard]] bool addAttribute_error(VYVAttribute* attribute, Ref<NSError>* outError);
    // After the last attribute: there must be one primary key, a string without a default.
    [[nodiscard]] bool checkPrimaryKey_error(Ref<NSError>* outError);
    [[nodiscard]] bool addRelationship_error(VYVRelationship* relationship, Ref<NSError>* outError);
    // After the last relationship: sorts the properties by name and freezes the tables.
    void finishReading();
    // Once every entity is read: resolves the relationships, builds the column and snapshot
    // lists, and asks the instance class for its derived and non-date-modifying names.
    bool finalizeModelLoading(Ref<NSError>* outError);

    VYVModel* model() const { return _nonretained_model; }
    NSString* name() const { return _name; }
    NSString* instanceClassName() const { return _instanceClassName; }
    Class* instanceClass() const { return _instanceClass; }
    // A new, uninitialised instance of the instance class; placed first in the block when one is
    // given (see VYVObject::ValueRoom).
    Ref<VYVObject> _newInstance(ObjectBlock* block = nullptr) const;
    // Every property, the primary key included, sorted by name; their names in the same order.
    NSArray* properties() const { return _properties; }
    NSArray* propertyNames() const { return _propertyNames; }
    NSDictionary* propertiesByName() const { return _propertiesByName; }
    NSDictionary* relationshipsByName() const { return _relationshipsByName; }
    // In file order.
    NSArray* relationships() const { return _relationships; }
    NSArray* toOneRelationships() const { return _toOneRelationships; }
    NSArray* toManyRelationships() const { return _toManyRelationships; }
    NSDictionary* attributesByName() const { return _attributesByName; }
    VYVAttribute* primaryKeyAttribute() const { return _primaryKeyAttribute; }
    // Every property but the primary key, sorted by name: a property's position is its
    // snapshot index.
    NSArray* snapshotProperties() const { return _snapshotProperties; }
    // The attributes among them, last first, each with its default and slot: what giving an
    // object its defaults walks, with no test of each property's kind.
    struct SnapshotAttribute {
        VYVAttribute* attribute;
        NSObject* defaultValue;
        uint32_t slot;
    };
    const std::vector<SnapshotAttribute>& snapshotAttributesFromLast() const { return _snapshotAttributesFromLast; }
    // The columns of the entity's table, in order: the primary key, then in name order every
    // stored attribute and every to-one relationship.
    NSArray* _schemaProperties() const { return _schemaPropertiesList; }
    NSSet* derivedPropertyNameSet() const { return _derivedPropertyNameSet; }
    NSSet* nonDateModifyingPropertyNameSet() const { return _nonDateModifyingPropertyNameSet; }
    // The same sets by snapshot index, true for a member: a save asks of every changed property
    // of every object it writes, which a name's look-up in a set made costly.
    const std::vector<bool>& derivedSnapshotIndexes() const { return _derivedSnapshotIndexes; }
    const std::vector<bool>& nonDateModifyingSnapshotIndexes() const { return _nonDateModifyingSnapshotIndexes; }
    // Bit i set for a to-one relationship at snapshot index i (below 64): a destination counts as
    // changed when its identity no longer names the object the slot holds, which no write tells.
    uint64_t toOneSnapshotSlots() const { return _toOneSnapshotSlots; }
    // The keys under which the database caches the entity's statements.
    NSString* _insertStatementKey() const { return _insertStatementKeyString; }
    NSString* _updateStatementKey() const { return _updateStatementKeyString; }
    NSString* _deleteStatementKey() const { return _deleteStatementKeyString; }
    NSString* _queryByPrimaryKeyStatementKey() const { return _queryByPrimaryKeyStatementKeyString; }

    // The property of that name, or null; an interned name is found by its address alone.
    VYVProperty* propertyNamed(NSString* name) const {
        if (VYVProperty* property = propertyWithInternedName(name))
            return property;
        return propertyNamedByText(name);
    }
    // The property whose interned name this is; null for any other name, that of a property too
    // (an empty entry has no property).
    VYVProperty* propertyWithInternedName(NSString* name) const {
        size_t slot = internedNameSlot(name, _internedNameMask);
        while (_propertyByInternedName[slot].name != name && _propertyByInternedName[slot].name)
            slot = (slot + 1) & _internedNameMask;
        return _propertyByInternedName[slot].property;
    }

    // Drops the relationships' references to other entities, which form cycles.
    void _breakRelationshipCycles();

    Ref<NSString> shortDescription() override;
    Ref<NSMutableDictionary> debugDictionary() override;

private:
    struct InternedName {
        NSString* name = nullptr;
        VYVProperty* property = nullptr;
    };
    static size_t internedNameSlot(NSString* name, size_t mask) {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(name) >> 4) * 0x9E3779B97F4A7C15ull >> 40) & mask;
    }
    VYVProperty* propertyNamedByText(NSString* name) const;

    VYVModel* _nonretained_model = nullptr;
    Ref<NSString> _name;
    Ref<NSString> _instanceClassName;
    Class* _instanceClass = nullptr;
    Ref<NSArray> _properties = NSMutableArray::array();
    Ref<NSArray> _propertyNames;
    // Positions in _properties by the hash of the name: interned or not, a name costs one probe.
    FlatHashIndex _propertyIndex;
    // The properties by the address of their interned names, at most a quarter full: the names
    // that callers hold are mostly those, which then cost no hash and no text comparison. Filled
    // once the entity is read, and only read after; until then one empty entry, so that a look-up
    // needs no test of its size.
    std::vector<InternedName> _propertyByInternedName = std::vector<InternedName>(1);
    size_t _internedNameMask = 0;
    Ref<NSDictionary> _propertiesByName = NSMutableDictionary::dictionary();
    Ref<NSDictionary> _relationshipsByName = NSMutableDictionary::dictionary();
    Ref<NSArray> _relationships = NSMutableArray::array();
    Ref<NSArray> _toOneRelationships = NSMutableArray::array();
    Ref<NSArray> _toManyRelationships = NSMutableArray::array();
    Ref<NSDictionary> _attributesByName = NSMutableDictionary::dictionary();
    Ref<VYVAttribute> _primaryKeyAttribute;
    Ref<NSArray> _snapshotProperties;
    Ref<NSArray> _schemaPropertiesList;
    Ref<NSString> _insertStatementKeyString;
    Ref<NSString> _updateStatementKeyString;
    Ref<NSString> _deleteStatementKeyString;
    Ref<NSString> _queryByPrimaryKeyStatementKeyString;
    std::vector<SnapshotAttribute> _snapshotAttributesFromLast;
    Ref<NSSet> _derivedPropertyNameSet;
    Ref<NSSet> _nonDateModifyingPropertyNameSet;
    std::vector<bool> _derivedSnapshotIndexes;
    std::vector<bool> _nonDateModifyingSnapshotIndexes;
    uint64_t _toOneSnapshotSlots = 0;
};
