#pragma once
// Models for the tests, built in code through the model reader's own steps: each element is
// given as its attribute pairs, as the model file would carry them.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "object-database/VYVAttribute.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVModel.h"
#include "object-database/VYVRelationship.h"
#include "platform/Foundation/NSLog.h"

namespace vorn_test {

using XMLAttributes = std::vector<std::pair<std::string, std::string>>;

struct EntitySpec {
    XMLAttributes entity;
    std::vector<XMLAttributes> attributes;
    std::vector<XMLAttributes> relationships;
};

inline Ref<NSDictionary> dictionaryOf(const XMLAttributes& pairs) {
    auto dictionary = NSMutableDictionary::dictionary();
    for (const auto& [key, value] : pairs)
        dictionary->setObject_forKey(NSString::stringWithUTF8String(value), NSString::stringWithUTF8String(key));
    return dictionary;
}

inline Ref<VYVModel> buildModel(const std::vector<EntitySpec>& specs, Ref<NSError>* outError = nullptr) {
    auto model = make<VYVModel>();
    model->setPath(NS("test.xvyv"));
    for (const EntitySpec& spec : specs) {
        Ref<VYVEntity> entity = make<VYVEntity>()->initWithXMLAttributes_model_error(dictionaryOf(spec.entity), model, outError);
        if (!entity)
            return nullptr;
        for (const XMLAttributes& pairs : spec.attributes) {
            Ref<VYVAttribute> attribute = make<VYVAttribute>()->initWithXMLAttributes_entity_error(dictionaryOf(pairs), entity, outError);
            if (!attribute || !entity->addAttribute_error(attribute, outError))
                return nullptr;
        }
        if (!entity->checkPrimaryKey_error(outError))
            return nullptr;
        for (const XMLAttributes& pairs : spec.relationships) {
            Ref<VYVRelationship> relationship =
                make<VYVRelationship>()->initWithXMLAttributes_entity_error(dictionaryOf(pairs), entity, outError);
            if (!relationship || !entity->addRelationship_error(relationship, outError))
                return nullptr;
        }
        entity->finishReading();
        if (!model->addEntity_error(entity, outError))
            return nullptr;
    }
    return model->finishLoading_error(outError) ? model : nullptr;
}

inline XMLAttributes primaryKey() { return {{"name", "persistentIdentifier"}, {"type", "string"}, {"primary", "true"}}; }

// The model file of the tests: three entities with to-one and to-many relationships and every
// delete rule.
inline std::string fixturePath() { return std::string(VORNIX_SOURCE_DIR) + "/object-database/TestSupport/Fixture.xvyv"; }

inline Ref<VYVModel> fixtureModel() {
    Ref<NSError> error;
    Ref<VYVModel> model =
        make<VYVModel>()->initWithContentsOfFile_error(NSString::stringWithUTF8String(fixturePath()), &error);
    if (!model)
        NSLog(NS("The fixture model does not load: %@"), error);
    return model;
}

// The names of a set of names, sorted, for comparing with a list.
inline std::vector<std::string> sortedNames(NSSet* set) {
    std::vector<std::string> names;
    for (const id& name : *set)
        names.push_back(static_cast<NSString*>(name.get())->UTF8String());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vorn_test
