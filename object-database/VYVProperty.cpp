/*
 * Sets up what attributes and relationships have in common: a checked, interned name and one word
 * holding flags and snapshot index. Reading comes first and keeps the index passed in the base
 * flags; VYVPropertySetSnapshotIndex replaces it later. VYVPropertyLookUpAccessors should follow
 * that placement, because it decides by the index whether key-value reads may answer from the
 * slot.
 */
#include "object-database/VYVProperty.h"

#include "object-database/VYVEntity.h"
#include "object-database/VYVErrors.h"
#include "object-database/VYVModel.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(VYVProperty, KZObject)

bool VYVProperty::readXMLAttributes_entity_baseFlags_error(NSDictionary* attributes, VYVEntity* entity,
                                                           uint32_t baseFlags, Ref<NSError>* outError) {
    _nonretained_entity = entity;
    // Both masked flags are results of VYVPropertyLookUpAccessors; taken over from the caller,
    // they would claim a look-up whose selectors are still null.
    _flags = baseFlags & ~(VYVPropertySelectorsCached | VYVPropertyReadsFromSlot);
    auto* name = cast<NSString>(attributes->objectForKey(NS("name")));
    if (!name || name->length() == 0) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."), NS("Property has no name."));
        return false;
    }
    if (!VYVIsValidModelName(name)) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."),
                     NS("Property name '%@' is not a valid identifier."), name);
        return false;
    }
    _name = VYVModel::internName(name);
    // A missing key leaves the flag as the base flags had it. A present one sets it for exactly
    // "true" and clears it for other text, such as "1".
    auto applyFlag = [&](NSString* key, uint32_t flag) {
        if (auto* value = cast<NSString>(attributes->objectForKey(key)))
            _flags = value->isEqualToString(NS("true")) ? (_flags | flag) : (_flags & ~flag);
    };
    applyFlag(NS("optional"), VYVPropertyOptional);
    applyFlag(NS("transient"), VYVPropertyTransient);
    return true;
}

NSComparisonResult VYVProperty::compareByName(VYVProperty* other) const {
    return _name->compare_options(other->_name, NSLiteralSearch);
}

Ref<NSMutableDictionary> VYVProperty::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = KZObject::debugDictionary();
    dictionary->setObject_forKey(_name, NS("name"));
    dictionary->setObject_forKey(NSNumber::numberWithUnsignedInt(_flags), NS("flags"));
    return dictionary;
}

void VYVPropertySetSnapshotIndex(VYVProperty* property, uint32_t index) {
    // The shift of 6 makes the mask 63, so index 3 over flag bits 5 gives 3 * 64 + 5 = 197. An
    // index has 26 bits; higher ones are shifted out.
    constexpr uint32_t flagBits = (1u << VYVPropertySnapshotIndexShift) - 1;
    property->_flags = (property->_flags & flagBits) | (index << VYVPropertySnapshotIndexShift);
}

void VYVPropertyLookUpAccessors(VYVProperty* property) {
    Class* instanceClass = property->entity()->instanceClass();
    const KeyValueProperty* accessors = instanceClass ? instanceClass->propertyNamed(property->name()->characters()) : nullptr;
    property->_getterSelector = accessors ? accessors->get : nullptr;
    property->_setterSelector = accessors ? accessors->set : nullptr;
    property->_flags |= VYVPropertySelectorsCached;
    uint32_t index = property->snapshotIndex();
    if (!property->_getterSelector && !property->isRelationship() && index != VYVPropertyPrimaryKeySnapshotIndex &&
        index != VYVPropertyUnplacedSnapshotIndex)
        property->_flags |= VYVPropertyReadsFromSlot;
}

bool VYVIsValidModelName(NSString* name) {
    std::u16string_view characters = name->characters();
    if (characters.empty())
        return false;
    for (size_t i = 0; i < characters.size(); ++i) {
        char16_t c = characters[i];
        bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        // A digit passes from the second character on: "a1" is valid, "1a" is not. Accented
        // letters fall outside the ASCII ranges and are refused.
        if (!letter && !(i > 0 && c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}
