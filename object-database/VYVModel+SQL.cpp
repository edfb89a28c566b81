/*
 * Creates the schema in two passes over the model's entities, leaving the SQL to the overloads
 * that take one entity.
 */
#include "object-database/VYVModel+SQL.h"

#include "object-database/VYVEntity+SQL.h"

bool _createSchemaInDatabase_error(VYVModel* model, VYVDatabase* database, Ref<NSError>* outError) {
    for (const auto& entry : *model->entitiesByName()) {
        if (!_createSchemaInDatabase_error(static_cast<VYVEntity*>(entry.value.get()), database, outError))
            return false;
    }
    // Runs once every table exists. A failure here leaves those tables in place, as this function
    // undoes nothing.
    for (const auto& entry : *model->entitiesByName()) {
        if (!_createIndexesInDatabase_error(static_cast<VYVEntity*>(entry.value.get()), database, outError))
            return false;
    }
    return true;
}
