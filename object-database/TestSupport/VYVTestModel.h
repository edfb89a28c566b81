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

// Three entities with to-one and to-many relationships and every delete rule: folders hold
// folders and projects (tasks), tasks hold tasks and sit in a context.
inline std::vector<EntitySpec> fixtureSpecs() {
    return {
        {{{"name", "Folder"}, {"class", "VYVObject"}},
         {primaryKey(), {{"name", "name"}, {"type", "string"}, {"optional", "true"}},
          {{"name", "rank"}, {"type", "int32"}, {"default", "0"}}},
         {{{"name", "parent"}, {"entity", "Folder"}, {"inverse", "children"}, {"delete", "nullify"}, {"optional", "true"}},
          {{"name", "children"}, {"entity", "Folder"}, {"inverse", "parent"}, {"delete", "cascade"}, {"many", "true"}},
          {{"name", "projects"}, {"entity", "Task"}, {"inverse", "folder"}, {"delete", "deny"}, {"many", "true"}}}},
        {{{"name", "Task"}, {"class", "VYVObject"}},
         {primaryKey(),
          {{"name", "name"}, {"type", "string"}, {"optional", "true"}},
          {{"name", "added"}, {"type", "date"}},
          {{"name", "flagged"}, {"type", "boolean"}, {"default", "false"}},
          {{"name", "estimate"}, {"type", "float64"}, {"optional", "true"}},
          {{"name", "note"}, {"type", "data"}, {"optional", "true"}},
          {{"name", "rank"}, {"type", "int32"}, {"default", "0"}},
          {{"name", "scratch"}, {"type", "undefined"}, {"transient", "true"}}},
         {{{"name", "folder"}, {"entity", "Folder"}, {"inverse", "projects"}, {"delete", "nullify"}},
          {{"name", "parent"}, {"entity", "Task"}, {"inverse", "children"}, {"delete", "nullify"}},
          {{"name", "children"}, {"entity", "Task"}, {"inverse", "parent"}, {"delete", "cascade"}, {"many", "true"}},
          {{"name", "context"}, {"entity", "Context"}, {"inverse", "tasks"}, {"delete", "nullify"}}}},
        {{{"name", "Context"}, {"class", "VYVObject"}},
         {primaryKey(), {{"name", "name"}, {"type", "string"}}},
         {{{"name", "tasks"}, {"entity", "Task"}, {"inverse", "context"}, {"delete", "deny"}, {"many", "true"}}}},
    };
}

inline Ref<VYVModel> fixtureModel() { return buildModel(fixtureSpecs()); }

// The names of a set of names, sorted, for comparing with a list.
inline std::vector<std::string> sortedNames(NSSet* set) {
    std::vector<std::string> names;
    for (const id& name : *set)
        names.push_back(static_cast<NSString*>(name.get())->UTF8String());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vorn_test
