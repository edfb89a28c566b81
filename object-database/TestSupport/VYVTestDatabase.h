#pragma once
// A database of a test model in a private temporary folder that goes away with the fixture,
// with helpers that read rows back through the SQL layer.
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "object-database/TestSupport/VYVTestModel.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVSQL.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/Foundation/NSURL.h"

namespace vorn_test {

// The first column of every row the SQL gives, as text ("NULL" for a missing value).
inline std::vector<std::string> textColumn(VYVDatabase* database, NSString* sql, Ref<NSError>* outError = nullptr) {
    std::vector<std::string> values;
    Ref<VYVSQLStatement> statement = make<VYVSQLStatement>()->initWithDatabase_sql_error(database, sql, outError);
    if (!statement)
        return {"<prepare failed>"};
    auto readRow = [](sqlite3*, VYVSQLStatement* row, void* context, Ref<NSError>*) {
        const unsigned char* text = sqlite3_column_text(row->_statement(), 0);
        static_cast<std::vector<std::string>*>(context)->push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
        return true;
    };
    if (!VYVStepStatement(database->_sqlite(), statement, readRow, &values, outError))
        values = {"<step failed>"};
    statement->invalidate();
    return values;
}

// The primary keys of the rows a select with the predicate gives, sorted.
inline std::vector<std::string> selectedKeys(VYVDatabase* database, VYVEntity* entity, NSPredicate* predicate,
                                             Ref<NSError>* outError = nullptr) {
    std::vector<std::string> keys;
    Ref<VYVSQLStatement> statement = make<VYVSQLStatement>()->initSelectProperties_fromEntity_database_predicate_error(
        NSArray::arrayWithObject(entity->primaryKeyAttribute()), entity, database, predicate, outError);
    if (!statement)
        return {"<no statement>"};
    auto readRow = [](sqlite3*, VYVSQLStatement* row, void* context, Ref<NSError>*) {
        static_cast<std::vector<std::string>*>(context)->push_back(
            reinterpret_cast<const char*>(sqlite3_column_text(row->_statement(), 0)));
        return true;
    };
    VYVStepStatement(database->_sqlite(), statement, readRow, &keys, outError);
    statement->invalidate();
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace vorn_test
