/*
 * Reads one entity of the model from XML and prepares the tables that lookups, SQL and object
 * creation work from. Reading goes in stages: name and class, attributes, the primary key check,
 * relationships, then finishReading, which sorts the properties and freezes the collections filled
 * so far. finalizeModelLoading must come after that, since it derives the column order and
 * snapshot layout from the sorted list and completes the relationships. Each check that fails
 * fills the error and ends the load at once. _newInstance then sizes new objects by the snapshot
 * layout.
 */
#include "object-database/VYVEntity.h"

#include <algorithm>
#include <bit>

#include "object-database/VYVAttribute.h"
#include "object-database/VYVErrors.h"
#include "object-database/VYVModel.h"
#include "object-database/VYVModelFileReading.h"
#include "object-database/VYVObject.h"
#include "object-database/VYVRelationship.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/ObjectBlock.h"

VORN_DEFINE_CLASS(VYVEntity, TQObject)

VYVEntity::~VYVEntity() = default;

namespace {

// While the entity is being read its tables are the mutable collections it started with.
NSMutableArray* building(NSArray* array) { return static_cast<NSMutableArray*>(array); }
// Usable only until the table is frozen; afterwards the member refers to an immutable copy and
// this cast no longer holds.
NSMutableDictionary* building(NSDictionary* dictionary) { return static_cast<NSMutableDictionary*>(dictionary); }

// Copying a mutable collection yields an immutable one, independent of later changes to the
// source. A caller that passes a mutable collection names the immutable base as T, because the
// copy is not mutable.
template <class T>
Ref<T> frozen(T* collection) {
    return Ref<T>(static_cast<T*>(collection->copy().get()));
}

// Returns a new array and leaves its argument as it was. Only NSOrderedAscending counts as less,
// which gives the strict ordering that the sort requires.
Ref<NSArray> sortedByName(NSArray* properties) {
    std::vector<id> sorted = properties->objects();
    std::stable_sort(sorted.begin(), sorted.end(), [](const id& a, const id& b) {
        return static_cast<VYVProperty*>(a.get())->compareByName(static_cast<VYVProperty*>(b.get())) ==
               NSOrderedAscending;
    });
    return make<NSArray>(std::move(sorted));
}

}  // namespace

Ref<VYVEntity> VYVEntity::initWithCursor_model_error(TQXMLCursor* cursor, VYVModel* model, Ref<NSError>* outError) {
    if (!initWithXMLAttributes_model_error(VYVAttributesOfCurrentElement(cursor), model, outError))
        return nullptr;
    // Attributes are read before any relationship, so the primary key is known and checked by the
    // time the relationships are made.
    while (cursor->openNextChildElementNamed(NS("attribute"))) {
        Ref<VYVAttribute> attribute = make<VYVAttribute>()->initWithCursor_entity_error(cursor, this, outError);
        if (!attribute || !addAttribute_error(attribute, outError))
            return nullptr;
        // Goes back up to the entity's element so that the next search continues among its
        // children. The failure paths skip this because the load is given up.
        cursor->closeElement();
    }
    if (!checkPrimaryKey_error(outError))
        return nullptr;
    while (cursor->openNextChildElementNamed(NS("relationship"))) {
        Ref<VYVRelationship> relationship = make<VYVRelationship>()->initWithCursor_entity_error(cursor, this, outError);
        if (!relationship || !addRelationship_error(relationship, outError))
            return nullptr;
        cursor->closeElement();
    }
    finishReading();
    return this;
}

Ref<VYVEntity> VYVEntity::initWithXMLAttributes_model_error(NSDictionary* attributes, VYVModel* model,
                                                            Ref<NSError>* outError) {
    // The model is not retained, so it must stay alive for as long as the entity refers to it.
    _nonretained_model = model;
    // A missing name, a value that is not a string and an empty string all end in the same error.
    auto* name = cast<NSString>(attributes->objectForKey(NS("name")));
    if (!name || name->length() == 0) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."), NS("Entity has no name."));
        return nullptr;
    }
    // The name is later placed unquoted in the SQL text as the table name, so it has to be an
    // identifier.
    if (!VYVIsValidModelName(name)) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."),
                     NS("Entity name '%@' is not a valid identifier."), name);
        return nullptr;
    }
    _name = NSString::stringWithString(name);
    // The keys are built once here so that writing a row formats no string. The prefixes keep the
    // statements of one entity apart in the database's cache: Task gets "INSERT:Task",
    // "UPDATE:Task", "DELETE:Task" and "PK:Task".
    _insertStatementKeyString = NSString::stringWithFormat(NS("INSERT:%@"), _name);
    _updateStatementKeyString = NSString::stringWithFormat(NS("UPDATE:%@"), _name);
    _deleteStatementKeyString = NSString::stringWithFormat(NS("DELETE:%@"), _name);
    _queryByPrimaryKeyStatementKeyString = NSString::stringWithFormat(NS("PK:%@"), _name);

    auto* className = cast<NSString>(attributes->objectForKey(NS("class")));
    if (!className || className->length() == 0) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."),
                     NS("Entity '%@' has no instance class name."), _name);
        return nullptr;
    }
    _instanceClassName = NSString::stringWithString(className);
    // The class is found by name at run time, so renaming an instance class also requires changing
    // the model.
    _instanceClass = Class::named(_instanceClassName);
    if (!_instanceClass) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."),
                     NS("Entity '%@' specified instance class name of '%@', but no such class was found."), _name,
                     _instanceClassName);
        return nullptr;
    }
    // _newInstance casts what this class creates to VYVObject without checking, and relies on this
    // test.
    if (!VYVObject::isPersistentObjectClass(_instanceClass)) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."),
                     NS("Entity '%@' specified instance class name of '%@', but this class is not a subclass of VYVObject."),
                     _name, _instanceClassName);
        return nullptr;
    }
    return this;
}

// Both checks come before the first change, so a refused attribute leaves the tables as they were.
bool VYVEntity::addAttribute_error(VYVAttribute* attribute, Ref<NSError>* outError) {
    // _propertiesByName takes in attributes and relationships alike, so a name is unique across
    // both kinds.
    if (_propertiesByName->objectForKey(attribute->name())) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."),
                     NS("Entity '%@' has multiple properties named '%@'."), _name, attribute->name());
        return false;
    }
    if (attribute->isPrimaryKey() && _primaryKeyAttribute) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."),
                     NS("Entity '%@' has multiple primary key attributes."), _name);
        return false;
    }
    building(_properties)->addObject(attribute);
    building(_propertiesByName)->setObject_forKey(attribute, attribute->name());
    building(_attributesByName)->setObject_forKey(attribute, attribute->name());
    // Remembering the key here is what lets the test above catch a second one.
    if (attribute->isPrimaryKey())
        _primaryKeyAttribute = attribute;
    return true;
}

bool VYVEntity::checkPrimaryKey_error(Ref<NSError>* outError) {
    // No attribute may be added from here on, since addAttribute_error needs this dictionary to be
    // mutable.
    _attributesByName = frozen(_attributesByName.get());
    if (!_primaryKeyAttribute) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."),
                     NS("Entity '%@' has no primary key attributes."), _name);
        return false;
    }
    // A default would be the same for every new object, while a primary key has to differ from row
    // to row.
    if (_primaryKeyAttribute->defaultValue()) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."),
                     NS("Entity '%@' specified primary key attribute '%@' with a default value."), _name,
                     _primaryKeyAttribute->name());
        return false;
    }
    if (_primaryKeyAttribute->type() != VYVAttributeTypeString) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."),
                     NS("Entity '%@' specified primary key attribute '%@' with type %d, but only strings are supported."),
                     _name, _primaryKeyAttribute->name(), _primaryKeyAttribute->type());
        return false;
    }
    return true;
}

// Relationships are checked against the attributes already read, so one that takes an attribute's
// name is refused.
bool VYVEntity::addRelationship_error(VYVRelationship* relationship, Ref<NSError>* outError) {
    if (_propertiesByName->objectForKey(relationship->name())) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."),
                     NS("Entity '%@' has multiple properties named '%@'."), _name, relationship->name());
        return false;
    }
    building(_properties)->addObject(relationship);
    building(_propertiesByName)->setObject_forKey(relationship, relationship->name());
    building(_relationshipsByName)->setObject_forKey(relationship, relationship->name());
    building(_relationships)->addObject(relationship);
    // Each relationship goes into exactly one of these two lists, besides the common one.
    building(relationship->isToMany() ? _toManyRelationships : _toOneRelationships)->addObject(relationship);
    return true;
}

void VYVEntity::finishReading() {
    // Sorting comes first because the name list and both lookup tables below are built from this
    // order.
    _properties = sortedByName(_properties);
    auto names = NSMutableArray::array();
    for (const id& property : *_properties)
        names->addObject(static_cast<VYVProperty*>(property.get())->name());
    _propertyNames = frozen<NSArray>(names);
    _propertyIndex.reserve(_properties->count());
    // The index stores positions in _properties, not pointers, under the lower 32 bits of the
    // name's hash. Names are known to be unique by now, so each can go in as new.
    for (NSUInteger position = 0; position < _properties->count(); ++position)
        _propertyIndex.insertNew(static_cast<uint32_t>(static_cast<NSString*>(names->objectAtIndex(position))->hash()),
                                 static_cast<uint32_t>(position));
    // The size is a power of two so that a mask can replace a division: 5 properties give 4 * 5 +
    // 1 = 21, rounded up to 32, with mask 31. The table stays less than a quarter full, so probing
    // always meets an empty entry; with no properties it is a single empty entry.
    _propertyByInternedName.assign(std::bit_ceil(4 * _properties->count() + 1), InternedName{});
    _internedNameMask = _propertyByInternedName.size() - 1;
    for (const id& member : *_properties) {
        auto* property = static_cast<VYVProperty*>(member.get());
        size_t slot = internedNameSlot(property->name(), _internedNameMask);
        // Collisions move to the next entry and wrap from the last to 0. A lookup has to walk the
        // same way.
        while (_propertyByInternedName[slot].name)
            slot = (slot + 1) & _internedNameMask;
        _propertyByInternedName[slot] = {property->name(), property};
    }
    // From here on the tables are read-only, and building() must not be applied to them again.
    _propertiesByName = frozen(_propertiesByName.get());
    _relationshipsByName = frozen(_relationshipsByName.get());
    _relationships = frozen(_relationships.get());
    _toOneRelationships = frozen(_toOneRelationships.get());
    _toManyRelationships = frozen(_toManyRelationships.get());
    _attributesByName = frozen(_attributesByName.get());
}

bool VYVEntity::finalizeModelLoading(Ref<NSError>* outError) {
    // Relationships are completed before any list below is built, so a failure returns without
    // touching the column and snapshot tables.
    for (const auto& entry : *_relationshipsByName) {
        if (!static_cast<VYVRelationship*>(entry.value.get())->finalizeModelLoading(outError))
            return false;
    }

    auto columns = NSMutableArray::array();
    // The primary key is put first whatever its name. The SQL writers count on it at index 0 and
    // start at 1 for the other columns.
    columns->addObject(_primaryKeyAttribute);
    auto snapshot = NSMutableArray::array();
    for (const id& member : *_properties) {
        auto* property = static_cast<VYVProperty*>(member.get());
        if (property == _primaryKeyAttribute)
            continue;
        snapshot->addObject(property);
        // Every property except the key gets a snapshot slot, but to-many relationships and
        // transient attributes get no column. Take the key id, attribute name, to-one project,
        // transient scratch and to-many tags: the columns are id, name, project, and the snapshot
        // is name, project, scratch, tags.
        if (property->isRelationship() ? !property->isToMany() : !property->isTransient())
            columns->addObject(property);
    }
    _schemaPropertiesList = frozen<NSArray>(columns);
    _snapshotProperties = sortedByName(snapshot);
    uint32_t index = 0;
    _toOneSnapshotSlots = 0;
    for (const id& member : *_snapshotProperties) {
        auto* property = static_cast<VYVProperty*>(member.get());
        // One bit per slot fits only slots 0 to 63, and shifting by 64 or more would be undefined,
        // so later to-one slots are left out. With project at slot 1 the result is 2.
        if (index < 64 && property->isRelationship() && !property->isToMany())
            _toOneSnapshotSlots |= uint64_t(1) << index;
        // Stores the position in the property itself, so that a row update can find its entry in a
        // committed snapshot without a search.
        VYVPropertySetSnapshotIndex(property, index++);
    }
    _snapshotAttributesFromLast.clear();
    // Walks from the last slot to the first and keeps just the attributes, each with its default
    // and slot. With name at 0 and scratch at 2, scratch is recorded first.
    for (NSUInteger position = _snapshotProperties->count(); position-- > 0;) {
        auto* property = static_cast<VYVProperty*>(_snapshotProperties->objectAtIndex(position));
        if (!property->isRelationship()) {
            auto* attribute = static_cast<VYVAttribute*>(property);
            _snapshotAttributesFromLast.push_back({attribute, attribute->defaultValue(), static_cast<uint32_t>(position)});
        }
    }

    // The instance class decides which names are derived and which do not modify the date; it adds
    // them to mutable sets that are frozen afterwards.
    VYVObjectClassOperations* operations = VYVObjectClassOperations::forClass(_instanceClass);
    auto derived = NSMutableSet::set();
    operations->addDerivedPropertyNames_withEntity(derived, this);
    _derivedPropertyNameSet = frozen<NSSet>(derived);
    auto nonDateModifying = NSMutableSet::set();
    operations->computeNonDateModifyingPropertyNameSet_withEntity(nonDateModifying, this);
    _nonDateModifyingPropertyNameSet = frozen<NSSet>(nonDateModifying);
    // Repeats the two name sets as flags per slot, so that a question about a slot needs no name
    // lookup. This must follow the numbering above, because snapshotIndex picks the flag. The
    // primary key has no slot and so no flag.
    _derivedSnapshotIndexes.assign(_snapshotProperties->count(), false);
    _nonDateModifyingSnapshotIndexes.assign(_snapshotProperties->count(), false);
    for (const id& member : *_snapshotProperties) {
        auto* property = static_cast<VYVProperty*>(member.get());
        _derivedSnapshotIndexes[property->snapshotIndex()] = _derivedPropertyNameSet->containsObject(property->name());
        _nonDateModifyingSnapshotIndexes[property->snapshotIndex()] =
            _nonDateModifyingPropertyNameSet->containsObject(property->name());
    }
    return true;
}

VYVProperty* VYVEntity::propertyNamedByText(NSString* name) const {
    if (!name)
        return nullptr;
    const std::vector<id>& properties = _properties->objects();
    // The hash is cut to 32 bits just as it was when the index was filled. Different names may
    // share it, so each candidate is compared, first by pointer, which is cheap, and then by text.
    uint32_t position = _propertyIndex.find(static_cast<uint32_t>(name->hash()), [&](uint32_t candidate) {
        NSString* candidateName = static_cast<VYVProperty*>(properties[candidate].get())->name();
        return candidateName == name || candidateName->isEqualToString(name);
    });
    // Positions refer to the sorted _properties, so that array must not be reordered once the
    // index exists.
    return position == FlatHashIndex::notFound ? nullptr : static_cast<VYVProperty*>(properties[position].get());
}

// Entities whose relationships point at each other would keep each other alive. Once the
// destinations are forgotten, code that asks a relationship for its destination's key, such as the
// table and row writers, can no longer be used.
void VYVEntity::_breakRelationshipCycles() {
    for (const id& relationship : *_relationships)
        static_cast<VYVRelationship*>(relationship.get())->_forgetDestination();
}

Ref<NSString> VYVEntity::shortDescription() {
    return NSString::stringWithFormat(NS("<%s:%p %@>"), objectClass()->name().c_str(), static_cast<void*>(this), _name);
}

Ref<NSMutableDictionary> VYVEntity::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    dictionary->setValue_forKey(_name, NS("name"));
    dictionary->setValue_forKey(_instanceClassName, NS("instanceClassName"));
    dictionary->setValue_forKey(_properties, NS("properties"));
    return dictionary;
}

Ref<VYVObject> VYVEntity::_newInstance(ObjectBlock* block) const {
    // Reading the model made sure that the class is VYVObject or derives from it.
    VYVObject::ValueRoom room(_snapshotProperties ? _snapshotProperties->count() : 0, block);
    // The room declared above must still be in scope here: it tells the object being created how
    // many value slots it needs, or 0 while no snapshot layout exists.
    id made = _instanceClass->createInstance();
    // Without a block the object is an ordinary allocation and there is nothing to hand over.
    if (block)
        block->adopt(made);
    // The reference held by made passes to the returned Ref without being counted a second time.
    return Ref<VYVObject>::adopt(static_cast<VYVObject*>(made.leakRef()));
}
