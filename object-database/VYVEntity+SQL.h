#pragma once
// An entity's table and the statements that write its rows. Each statement is prepared on first
// use and cached in the database under the entity's statement key, then rebound for each row.
#include <string>
#include <unordered_map>
#include <vector>

#include "object-database/VYVEntity.h"

struct sqlite3;
class VYVDatabase;
class VYVObject;
class VYVSQLStatement;

// "create table Entity (column type [NOT NULL] [PRIMARY KEY], ...)"
[[nodiscard]] bool _createSchemaInDatabase_error(VYVEntity* entity, VYVDatabase* database, Ref<NSError>* outError);
// One index "Entity_relationship" per to-one relationship, from the last column to the first.
[[nodiscard]] bool _createIndexesInDatabase_error(VYVEntity* entity, VYVDatabase* database, Ref<NSError>* outError);

// The object's row: every column bound by position, the primary key last for an update.
[[nodiscard]]
bool _writeInsert_database_object_error(VYVEntity* entity, sqlite3* sqlite, VYVDatabase* database, VYVObject* object,
                                        Ref<NSError>* outError);
[[nodiscard]]
bool _writeUpdate_database_object_error(VYVEntity* entity, sqlite3* sqlite, VYVDatabase* database, VYVObject* object,
                                        Ref<NSError>* outError);
[[nodiscard]]
bool _writeDelete_database_object_error(VYVEntity* entity, sqlite3* sqlite, VYVDatabase* database, VYVObject* object,
                                        Ref<NSError>* outError);

// Which statement a row writer runs.
enum class VYVRowWriteKind { insert, update, remove };

// A column as a row write binds it: the property whose value it takes and the attribute type
// that value binds as, a to-one relationship's being its destination's key type.
struct VYVBoundColumn {
    VYVProperty* property;
    int32_t type;
    bool relationship;
};

// Writes rows of one kind for a run of objects, finding the entity's statement again only when
// the entity changes from one object to the next.
class VYVRowWriter {
public:
    VYVRowWriter(VYVRowWriteKind kind, VYVDatabase* database);
    ~VYVRowWriter();
    VYVRowWriter(const VYVRowWriter&) = delete;
    VYVRowWriter& operator=(const VYVRowWriter&) = delete;

    [[nodiscard]] bool write(VYVObject* object, Ref<NSError>* outError);

private:
    // An update of some of the entity's columns: its statement and the columns it binds.
    struct ColumnsUpdate {
        Ref<VYVSQLStatement> statement;
        std::vector<VYVBoundColumn> columns;
    };

    [[nodiscard]] bool writeChangedColumns(VYVObject* object, NSArray* committed, Ref<NSError>* outError);

    VYVRowWriteKind _kind;
    VYVDatabase* _database;
    sqlite3* _sqlite;
    VYVEntity* _entity = nullptr;
    Ref<VYVSQLStatement> _statement;
    std::vector<VYVBoundColumn> _columns;
    // By the mask of changed columns, for the entity at hand.
    std::unordered_map<std::string, ColumnsUpdate> _updatesOfColumns;
    std::string _mask;
};

// The cached select of every column of one row; the caller binds the wanted primary key to
// slot 1 before each run.
Ref<VYVSQLStatement> _queryByPrimaryKeyStatement_database(VYVEntity* entity, Ref<NSError>* outError,
                                                          VYVDatabase* database);
// The text of that query, also while no connection can prepare it.
Ref<NSString> _queryByPrimaryKeySQL(VYVEntity* entity);
