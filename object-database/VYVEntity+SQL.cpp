/*
 * Turns an entity's schema properties into SQL text: the table and its indexes, and the insert,
 * update, delete and select-by-key statements. Row values are bound by position, so the text
 * writers, boundColumns and the table's own column order must all follow _schemaProperties, with
 * the primary key at index 0. Statements go through the database's cache under keys the entity
 * supplies. The free write functions look the statement up for every row, while VYVRowWriter keeps
 * it for a run of objects of one entity and narrows an update to the columns that changed since
 * the last snapshot.
 */
#include "object-database/VYVEntity+SQL.h"

#include "object-database/NSPredicate+SQL.h"
#include "object-database/VYVAttribute.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEditingContext.h"
#include "object-database/VYVObject.h"
#include "object-database/VYVPredicateBuilding.h"
#include "object-database/VYVRelationship.h"
#include "object-database/VYVSQL.h"
#include "object-database/VYVSQLStatement.h"

namespace {

// The cast is unchecked and holds because the schema list contains only properties. Index 0 is the
// primary key, so loops over the other columns start at 1.
VYVProperty* column(VYVEntity* entity, NSUInteger index) {
    return static_cast<VYVProperty*>(entity->_schemaProperties()->objectAtIndex(index));
}

// The statement cached under the key, its text written and prepared on first use.
template <class WriteSQL>
Ref<VYVSQLStatement> cachedStatement(VYVDatabase* database, NSString* key, WriteSQL writeSQL, Ref<NSError>* outError) {
    // The key alone decides a hit and the text is not compared, so two different texts must never
    // share a key.
    if (VYVSQLStatement* statement = database->_cachedStatementForKey(key))
        return statement;
    // writeSQL runs only on a miss, so a cached statement costs no string building.
    Ref<VYVSQLStatement> statement = make<VYVSQLStatement>()->initWithDatabase_sql_error(database, writeSQL(), outError);
    // A statement that failed to prepare is not cached, so the next call tries again and reports
    // its own error.
    if (statement)
        database->_setCachedStatement_forKey(statement, key);
    return statement;
}

// Built with a placeholder key, which each run rebinds.
Ref<NSPredicate> primaryKeyPredicate(VYVEntity* entity) {
    // Only the shape of the comparison matters here; the string stands where the real key is bound
    // later.
    return VYVKeyPathEqualToValue(entity->primaryKeyAttribute()->name(), NS("something"));
}

}  // namespace

// Builds the whole text before running it, so a column that cannot be declared ends the call with
// no SQL executed. Columns are declared in schema order because the insert statement names no
// columns and relies on that order.
bool _createSchemaInDatabase_error(VYVEntity* entity, VYVDatabase* database, Ref<NSError>* outError) {
    auto sql = NSMutableString::stringWithString(NSString::stringWithFormat(NS("create table %@ ("), entity->name()));
    bool first = true;
    for (const id& member : *entity->_schemaProperties()) {
        if (!first)
            sql->appendString(NS(", "));
        first = false;
        auto* property = static_cast<VYVProperty*>(member.get());
        // A to-one relationship is stored as the destination's primary key, so its column takes
        // that key's type. The continue skips the NOT NULL step, which leaves the column free to
        // be empty.
        if (auto* relationship = cast<VYVRelationship>(property)) {
            if (!VYVAppendColumnDeclaration(sql, entity, relationship->name(),
                                            relationship->destinationEntity()->primaryKeyAttribute()->type(), outError))
                return false;
            continue;
        }
        // Whatever is not a relationship is an attribute, which is what makes this cast valid.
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
    // The decrement inside the condition lets an unsigned index reach 0 and stop: three columns
    // are visited as 2, 1, 0, and an empty list is not entered.
    for (NSUInteger index = entity->_schemaProperties()->count(); index-- > 0;) {
        auto* relationship = cast<VYVRelationship>(column(entity, index));
        if (!relationship)
            continue;
        // For an entity Task with a relationship project this gives "CREATE INDEX Task_project on
        // Task (project)".
        auto sql = NSString::stringWithFormat(NS("CREATE INDEX %@_%@ on %@ (%@)"), entity->name(), relationship->name(),
                                              entity->name(), relationship->name());
        // The first failure ends the loop; indexes made before it are not removed here.
        if (!database->executeSQLWithoutResults_error(sql, outError))
            return false;
    }
    return true;
}

namespace {

// Writes one placeholder per schema column, the first for the primary key and the rest from the
// loop: columns id, name and project give "INSERT INTO Task VALUES (?, ?, ?)".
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

// Sets the columns the mask marks ('1' for each column after the primary key, in schema order),
// every one without a mask.
Ref<VYVSQLStatement> updateStatementOfColumns(VYVEntity* entity, VYVDatabase* database, const std::string* mask,
                                              Ref<NSError>* outError) {
    // The mask is captured as a pointer, which is fine because cachedStatement calls the lambda,
    // if at all, before it returns.
    auto writeSQL = [entity, mask] {
        NSUInteger count = entity->_schemaProperties()->count();
        auto sql = NSMutableString::stringWithString(NSString::stringWithFormat(NS("UPDATE %@ SET "), entity->name()));
        bool first = true;
        for (NSUInteger index = 1; index < count; ++index) {
            // The mask leaves out the primary key, so column 1 is judged by character 0. With
            // columns id, name and project, the mask "01" gives "UPDATE Task SET project=? WHERE
            // id = ?". At least one character must be '1', or the SET list would be empty.
            if (mask && (*mask)[index - 1] != '1')
                continue;
            // The flag, not the index, decides the comma, since the first column written may come
            // after skipped ones.
            sql->appendFormat(first ? NS("%@=?") : NS(", %@=?"), column(entity, index)->name());
            first = false;
        }
        sql->appendFormat(NS(" WHERE %@ = ?"), entity->primaryKeyAttribute()->name());
        return sql;
    };
    if (!mask)
        return cachedStatement(database, entity->_updateStatementKey(), writeSQL, outError);
    // Each mask needs its own cache entry because its text differs: "01" on Task is kept under
    // "UPDATE:Task:01", beside the full update under "UPDATE:Task".
    Ref<NSString> key = entity->_updateStatementKey()->stringByAppendingString(NSString::stringWithUTF8String(":" + *mask));
    return cachedStatement(database, key, writeSQL, outError);
}

Ref<VYVSQLStatement> updateStatement(VYVEntity* entity, VYVDatabase* database, Ref<NSError>* outError) {
    return updateStatementOfColumns(entity, database, nullptr, outError);
}

Ref<VYVSQLStatement> deleteStatement(VYVEntity* entity, VYVDatabase* database, Ref<NSError>* outError) {
    auto writeSQL = [entity] {
        return NSString::stringWithFormat(NS("DELETE FROM %@ WHERE %@ = ?"), entity->name(),
                                          entity->primaryKeyAttribute()->name());
    };
    return cachedStatement(database, entity->_deleteStatementKey(), writeSQL, outError);
}

using StatementOf = Ref<VYVSQLStatement> (*)(VYVEntity*, VYVDatabase*, Ref<NSError>*);

// Indexed by the numeric value of VYVRowWriteKind, so the order here must stay that of the
// enumerators: insert, update, remove.
constexpr StatementOf statementOf[] = {insertStatement, updateStatement, deleteStatement};

// The columns a write of the kind binds, in slot order: every column for an insert, the others
// and then the primary key for an update, the primary key alone for a deletion.
std::vector<VYVBoundColumn> boundColumns(VYVRowWriteKind kind, VYVEntity* entity) {
    // A relationship column binds as the destination's key type, the same type the table declared
    // for it.
    auto bound = [](VYVProperty* property) {
        if (!property->isRelationship())
            return VYVBoundColumn{property, static_cast<VYVAttribute*>(property)->type(), false};
        int32_t keyType = static_cast<VYVRelationship*>(property)->destinationEntity()->primaryKeyAttribute()->type();
        return VYVBoundColumn{property, keyType, true};
    };
    std::vector<VYVBoundColumn> columns;
    const std::vector<id>& properties = entity->_schemaProperties()->objects();
    // For columns id, name and project, an insert binds id, name, project, an update binds name,
    // project, id, and a removal binds id. An update starts at 1 because its key belongs to the
    // WHERE clause, whose placeholder comes last.
    if (kind != VYVRowWriteKind::remove)
        for (size_t index = kind == VYVRowWriteKind::insert ? 0 : 1; index < properties.size(); ++index)
            columns.push_back(bound(static_cast<VYVProperty*>(properties[index].get())));
    if (kind != VYVRowWriteKind::insert)
        columns.push_back(bound(entity->primaryKeyAttribute()));
    return columns;
}

// The object's value of the column as the row holds it: an attribute's stored value, or for a
// to-one relationship the destination's primary key, also while the slot holds only that key.
NSObject* columnValue(const VYVBoundColumn& column, VYVObject* object) {
    NSObject* value = VYVObjectStoredValue(object, column.property);
    if (column.relationship)
        if (VYVObject* destination = VYVPersistentObjectOrNull(value))
            return destination->objectID()->primaryKey();
    // Reached for attributes, for a relationship slot that holds just the key, and for an empty
    // relationship.
    return value;
}

// Whether a committed snapshot's entry and a column value bind alike: both empty, or equal values
// of one class, so that no value that would bind differently passes for the same.
bool holdsSameColumnValue(NSObject* was, NSObject* now) {
    // NSNull and a null pointer both mean an empty column, so they are folded together before
    // comparing; otherwise an untouched empty column could count as changed.
    if (was == NSNull::null())
        was = nullptr;
    if (now == NSNull::null())
        now = nullptr;
    return was == now || (was && now && was->objectClass() == now->objectClass() && was->isEqual(now));
}

// Binds the object's value of each column by position.
bool bindRow(const std::vector<VYVBoundColumn>& columns, sqlite3* sqlite, VYVSQLStatement* statement, VYVObject* object,
             Ref<NSError>* outError) {
    // The list must be in the order of the statement's placeholders. A failed bind returns at
    // once, and the callers then do not step the half-bound statement.
    for (size_t position = 0; position < columns.size(); ++position) {
        const VYVBoundColumn& column = columns[position];
        if (!VYVBindAttributeToSlot(sqlite, statement, static_cast<int>(position), column.type,
                                    columnValue(column, object), outError))
            return false;
    }
    return true;
}

bool writeRow(VYVRowWriteKind kind, VYVEntity* entity, sqlite3* sqlite, VYVDatabase* database, VYVObject* object,
              Ref<NSError>* outError) {
    Ref<VYVSQLStatement> statement = statementOf[static_cast<int>(kind)](entity, database, outError);
    // The chain stops at the first failure: without a statement nothing is bound, and without a
    // full bind nothing is stepped.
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

// The connection handle is read once and the database is kept as a plain pointer, so the writer
// must not outlive either of them.
VYVRowWriter::VYVRowWriter(VYVRowWriteKind kind, VYVDatabase* database)
    : _kind(kind), _database(database), _sqlite(database->_sqlite()) {}

VYVRowWriter::~VYVRowWriter() = default;

bool VYVRowWriter::write(VYVObject* object, Ref<NSError>* outError) {
    VYVEntity* entity = object->entity();
    // _entity starts out null, so the first object sets up the statement and columns. Objects
    // grouped by entity avoid repeating this work.
    if (entity != _entity) {
        _statement = statementOf[static_cast<int>(_kind)](entity, _database, outError);
        // Masks mean something only within one entity: "01" picks a different column in the next
        // one.
        _updatesOfColumns.clear();
        if (!_statement) {
            // Forgetting the entity makes the next write look the statement up again. Were the
            // previous entity kept, its next object would skip this branch and run with a null
            // statement.
            _entity = nullptr;
            return false;
        }
        _entity = entity;
        _columns = boundColumns(_kind, entity);
    }
    // Without a committed snapshot there is nothing to compare with, so the update falls through
    // to setting every column.
    if (_kind == VYVRowWriteKind::update)
        if (NSArray* committed = object->committedSnapshot())
            return writeChangedColumns(object, committed, outError);
    return bindRow(_columns, _sqlite, _statement, object, outError) &&
           VYVStepStatementDiscardingRows(_sqlite, _statement, outError);
}

// Setting every column of a row rewrites its entry in each index of the table, which costs more
// than the rest of the update; a column whose value is the one the row holds since the last
// save is left alone instead. A row none of whose columns changed is not written.
bool VYVRowWriter::writeChangedColumns(VYVObject* object, NSArray* committed, Ref<NSError>* outError) {
    // An update's column list ends with the primary key, which is bound but never compared or set.
    const size_t valueColumns = _columns.size() - 1;
    _mask.assign(valueColumns, '0');
    size_t changed = 0;
    const std::vector<id>& entries = committed->objects();
    // A slot not written since the snapshot was taken from it holds the snapshot's value.
    const uint64_t mayDiffer = object->_slotsThatMayDifferFrom(committed);
    for (size_t position = 0; position < valueColumns; ++position) {
        VYVProperty* property = _columns[position].property;
        // The snapshot index differs from the column position, since snapshot slots also exist for
        // properties that have no column.
        size_t index = property->snapshotIndex();
        // The bit set covers slots 0 to 63; later slots are always compared. A set bit means only
        // that the slot may differ, so its value is still checked below.
        if (index < 64 && !(mayDiffer >> index & 1))
            continue;
        // A slot beyond the end of the snapshot counts as changed. Testing the size first also
        // keeps entries[index] within bounds.
        if (index >= entries.size() ||
            !holdsSameColumnValue(entries[index].get(), columnValue(_columns[position], object))) {
            _mask[position] = '1';
            ++changed;
        }
    }
    if (changed == 0)
        return true;
    // When every column changed, the statement already at hand does the job and no entry for an
    // all-'1' mask is made.
    if (changed == valueColumns)
        return bindRow(_columns, _sqlite, _statement, object, outError) &&
               VYVStepStatementDiscardingRows(_sqlite, _statement, outError);
    // One lookup both finds and reserves the entry, so rows with the same set of changed columns
    // share one statement and column list.
    auto [update, made] = _updatesOfColumns.try_emplace(_mask);
    if (made) {
        update->second.statement = updateStatementOfColumns(_entity, _database, &_mask, outError);
        if (!update->second.statement) {
            // The empty entry is taken out again, or a later row with this mask would find it and
            // use its null statement.
            _updatesOfColumns.erase(update);
            return false;
        }
        // Follows the order of the SET list and then the WHERE clause: the mask "01" over name and
        // project binds project, then id.
        for (size_t position = 0; position < valueColumns; ++position)
            if (_mask[position] == '1')
                update->second.columns.push_back(_columns[position]);
        update->second.columns.push_back(_columns.back());
    }
    return bindRow(update->second.columns, _sqlite, update->second.statement, object, outError) &&
           VYVStepStatementDiscardingRows(_sqlite, update->second.statement, outError);
}

Ref<NSString> _queryByPrimaryKeySQL(VYVEntity* entity) {
    // Lists the schema columns through the same property list that the prepared query uses.
    Ref<NSMutableString> sql = VYVSelectSQL(entity->_schemaProperties(), entity);
    sql->appendString(NS(" WHERE "));
    // The primary key is a column of every entity: the translation cannot fail.
    [[maybe_unused]] bool translated =
        _appendSQL_entity_constants_error(primaryKeyPredicate(entity), sql, entity, NSMutableArray::array(), nullptr);
    return sql;
}

Ref<VYVSQLStatement> _queryByPrimaryKeyStatement_database(VYVEntity* entity, Ref<NSError>* outError,
                                                          VYVDatabase* database) {
    // Follows the same rule as cachedStatement, but the statement is built from properties and a
    // predicate instead of from finished text, so that helper does not fit.
    NSString* key = entity->_queryByPrimaryKeyStatementKey();
    if (VYVSQLStatement* statement = database->_cachedStatementForKey(key))
        return statement;
    Ref<VYVSQLStatement> statement = make<VYVSQLStatement>()->initSelectProperties_fromEntity_database_predicate_error(
        entity->_schemaProperties(), entity, database, primaryKeyPredicate(entity), outError);
    if (statement)
        database->_setCachedStatement_forKey(statement, key);
    return statement;
}
