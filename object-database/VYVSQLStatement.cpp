/*
 * Prepares SQL text into a SQLite handle and owns that handle until it is finalized. The select
 * and row-count initializers only write the head of a query. Both pass it to a common tail, which
 * adds the WHERE clause, prepares the text through the plain initializer and then binds the
 * predicate's constants. The storage for slots is sized from the prepared handle, so nothing can
 * be bound to a real slot before preparation has succeeded.
 */
#include "object-database/VYVSQLStatement.h"

#include <sqlite3.h>

#include "object-database/NSPredicate+SQL.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVErrors.h"
#include "object-database/VYVProperty.h"
#include "object-database/VYVSQL.h"
#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(VYVSQLStatement, TQObject)

VYVSQLStatement::~VYVSQLStatement() { invalidate(); }

Ref<VYVSQLStatement> VYVSQLStatement::initWithDatabase_sql_error(VYVDatabase* database, NSString* sql,
                                                                 Ref<NSError>* outError) {
    _sql = NSString::stringWithString(sql);
    sqlite3* sqlite = database->_sqlite();
    std::string utf8 = _sql->UTF8String();
    // The text ends at its first NUL, and only its first statement is prepared.
    int result = sqlite ? sqlite3_prepare_v2(sqlite, utf8.c_str(), -1, &_statementHandle, nullptr) : SQLITE_MISUSE;
    // SQLite also answers OK for text that holds nothing but blanks or comments, but then leaves
    // the handle null, so both are tested.
    if (result == SQLITE_OK && _statementHandle) {
        // Slots count from 1, hence the extra element: "select ?" has one parameter and gets two
        // elements, of which index 0 stays unused.
        auto slots = static_cast<size_t>(sqlite3_bind_parameter_count(_statementHandle)) + 1;
        _boundText.resize(slots);
        _bindings.resize(slots);
        return this;
    }
    if (result == SQLITE_OK)
        result = SQLITE_ERROR;  // no statement in the text
    // SQLite's error is put in first, so that the statement error filled in next carries it
    // underneath.
    VYVMakeSQLiteError(outError, result, sqlite);
    VYVFillError(outError, VYVStatementError, NS("Unable to create SQL statement."),
                 NS("Unable prepare statement for SQL '%@'."), _sql);
    return nullptr;
}

Ref<NSMutableString> VYVSelectSQL(NSArray* properties, VYVEntity* entity) {
    auto sql = NSMutableString::stringWithString(NS("SELECT "));
    bool first = true;
    for (const id& property : *properties) {
        if (!first)
            sql->appendString(NS(", "));
        first = false;
        sql->appendString(static_cast<VYVProperty*>(property.get())->name());
    }
    sql->appendFormat(NS(" FROM %@"), entity->name());
    return sql;
}

Ref<VYVSQLStatement> VYVSQLStatement::initSelectProperties_fromEntity_database_predicate_error(
    NSArray* properties, VYVEntity* entity, VYVDatabase* database, NSPredicate* predicate, Ref<NSError>* outError) {
    return _initSelectStatement_fromEntity_database_predicate_error(VYVSelectSQL(properties, entity), entity, database,
                                                                    predicate, outError);
}

Ref<VYVSQLStatement> VYVSQLStatement::initRowCountFromEntity_database_predicate_error(VYVEntity* entity,
                                                                                      VYVDatabase* database,
                                                                                      NSPredicate* predicate,
                                                                                      Ref<NSError>* outError) {
    auto sql = NSMutableString::stringWithString(NSString::stringWithFormat(NS("SELECT COUNT(*) FROM %@"), entity->name()));
    return _initSelectStatement_fromEntity_database_predicate_error(sql, entity, database, predicate, outError);
}

Ref<VYVSQLStatement> VYVSQLStatement::_initSelectStatement_fromEntity_database_predicate_error(
    NSMutableString* sql, VYVEntity* entity, VYVDatabase* database, NSPredicate* predicate, Ref<NSError>* outError) {
    auto constants = NSMutableArray::array();
    if (predicate) {
        sql->appendString(NS(" WHERE "));
        // Constants are collected while the clause is written, so their order in the array has to
        // be that of the parameters in the text.
        if (!_appendSQL_entity_constants_error(predicate, sql, entity, constants, outError))
            return nullptr;
    }
    if (!initWithDatabase_sql_error(database, sql, outError))
        return nullptr;
    // The first constant goes to slot 1, the second to slot 2, and so on.
    int slot = 1;
    for (const id& constant : *constants) {
        if (!VYVBindConstantToSlot(this, database->_sqlite(), constant, slot++, outError)) {
            // Finalizes the handle at once instead of leaving it until the last reference to the
            // statement goes.
            invalidate();
            return nullptr;
        }
    }
    return this;
}

// Nulling the handle lets the destructor run this again without finalizing twice. With the
// bindings cleared, _heldBinding answers null for every slot from then on.
void VYVSQLStatement::invalidate() {
    if (_statementHandle)
        sqlite3_finalize(_statementHandle);
    _statementHandle = nullptr;
    _bindings.clear();
}

Ref<NSMutableDictionary> VYVSQLStatement::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    dictionary->setValue_forKey(_sql, NS("sql"));
    return dictionary;
}
