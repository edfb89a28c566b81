#pragma once
// The SQL layer's plain functions: stepping a statement and handing its rows on, reading
// columns as objects, binding values and predicate constants to slots, column declarations,
// SQLite's errors and the SQL log.
#include <cstdint>
#include <span>
#include <string>

#include "foundation/Base/KZError.h"
#include "object-database/VYVSQLStatement.h"
#include "platform/Foundation/PredicateValueOrder.h"

struct sqlite3;
class NSData;
class NSDate;
class ObjectBlock;
class VYVObject;
class VYVProperty;

// Called for each row; answers false (with the error filled) to stop the run with failure.
using VYVRowFunction = bool (*)(sqlite3* sqlite, VYVSQLStatement* statement, void* context, Ref<NSError>* outError);

// Runs the statement to its end, handing each row to the row function, then resets it (its
// bindings stay). A failing step gives an execution error (code 6) over SQLite's error.
bool VYVStepStatement(sqlite3* sqlite, VYVSQLStatement* statement, VYVRowFunction rowFunction, void* context,
                      Ref<NSError>* outError);
bool VYVStepStatementDiscardingRows(sqlite3* sqlite, VYVSQLStatement* statement, Ref<NSError>* outError);

// The column (from 0) of the current row as an object of the attribute type's value class; a
// NULL column and a zero-length blob give null. Types that cannot be stored fail with code 6.
// With a block, the value is made in it while it has room.
bool VYVColumnValueOfType(sqlite3* sqlite, VYVSQLStatement* statement, int column, id* outValue, int32_t type,
                          ObjectBlock* block, Ref<NSError>* outError);
inline bool VYVColumnValueOfType(sqlite3* sqlite, VYVSQLStatement* statement, int column, id* outValue, int32_t type,
                                 Ref<NSError>* outError) {
    return VYVColumnValueOfType(sqlite, statement, column, outValue, type, nullptr, outError);
}
// The same for a primary key, which is hashed at once: a text key made in the block comes with
// its hash.
bool VYVColumnKeyOfType(VYVSQLStatement* statement, int column, id* outKey, int32_t type, ObjectBlock* block,
                        Ref<NSError>* outError);
// A column of a row and the slot its value goes to.
struct VYVColumnSlot {
    int column;
    int32_t type;
    uint32_t slot;
};
// Reads each of the current row's columns into its slot, in order, as VYVColumnValueOfType does;
// stops at the first that fails.
bool VYVColumnValuesIntoSlots(VYVSQLStatement* statement, std::span<const VYVColumnSlot> columns, id* slots,
                              ObjectBlock* block, Ref<NSError>* outError);
// The room in an ObjectBlock that a column's value of the type may take.
size_t VYVColumnValueRoom(int32_t type);

// Binds a predicate constant to a slot (from 1): null, text, an integer, or a date's seconds.
bool VYVBindConstantToSlot(VYVSQLStatement* statement, sqlite3* sqlite, NSObject* constant, int slot,
                           Ref<NSError>* outError);
// Binds a value by attribute type to the slot position + 1; types that cannot be stored fail with
// code 8.
bool VYVBindAttributeToSlot(sqlite3* sqlite, VYVSQLStatement* statement, int position, int32_t type, NSObject* value,
                            Ref<NSError>* outError);

// The typed binders: each fails with code 5 over SQLite's error.
bool VYVBindNullToSlot(sqlite3* sqlite, VYVSQLStatement* statement, int slot, Ref<NSError>* outError);
bool VYVBindStringToSlot(sqlite3* sqlite, VYVSQLStatement* statement, int slot, NSString* value, Ref<NSError>* outError);
bool VYVBindDataToSlot(sqlite3* sqlite, VYVSQLStatement* statement, int slot, NSData* value, Ref<NSError>* outError);
bool VYVBindInt32ToSlot(sqlite3* sqlite, VYVSQLStatement* statement, int slot, int32_t value, Ref<NSError>* outError);
bool VYVBindInt64ToSlot(sqlite3* sqlite, VYVSQLStatement* statement, int slot, int64_t value, Ref<NSError>* outError);
bool VYVBindBooleanToSlot(sqlite3* sqlite, VYVSQLStatement* statement, int slot, bool value, Ref<NSError>* outError);
bool VYVBindDateToSlot(sqlite3* sqlite, VYVSQLStatement* statement, int slot, NSDate* value, Ref<NSError>* outError);
bool VYVBindFloat64ToSlot(sqlite3* sqlite, VYVSQLStatement* statement, int slot, double value, Ref<NSError>* outError);

// The SQL column type of an attribute type ("integer", "real", "text", "timestamp", "blob"), or
// null for the types without one.
NSString* VYVSQLColumnType(int32_t type);
// The affinity SQLite gives a column of the type: numeric for numbers and dates, text for
// strings, blob for data.
PredicateAffinity VYVAffinityOfAttributeType(int32_t type);
// Appends "name type"; a type without a column type fails with a schema error (code 4).
bool VYVAppendColumnDeclaration(NSMutableString* sql, VYVEntity* entity, NSString* columnName, int32_t type,
                                Ref<NSError>* outError);

// Replaces the out-parameter's content with SQLite's error: its domain, the result code (the
// connection's own code refines the generic one) and the connection's message.
void VYVMakeSQLiteError(Ref<NSError>* outError, int resultCode, sqlite3* sqlite);

// Writes one piece of the SQL log to standard error, as it stands: callers put in the line ends.
void VYVWriteSQLLogText(NSString* text);
template <class... Args>
void VYVWriteSQLLogLine(NSString* format, const Args&... arguments) {
    VYVWriteSQLLogText(NSString::stringWithFormat(format, arguments...));
}
// UTF-8 with every character that has no UTF-8 form (a lone surrogate) written as "?".
std::string VYVSQLLogBytes(NSString* text);
