#pragma once
// One prepared SQLite statement. It keeps no reference to its database, only the prepared
// handle, which must be finalized before the connection closes: the database does so for the
// statements it caches, and every other user releases (or invalidates) its statement right
// after use.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSMutableString.h"

struct sqlite3_stmt;
class NSPredicate;
class VYVDatabase;
class VYVEntity;

// "SELECT " and the properties' column names, then " FROM " and the entity's table.
Ref<NSMutableString> VYVSelectSQL(NSArray* properties, VYVEntity* entity);

class VYVSQLStatement : public TQObject {
    VORN_DECLARE_CLASS(VYVSQLStatement)
public:
    ~VYVSQLStatement() override;

    // Prepares the text (only its first statement) on the database's connection; null with a
    // statement error (code 5) and SQLite's error underneath.
    [[nodiscard]]
    Ref<VYVSQLStatement> initWithDatabase_sql_error(VYVDatabase* database, NSString* sql, Ref<NSError>* outError);
    // "SELECT" of the properties' columns from the entity's table, with the predicate as the
    // WHERE clause and its constants bound.
    [[nodiscard]]
    Ref<VYVSQLStatement> initSelectProperties_fromEntity_database_predicate_error(NSArray* properties, VYVEntity* entity,
                                                                                  VYVDatabase* database,
                                                                                  NSPredicate* predicate,
                                                                                  Ref<NSError>* outError);
    // "SELECT COUNT(*)" from the entity's table, with the predicate as above.
    [[nodiscard]]
    Ref<VYVSQLStatement> initRowCountFromEntity_database_predicate_error(VYVEntity* entity, VYVDatabase* database,
                                                                         NSPredicate* predicate, Ref<NSError>* outError);
    // The common tail: appends the WHERE clause, prepares, binds the constants.
    [[nodiscard]] Ref<VYVSQLStatement> _initSelectStatement_fromEntity_database_predicate_error(NSMutableString* sql,
                                                                                  VYVEntity* entity,
                                                                                  VYVDatabase* database,
                                                                                  NSPredicate* predicate,
                                                                                  Ref<NSError>* outError);
    // Finalizes the prepared handle; later calls do nothing.
    void invalidate();

    NSString* sql() const { return _sql; }
    sqlite3_stmt* _statement() const { return _statementHandle; }
    // Storage for the UTF-8 text bound to a slot, which SQLite reads in place: it lasts until
    // the slot is bound again or the statement goes, and keeps its capacity across rows.
    std::string& _textForSlot(int slot) {
        auto index = static_cast<size_t>(slot);
        return index < _boundText.size() ? _boundText[index] : _textBeyondParameters;
    }
    // A null or an integer that a slot holds since it was bound: SQLite keeps bindings across
    // resets, so binding the same again can be skipped. Any other binding is unknown.
    struct Binding {
        enum class Kind : uint8_t { unknown, null, integer };
        Kind kind = Kind::unknown;
        int64_t integer = 0;
        bool operator==(const Binding&) const = default;
    };
    // What the slot holds, to be kept up to date by every bind; null for a slot beyond the
    // parameters, whose bind fails anyway.
    Binding* _heldBinding(int slot) {
        auto index = static_cast<size_t>(slot);
        return index < _bindings.size() ? &_bindings[index] : nullptr;
    }

    Ref<NSMutableDictionary> debugDictionary() override;

private:
    Ref<NSString> _sql;
    sqlite3_stmt* _statementHandle = nullptr;
    // By slot, sized once prepared and never again, as SQLite holds their text. A slot beyond the
    // statement's parameters fails to bind, so its text only needs somewhere to go.
    std::vector<std::string> _boundText;
    std::string _textBeyondParameters;
    // By slot, like the text; slots beyond the parameters are never held.
    std::vector<Binding> _bindings;
};
