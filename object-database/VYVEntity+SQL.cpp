#include "object-database/VYVEntity+SQL.h"

#include "object-database/NSPredicate+SQL.h"
#include "object-database/VYVAttribute.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVObject.h"
#include "object-database/VYVPredicateBuilding.h"
#include "object-database/VYVRelationship.h"
#include "object-database/VYVSQL.h"
#include "object-database/VYVSQLStatement.h"

namespace {

VYVProperty* column(VYVEntity* entity, NSUInteger index) {
    return static_cast<VYVProperty*>(entity->_schemaProperties()->objectAtIndex(index));
}

// The statement cached under the key, its text written and prepared on first use.
template <class WriteSQL>
Ref<VYVSQLStatement> cachedStatement(VYVDatabase* database, NSString* key, WriteSQL writeSQL, Ref<NSError>* outError) {
    if (VYVSQLStatement* statement = database->_cachedStatementForKey(key))
        return statement;
    Ref<VYVSQLStatement> statement = make<VYVSQLStatement>()->initWithDatabase_sql_error(database, writeSQL(), outError);
    if (statement)
        database->_setCachedStatement_forKey(statement, key);
    return statement;
}

// Built with a placeholder key, which each run rebinds.
Ref<NSPredicate> primaryKeyPredicate(VYVEntity* entity) {
    return VYVKeyPathEqualToValue(entity->primaryKeyAttribute()->name(), NS("something"));
}

}  // namespace

bool _createSchemaInDatabase_error(VYVEntity* entity, VYVDatabase* database, Ref<NSError>* outError) {
    auto sql = NSMutableString::stringWithString(NSString::stringWithFormat(NS("create table %@ ("), entity->name()));
    bool first = true;
    for (const id& member : *entity->_schemaProperties()) {
        if (!first)
            sql->appendString(NS(", "));
        first = false;
        auto* property = static_cast<VYVProperty*>(member.get());
        if (auto* relationship = cast<VYVRelationship>(property)) {
            if (!VYVAppendColumnDeclaration(sql, entity, relationship->name(),
                                            relationship->destinationEntity()->primaryKeyAttribute()->type(), outError))
                return false;
            continue;
        }
        auto* attribute = static_cast<VYVAttribute*>(property);
        if (!VYVAppendColumnDeclaration(sql, entity, attribute->name(), attribute->type(), outError))
            return false;
        if (!attribute->isOptional())
            sql->appendString(NS(" NOT NULL"));
        if (attribute->isPrimaryKey())
            sql->appendString(NS(" PRIMARY KEY"));
    }
    sql->appendString(NS(")"));
    return database->executeSQLWithoutResults_error(sql, outError);
}

bool _createIndexesInDatabase_error(VYVEntity* entity, VYVDatabase* database, Ref<NSError>* outError) {
    for (NSUInteger index = entity->_schemaProperties()->count(); index-- > 0;) {
        auto* relationship = cast<VYVRelationship>(column(entity, index));
        if (!relationship)
            continue;
        auto sql = NSString::stringWithFormat(NS("CREATE INDEX %@_%@ on %@ (%@)"), entity->name(), relationship->name(),
                                              entity->name(), relationship->name());
        if (!database->executeSQLWithoutResults_error(sql, outError))
            return false;
    }
    return true;
}

namespace {

Ref<VYVSQLStatement> insertStatement(VYVEntity* entity, VYVDatabase* database, Ref<NSError>* outError) {
    auto writeSQL = [entity] {
        auto sql = NSMutableString::stringWithString(NSString::stringWithFormat(NS("INSERT INTO %@ VALUES (?"), entity->name()));
        for (NSUInteger index = 1; index < entity->_schemaProperties()->count(); ++index)
            sql->appendString(NS(", ?"));
        sql->appendString(NS(")"));
        return sql;
    };
    return cachedStatement(database, entity->_insertStatementKey(), writeSQL, outError);
}

Ref<VYVSQLStatement> updateStatement(VYVEntity* entity, VYVDatabase* database, Ref<NSError>* outError) {
    auto writeSQL = [entity] {
        NSUInteger count = entity->_schemaProperties()->count();
        auto sql = NSMutableString::stringWithString(NSString::stringWithFormat(NS("UPDATE %@ SET "), entity->name()));
        for (NSUInteger index = 1; index < count; ++index)
            sql->appendFormat(index == 1 ? NS("%@=?") : NS(", %@=?"), column(entity, index)->name());
        sql->appendFormat(NS(" WHERE %@ = ?"), entity->primaryKeyAttribute()->name());
        return sql;
    };
    return cachedStatement(database, entity->_updateStatementKey(), writeSQL, outError);
}

Ref<VYVSQLStatement> deleteStatement(VYVEntity* entity, VYVDatabase* database, Ref<NSError>* outError) {
    auto writeSQL = [entity] {
        return NSString::stringWithFormat(NS("DELETE FROM %@ WHERE %@ = ?"), entity->name(),
                                          entity->primaryKeyAttribute()->name());
    };
    return cachedStatement(database, entity->_deleteStatementKey(), writeSQL, outError);
}

using StatementOf = Ref<VYVSQLStatement> (*)(VYVEntity*, VYVDatabase*, Ref<NSError>*);

constexpr StatementOf statementOf[] = {insertStatement, updateStatement, deleteStatement};

// The columns a write of the kind binds, in slot order: every column for an insert, the others
// and then the primary key for an update, the primary key alone for a deletion.
std::vector<VYVBoundColumn> boundColumns(VYVRowWriteKind kind, VYVEntity* entity) {
    auto bound = [](VYVProperty* property) {
        if (!property->isRelationship())
            return VYVBoundColumn{property, static_cast<VYVAttribute*>(property)->type(), false};
        int32_t keyType = static_cast<VYVRelationship*>(property)->destinationEntity()->primaryKeyAttribute()->type();
        return VYVBoundColumn{property, keyType, true};
    };
    std::vector<VYVBoundColumn> columns;
    const std::vector<id>& properties = entity->_schemaProperties()->objects();
    if (kind != VYVRowWriteKind::remove)
        for (size_t index = kind == VYVRowWriteKind::insert ? 0 : 1; index < properties.size(); ++index)
            columns.push_back(bound(static_cast<VYVProperty*>(properties[index].get())));
    if (kind != VYVRowWriteKind::insert)
        columns.push_back(bound(entity->primaryKeyAttribute()));
    return columns;
}

// Binds the object's value of each column by position: an attribute's stored value, or for a
// to-one relationship the destination's primary key, also while the slot holds only that key.
bool bindRow(const std::vector<VYVBoundColumn>& columns, sqlite3* sqlite, VYVSQLStatement* statement, VYVObject* object,
             Ref<NSError>* outError) {
    for (size_t position = 0; position < columns.size(); ++position) {
        const VYVBoundColumn& column = columns[position];
        NSObject* value = VYVObjectStoredValue(object, column.property);
        if (column.relationship)
            if (VYVObject* destination = VYVPersistentObjectOrNull(value))
                value = destination->objectID()->primaryKey();
        if (!VYVBindAttributeToSlot(sqlite, statement, static_cast<int>(position), column.type, value, outError))
            return false;
    }
    return true;
}

bool writeRow(VYVRowWriteKind kind, VYVEntity* entity, sqlite3* sqlite, VYVDatabase* database, VYVObject* object,
              Ref<NSError>* outError) {
    Ref<VYVSQLStatement> statement = statementOf[static_cast<int>(kind)](entity, database, outError);
    return statement && bindRow(boundColumns(kind, entity), sqlite, statement, object, outError) &&
           VYVStepStatementDiscardingRows(sqlite, statement, outError);
}

}  // namespace

bool _writeInsert_database_object_error(VYVEntity* entity, sqlite3* sqlite, VYVDatabase* database, VYVObject* object,
                                        Ref<NSError>* outError) {
    return writeRow(VYVRowWriteKind::insert, entity, sqlite, database, object, outError);
}

bool _writeUpdate_database_object_error(VYVEntity* entity, sqlite3* sqlite, VYVDatabase* database, VYVObject* object,
                                        Ref<NSError>* outError) {
    return writeRow(VYVRowWriteKind::update, entity, sqlite, database, object, outError);
}

bool _writeDelete_database_object_error(VYVEntity* entity, sqlite3* sqlite, VYVDatabase* database, VYVObject* object,
                                        Ref<NSError>* outError) {
    return writeRow(VYVRowWriteKind::remove, entity, sqlite, database, object, outError);
}

VYVRowWriter::VYVRowWriter(VYVRowWriteKind kind, VYVDatabase* database)
    : _kind(kind), _database(database), _sqlite(database->_sqlite()) {}

VYVRowWriter::~VYVRowWriter() = default;

bool VYVRowWriter::write(VYVObject* object, Ref<NSError>* outError) {
    VYVEntity* entity = object->entity();
    if (entity != _entity) {
        _statement = statementOf[static_cast<int>(_kind)](entity, _database, outError);
        if (!_statement) {
            _entity = nullptr;
            return false;
        }
        _entity = entity;
        _columns = boundColumns(_kind, entity);
    }
    return bindRow(_columns, _sqlite, _statement, object, outError) &&
           VYVStepStatementDiscardingRows(_sqlite, _statement, outError);
}

Ref<NSString> _queryByPrimaryKeySQL(VYVEntity* entity) {
    Ref<NSMutableString> sql = VYVSelectSQL(entity->_schemaProperties(), entity);
    sql->appendString(NS(" WHERE "));
    // The primary key is a column of every entity: the translation cannot fail.
    [[maybe_unused]] bool translated =
        _appendSQL_entity_constants_error(primaryKeyPredicate(entity), sql, entity, NSMutableArray::array(), nullptr);
    return sql;
}

Ref<VYVSQLStatement> _queryByPrimaryKeyStatement_database(VYVEntity* entity, Ref<NSError>* outError,
                                                          VYVDatabase* database) {
    NSString* key = entity->_queryByPrimaryKeyStatementKey();
    if (VYVSQLStatement* statement = database->_cachedStatementForKey(key))
        return statement;
    Ref<VYVSQLStatement> statement = make<VYVSQLStatement>()->initSelectProperties_fromEntity_database_predicate_error(
        entity->_schemaProperties(), entity, database, primaryKeyPredicate(entity), outError);
    if (statement)
        database->_setCachedStatement_forKey(statement, key);
    return statement;
}
