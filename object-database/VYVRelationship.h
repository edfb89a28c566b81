#pragma once
// A relationship of an entity: to-one (a column holding the destination's primary key) or
// to-many (no column: the inverse to-one seen from the other side). Until the model is
// finalized it holds the names of its destination entity and inverse; afterwards the objects.
#include "object-database/VYVProperty.h"

class TQXMLCursor;

enum VYVDeleteRule : int32_t {
    VYVDeleteRuleInvalid = -1,
    VYVDeleteRuleNullify = 0,
    VYVDeleteRuleCascade = 1,
    VYVDeleteRuleDeny = 2,
};

class VYVRelationship : public VYVProperty {
    VORN_DECLARE_CLASS(VYVRelationship)
public:
    ~VYVRelationship() override;
    // Reads a "relationship" element's attributes ("name", "entity", "inverse", "delete",
    // "many", "optional", "transient"); null with the model-load error on failure.
    // Reads the "relationship" element the cursor has open.
    [[nodiscard]]
    Ref<VYVRelationship> initWithCursor_entity_error(TQXMLCursor* cursor, VYVEntity* entity, Ref<NSError>* outError);
    [[nodiscard]] Ref<VYVRelationship> initWithXMLAttributes_entity_error(NSDictionary* attributes, VYVEntity* entity,
                                                            Ref<NSError>* outError);
    // Finds the destination entity and the inverse relationship by their names.
    bool finalizeModelLoading(Ref<NSError>* outError);

    VYVEntity* destinationEntity() const { return _destinationEntity; }
    VYVRelationship* inverseRelationship() const { return _inverseRelationship; }
    int32_t deleteRule() const { return _deleteRule; }
    NSString* destinationEntityName() const { return _destinationEntityName; }
    NSString* inverseRelationshipName() const { return _inverseRelationshipName; }

    // Entities and relationships refer to each other in cycles; the model breaks them when it
    // goes away.
    void _forgetDestination();

    Ref<NSMutableDictionary> debugDictionary() override;

private:
    Ref<VYVEntity> _destinationEntity;
    int32_t _deleteRule = VYVDeleteRuleNullify;
    Ref<VYVRelationship> _inverseRelationship;
    Ref<NSString> _destinationEntityName;
    Ref<NSString> _inverseRelationshipName;
};

// The name of a delete rule ("nullify"), or "--invalid--" for an unknown code.
NSString* VYVDeleteRuleName(int32_t rule);
// The code of a delete-rule name, or VYVDeleteRuleInvalid.
int32_t VYVDeleteRuleForName(NSString* name);
