/*
 * Builds a relationship from the attributes of its model element in two phases. Reading checks the
 * attributes and keeps the destination and inverse as names; finalizeModelLoading later looks both
 * up through the model, so the destination entity and its relationships must have been read by
 * then. The resolved objects are held by strong references that can form cycles, which
 * _forgetDestination cuts. Failures in either phase are reported as the model-load error with the
 * entity and relationship named.
 */
#include "object-database/VYVRelationship.h"

#include "object-database/VYVEntity.h"
#include "object-database/VYVErrors.h"
#include "object-database/VYVModelFileReading.h"
#include "object-database/VYVModel.h"
#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(VYVRelationship, VYVProperty)

VYVRelationship::~VYVRelationship() = default;

namespace {

// The order follows the rule codes, so a code is the index of its name: entry 1 is "cascade". A
// new rule needs its name at the matching place.
NSString* const* ruleNames() {
    static NSString* const names[] = {NS("nullify"), NS("cascade"), NS("deny")};
    return names;
}

}  // namespace

NSString* VYVDeleteRuleName(int32_t rule) {
    // The range test comes before the indexing, which keeps VYVDeleteRuleInvalid (-1) from reading
    // ahead of the table.
    return rule >= VYVDeleteRuleNullify && rule <= VYVDeleteRuleDeny ? ruleNames()[rule] : NS("--invalid--");
}

int32_t VYVDeleteRuleForName(NSString* name) {
    for (int32_t rule = VYVDeleteRuleNullify; rule <= VYVDeleteRuleDeny; ++rule) {
        if (ruleNames()[rule]->isEqual(name))
            return rule;
    }
    return VYVDeleteRuleInvalid;
}

Ref<VYVRelationship> VYVRelationship::initWithCursor_entity_error(TQXMLCursor* cursor, VYVEntity* entity, Ref<NSError>* outError) {
    return initWithXMLAttributes_entity_error(VYVAttributesOfCurrentElement(cursor), entity, outError);
}

Ref<VYVRelationship> VYVRelationship::initWithXMLAttributes_entity_error(NSDictionary* attributes, VYVEntity* entity,
                                                                         Ref<NSError>* outError) {
    // An empty attribute counts as absent, so an empty "inverse" gets the same error as a missing
    // one.
    auto text = [&](const char16_t* key) -> NSString* {
        auto* value = cast<NSString>(attributes->objectForKey(NSString::stringWithUTF16(key)));
        return value && value->length() > 0 ? value : nullptr;
    };
    auto* many = cast<NSString>(attributes->objectForKey(NS("many")));
    // The index starts as unplaced because a plain 0 would pass for the first slot position.
    uint32_t baseFlags = VYVPropertyRelationship | (VYVPropertyUnplacedSnapshotIndex << VYVPropertySnapshotIndexShift);
    if (many && many->isEqualToString(NS("true")))
        baseFlags |= VYVPropertyToMany;
    // This must come before the checks below, whose messages quote name().
    if (!readXMLAttributes_entity_baseFlags_error(attributes, entity, baseFlags, outError))
        return nullptr;

    NSString* ruleName = text(u"delete");
    // The field's initial value, nullify, does not stand in for a missing "delete": the rule has
    // to be written out in the model.
    if (!ruleName) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."), NS("Relationship %@.%@ specified no type."),
                     entity->name(), name());
        return nullptr;
    }
    _deleteRule = VYVDeleteRuleForName(ruleName);
    if (_deleteRule == VYVDeleteRuleInvalid) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."),
                     NS("Relationship %@.%@ specified invalid type of '%@'."), entity->name(), name(), ruleName);
        return nullptr;
    }
    _destinationEntityName = text(u"entity");
    if (!_destinationEntityName) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."),
                     NS("Relationship %@.%@ specified no destination entity."), entity->name(), name());
        return nullptr;
    }
    _inverseRelationshipName = text(u"inverse");
    if (!_inverseRelationshipName) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."),
                     NS("Relationship %@.%@ specified no inverse relationship."), entity->name(), name());
        return nullptr;
    }
    return this;
}

bool VYVRelationship::finalizeModelLoading(Ref<NSError>* outError) {
    VYVEntity* destination = entity()->model()->entityNamed(_destinationEntityName);
    if (!destination) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."),
                     NS("Relationship %@.%@ specified a destination entity of '%@', but there is no such entity."),
                     entity()->name(), name(), _destinationEntityName);
        return false;
    }
    auto* inverse = cast<VYVRelationship>(destination->relationshipsByName()->objectForKey(_inverseRelationshipName));
    if (!inverse) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."),
                     NS("Relationship %@.%@ specified an inverse relationship %@.%@, but there is no such relationship."),
                     entity()->name(), name(), destination->name(), _inverseRelationshipName);
        return false;
    }
    // Both references are set only after both look-ups succeed, so a failed call leaves the
    // relationship as it was.
    _destinationEntity = destination;
    _inverseRelationship = inverse;
    return true;
}

// Two relationships that are each other's inverse keep each other alive until this runs. The names
// stay, so debugDictionary still has its entries, while destinationEntity() and
// inverseRelationship() answer null.
void VYVRelationship::_forgetDestination() {
    _destinationEntity = nullptr;
    _inverseRelationship = nullptr;
}

Ref<NSMutableDictionary> VYVRelationship::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = VYVProperty::debugDictionary();
    dictionary->setObject_forKey(_destinationEntityName, NS("destination"));
    dictionary->setObject_forKey(_inverseRelationshipName, NS("inverse"));
    // The rule is shown by name, so code 2 appears as "deny".
    dictionary->setObject_forKey(VYVDeleteRuleName(_deleteRule), NS("delete"));
    return dictionary;
}
