#pragma once
#include "object-database/VYVModel.h"

class VYVDatabase;

// Every entity's table, then every entity's indexes; the first failure stops.
[[nodiscard]] bool _createSchemaInDatabase_error(VYVModel* model, VYVDatabase* database, Ref<NSError>* outError);
