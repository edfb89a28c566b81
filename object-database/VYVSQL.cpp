/*
 * Carries values between objects and SQLite: it steps statements, reads result columns into
 * objects, binds objects to parameter slots and turns SQLite failures into errors. Binding goes by
 * attribute type or by the constant's class to a typed binder. The statement remembers which null
 * or integer a slot holds, so repeating it costs no SQLite call, and binds of other kinds must
 * erase that memory first. Columns count from 0 and slots from 1. Column reads belong inside the
 * row function of VYVStepStatement, while the statement stands on a row.
 */
#include "object-database/VYVSQL.h"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <limits>

#include "object-database/VYVAttribute.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVErrors.h"
#include "object-database/VYVObject.h"
#include "object-database/VYVRelationship.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/ObjectBlock.h"
#include "platform/Foundation/UnicodeConversion.h"

namespace {

// NSNull is final: its class tells it apart without a cast.
bool isMissing(NSObject* value) { return !value || value->isMemberOfClass(NSNull::classObject()); }

// A typed binder's failure: SQLite's error, then the statement error over it.
bool bindFailed(Ref<NSError>* outError, int resultCode, sqlite3* sqlite, VYVSQLStatement* statement, int slot,
                NSString* description, const char* kind) {
    // SQLite's message is fetched before anything else, because sqlite3_errmsg tells of the latest
    // call on the connection.
    VYVMakeSQLiteError(outError, resultCode, sqlite);
    VYVFillError(outError, VYVStatementError, description, NS("Unable bind %s to slot %d of statement with SQL '%@'."),
                 kind, slot, statement->sql());
    return false;
}

[[gnu::noinline]] bool bindValueFailed(int resultCode, Ref<NSError>* outError, sqlite3* sqlite,
                                       VYVSQLStatement* statement, int slot, const char* kind) {
    return bindFailed(outError, resultCode, sqlite, statement, slot, NS("Unable to bind value to SQL statement."), kind);
}

// Every row of a save binds each column: the check stays inline, its failure out of line.
[[gnu::always_inline]] inline bool checkBind(int resultCode, Ref<NSError>* outError, sqlite3* sqlite,
                                             VYVSQLStatement* statement, int slot, const char* kind) {
    if (resultCode == SQLITE_OK) [[likely]]
        return true;
    return bindValueFailed(resultCode, outError, sqlite, statement, slot, kind);
}

// Binds through bind unless the slot holds the binding already, and notes what it holds after.
template <class Bind>
[[gnu::always_inline]] inline int bindUnlessHeld(VYVSQLStatement* statement, int slot, VYVSQLStatement::Binding binding,
                                                 Bind bind) {
    // A null pointer means there is no record for this slot, and the bind then runs each time.
    // With a record of integer 7, binding 7 again returns at once, while 8 goes to SQLite and
    // replaces the record.
    VYVSQLStatement::Binding* held = statement->_heldBinding(slot);
    if (held && *held == binding)
        return SQLITE_OK;
    int result = bind();
    // A failed bind clears the record, so that the next attempt with the same value is not skipped
    // as already held.
    if (held)
        *held = result == SQLITE_OK ? binding : VYVSQLStatement::Binding{};
    return result;
}

// Before a bind of anything else than a null or an integer.
void forgetHeldBinding(VYVSQLStatement* statement, int slot) {
    // Without this, a slot that went from integer 5 to a string and back to 5 would match the old
    // record, and the string would stay bound.
    if (VYVSQLStatement::Binding* held = statement->_heldBinding(slot))
        *held = {};
}

bool bindInteger(sqlite3* sqlite, VYVSQLStatement* statement, int slot, int64_t value, Ref<NSError>* outError,
                 const char* kind) {
    // The int32, int64 and boolean binders share this one kind, so true matches a held 1. The kind
    // text serves only the error message.
    VYVSQLStatement::Binding binding{VYVSQLStatement::Binding::Kind::integer, value};
    return checkBind(bindUnlessHeld(statement, slot, binding,
                                    [&] { return sqlite3_bind_int64(statement->_statement(), slot, value); }),
                     outError, sqlite, statement, slot, kind);
}

// The attribute types whose values a save binds.
bool isBindableType(int32_t type) {
    // This list only chooses between two error messages in bindOtherAttributeValue. It has to
    // agree with the cases of VYVBindAttributeToSlot, or a mismatched value would be reported as
    // an unsupported type.
    switch (type) {
    case VYVAttributeTypeInt32:
    case VYVAttributeTypeFloat32:
    case VYVAttributeTypeFloat64:
    case VYVAttributeTypeBoolean:
    case VYVAttributeTypeString:
    case VYVAttributeTypeDate:
    case VYVAttributeTypeData: return true;
    default: return false;
    }
}

// The kind of a number, in the bind-number message.
int kindCode(NSNumber* number) { return static_cast<int>(number->kind()); }

}  // namespace

bool VYVStepStatement(sqlite3* sqlite, VYVSQLStatement* statement, VYVRowFunction rowFunction, void* context,
                      Ref<NSError>* outError) {
    // The switch is read once for the whole run: turned on halfway, it would otherwise report a
    // time counted from the empty start point.
    bool logging = VYVSQLLoggingOn();
    // Only a logged statement tells its time.
    auto start = logging ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
    if (logging)
        VYVWriteSQLLogLine(NS("%@;\n"), statement->sql());
    sqlite3_stmt* handle = statement->_statement();
    int32_t rows = 0;
    while (true) {
        int result = sqlite3_step(handle);
        if (result == SQLITE_DONE)
            break;
        if (result != SQLITE_ROW) {
            // The error is made before the reset, since the reset is another call on the
            // connection and could change what sqlite3_errmsg answers.
            VYVMakeSQLiteError(outError, result, sqlite);
            sqlite3_reset(handle);
            VYVFillError(outError, VYVExecutionError, NS("Unable to execute SQL."), NS("Unable run SQL for statement '%@'."),
                         statement->sql());
            return false;
        }
        ++rows;
        // Returning false ends the run as a failure, and no error is added here, so the row
        // function fills in outError itself. Column values it needs later must be copied out
        // during the call, as the next step replaces the row.
        if (!rowFunction(sqlite, statement, context, outError)) {
            sqlite3_reset(handle);
            return false;
        }
    }
    if (logging) {
        std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        // sqlite3_changes counts the last completed INSERT, UPDATE or DELETE of the connection, so
        // after a SELECT the line repeats an earlier count.
        VYVWriteSQLLogLine(NS("/* ... %d rows fetched, %d rows changed, %g sec */\n"), rows, sqlite3_changes(sqlite),
                           elapsed.count());
    }
    // The statement is reset on each way out, because SQLite refuses to bind to one still being
    // stepped, and an unfinished query keeps its read transaction open. A reset leaves the
    // bindings in place, which is what lets the held-binding record stay true from one run to the
    // next.
    sqlite3_reset(handle);
    return true;
}

bool VYVStepStatementDiscardingRows(sqlite3* sqlite, VYVSQLStatement* statement, Ref<NSError>* outError) {
    // Having no captures, the lambda converts to a plain function pointer. It accepts each row, so
    // the run goes on to the last one.
    return VYVStepStatement(sqlite, statement, [](sqlite3*, VYVSQLStatement*, void*, Ref<NSError>*) { return true; },
                            nullptr, outError);
}

namespace {

// The constructor arguments are the same either way; only the place of the object differs, inside
// the block when there is one and by itself otherwise.
template <class T, class... Args>
Ref<T> makeValue(ObjectBlock* block, Args&&... args) {
    return block ? block->make<T>(std::forward<Args>(args)...) : make<T>(std::forward<Args>(args)...);
}

// A failed read is passed on as a code, so that the inlined reading path builds no error;
// columnReadFailed does that out of line.
enum class ColumnRead { read, notUTF8, unknownType };

// How a text column's string is made: a key is hashed at once, so its hash is worked out with it.
enum class TextUse { value, key };

// A null result means the bytes were not valid UTF-8, and readColumn reports it as notUTF8.
// Without a block the use is ignored.
Ref<NSString> stringOfText(std::string_view utf8, ObjectBlock* block, TextUse use) {
    if (!block)
        return NSString::stringWithUTF8String(utf8);
    return use == TextUse::key ? NSString::hashedStringWithUTF8String_inBlock(utf8, *block)
                               : NSString::stringWithUTF8String_inBlock(utf8, *block);
}

// Inlined into the row loop as well as the one-column reads: a row's columns then cost no call
// each beyond SQLite's own.
[[gnu::always_inline]] inline ColumnRead readColumn(sqlite3_stmt* handle, int column, int32_t type, ObjectBlock* block,
                                                    id& outValue, TextUse use = TextUse::value) {
    // The column is found once; its value is then read without another look-up.
    sqlite3_value* value = sqlite3_column_value(handle, column);
    // NULL is tested before the type, so a NULL column reads as null even for a type that the
    // switch would refuse. The test also has to precede the value calls below, which may convert
    // the value.
    if (sqlite3_value_type(value) == SQLITE_NULL) {
        outValue = nullptr;
        return ColumnRead::read;
    }
    switch (type) {
    case VYVAttributeTypeInt32:
        outValue = id(makeValue<NSNumber>(block, static_cast<long long>(sqlite3_value_int(value)), 4));
        return ColumnRead::read;
    case VYVAttributeTypeFloat32:
    case VYVAttributeTypeFloat64: outValue = id(makeValue<NSNumber>(block, sqlite3_value_double(value))); return ColumnRead::read;
    // No block is used for a boolean, which is why VYVColumnValueRoom counts no room for it.
    case VYVAttributeTypeBoolean: outValue = id(NSNumber::numberWithBool(sqlite3_value_int(value) != 0)); return ColumnRead::read;
    case VYVAttributeTypeDate: outValue = id(makeValue<NSDate>(block, sqlite3_value_double(value))); return ColumnRead::read;
    case VYVAttributeTypeData: {
        const void* bytes = sqlite3_value_blob(value);
        int length = sqlite3_value_bytes(value);
        // An empty blob reads as null, just like NULL, so the two cannot be told apart after
        // loading.
        outValue = length > 0 ? id(NSData::dataWithBytes_length(bytes, static_cast<NSUInteger>(length))) : id();
        return ColumnRead::read;
    }
    case VYVAttributeTypeString: {
        // The text is asked for before its length because this call may convert the value: a
        // stored integer 12 becomes "12", and the byte count then is 2. Taking the length from
        // SQLite also keeps text with an embedded zero whole.
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        std::string_view utf8(text, static_cast<size_t>(sqlite3_value_bytes(value)));
        Ref<NSString> string = stringOfText(utf8, block, use);
        if (!string) {
            outValue = nullptr;
            return ColumnRead::notUTF8;
        }
        outValue = id(std::move(string));
        return ColumnRead::read;
    }
    default: outValue = nullptr; return ColumnRead::unknownType;
    }
}

[[gnu::noinline]] bool columnReadFailed(ColumnRead failure, VYVSQLStatement* statement, int column, int32_t type,
                                        Ref<NSError>* outError) {
    // Only the two failure codes arrive here, so whatever is not notUTF8 is an unknown type.
    if (failure == ColumnRead::notUTF8)
        VYVFillError(outError, VYVExecutionError, NS("Unable to execute SQL."),
                     NS("Column %d of statement '%@' holds text that is not UTF-8."), column, statement->sql());
    else
        VYVFillError(outError, VYVExecutionError, NS("Unable to execute SQL."),
                     NS("Unable get value of type %d for result column %d of '%@'."), type, column, statement->sql());
    return false;
}

// One column's value, or the error of a failed read.
[[gnu::always_inline]] inline bool readOneColumn(VYVSQLStatement* statement, int column, int32_t type,
                                                 ObjectBlock* block, id& outValue, TextUse use, Ref<NSError>* outError) {
    ColumnRead read = readColumn(statement->_statement(), column, type, block, outValue, use);
    // The right side runs only after a failure and is itself false, so a good read never touches
    // the error path.
    return read == ColumnRead::read || columnReadFailed(read, statement, column, type, outError);
}

}  // namespace

bool VYVColumnValueOfType(sqlite3*, VYVSQLStatement* statement, int column, id* outValue, int32_t type,
                          ObjectBlock* block, Ref<NSError>* outError) {
    return readOneColumn(statement, column, type, block, *outValue, TextUse::value, outError);
}

bool VYVColumnKeyOfType(VYVSQLStatement* statement, int column, id* outKey, int32_t type, ObjectBlock* block,
                        Ref<NSError>* outError) {
    // This differs from VYVColumnValueOfType only for text read into a block, where the string
    // gets its hash while it is made. An int32 key comes out the same from both.
    return readOneColumn(statement, column, type, block, *outKey, TextUse::key, outError);
}

bool VYVColumnValuesIntoSlots(VYVSQLStatement* statement, std::span<const VYVColumnSlot> columns, id* slots,
                              ObjectBlock* block, Ref<NSError>* outError) {
    sqlite3_stmt* handle = statement->_statement();
    for (const VYVColumnSlot& column : columns) {
        // Column number and slot are independent: column 0 may fill slots[2]. On a failure the
        // slots filled so far keep their values, the failing one becomes null, and those after it
        // are not touched.
        ColumnRead read = readColumn(handle, column.column, column.type, block, slots[column.slot]);
        if (read != ColumnRead::read) [[unlikely]]
            return columnReadFailed(read, statement, column.column, column.type, outError);
    }
    return true;
}

// The answers must follow what readColumn builds in the block. Booleans and data are made outside
// it and need 0. For a string the size is that of the object alone and does not grow with its
// text.
size_t VYVColumnValueRoom(int32_t type) {
    switch (type) {
    case VYVAttributeTypeInt32:
    case VYVAttributeTypeFloat32:
    case VYVAttributeTypeFloat64: return ObjectBlock::roomFor(sizeof(NSNumber));
    case VYVAttributeTypeDate: return ObjectBlock::roomFor(sizeof(NSDate));
    case VYVAttributeTypeString: return ObjectBlock::roomFor(sizeof(NSString));
    default: return 0;
    }
}

bool VYVBindNullToSlot(sqlite3* sqlite, VYVSQLStatement* statement, int slot, Ref<NSError>* outError) {
    // A null needs no value beside its kind, so a slot that is null in row after row is bound once
    // and then found held.
    VYVSQLStatement::Binding null{VYVSQLStatement::Binding::Kind::null};
    int result = bindUnlessHeld(statement, slot, null, [&] { return sqlite3_bind_null(statement->_statement(), slot); });
    if (result == SQLITE_OK)
        return true;
    return bindFailed(outError, result, sqlite, statement, slot, NS("Unable to bind null to SQL statement."), "null");
}

[[gnu::noinline]] bool VYVBindStringToSlot(sqlite3* sqlite, VYVSQLStatement* statement, int slot, NSString* value,
                                           Ref<NSError>* outError) {
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text. The bytes therefore
    // live in a string the statement hands out for the slot, not in a local one, and must stay
    // unchanged until the slot is bound anew.
    std::string& utf8 = statement->_textForSlot(slot);
    forgetHeldBinding(statement, slot);
    assignUTF8FromUTF16(utf8, value->characters());
    // The pointer of a std::string is never null, so an empty string is bound as empty text and
    // not as NULL.
    return checkBind(sqlite3_bind_text64(statement->_statement(), slot, utf8.data(), utf8.size(), SQLITE_STATIC,
                                         SQLITE_UTF8),
                     outError, sqlite, statement, slot, "string");
}

[[gnu::noinline]] bool VYVBindDataToSlot(sqlite3* sqlite, VYVSQLStatement* statement, int slot, NSData* value,
                                         Ref<NSError>* outError) {
    forgetHeldBinding(statement, slot);
    // Unlike the text above, the bytes belong to the caller's object, so SQLITE_TRANSIENT has
    // SQLite copy them before the call returns.
    return checkBind(sqlite3_bind_blob64(statement->_statement(), slot, value->bytes(), value->length(), SQLITE_TRANSIENT),
                     outError, sqlite, statement, slot, "data");
}

bool VYVBindInt32ToSlot(sqlite3* sqlite, VYVSQLStatement* statement, int slot, int32_t value, Ref<NSError>* outError) {
    return bindInteger(sqlite, statement, slot, value, outError, "int32");
}

bool VYVBindInt64ToSlot(sqlite3* sqlite, VYVSQLStatement* statement, int slot, int64_t value, Ref<NSError>* outError) {
    return bindInteger(sqlite, statement, slot, value, outError, "int64");
}

bool VYVBindBooleanToSlot(sqlite3* sqlite, VYVSQLStatement* statement, int slot, bool value, Ref<NSError>* outError) {
    // False is stored as 0 and true as 1; readColumn takes any number other than 0 for true.
    return bindInteger(sqlite, statement, slot, value ? 1 : 0, outError, "boolean");
}

[[gnu::noinline]] bool VYVBindDateToSlot(sqlite3* sqlite, VYVSQLStatement* statement, int slot, NSDate* value,
                                         Ref<NSError>* outError) {
    forgetHeldBinding(statement, slot);
    // A date is stored as a number of seconds from the reference date, so it can be compared and
    // sorted in SQL as a number.
    return checkBind(sqlite3_bind_double(statement->_statement(), slot, value->timeIntervalSinceReferenceDate()), outError,
                     sqlite, statement, slot, "date");
}

bool VYVBindFloat64ToSlot(sqlite3* sqlite, VYVSQLStatement* statement, int slot, double value, Ref<NSError>* outError) {
    forgetHeldBinding(statement, slot);
    return checkBind(sqlite3_bind_double(statement->_statement(), slot, value), outError, sqlite, statement, slot,
                     "float64");
}

// Binds a value that comes without an attribute type, going by its class alone. The slot already
// counts from 1, unlike the position VYVBindAttributeToSlot takes.
bool VYVBindConstantToSlot(VYVSQLStatement* statement, sqlite3* sqlite, NSObject* constant, int slot,
                           Ref<NSError>* outError) {
    if (isMissing(constant))
        return VYVBindNullToSlot(sqlite, statement, slot, outError);
    if (auto* string = cast<NSString>(constant))
        return VYVBindStringToSlot(sqlite, statement, slot, string, outError);
    if (auto* date = cast<NSDate>(constant))
        return VYVBindDateToSlot(sqlite, statement, slot, date, outError);
    if (auto* number = cast<NSNumber>(constant)) {
        // An integer binds whatever width it was made with, as long as its value fits SQLite's
        // 64-bit integers; reals and larger unsigned values have no integer column to meet.
        bool integral = !number->isFloatingPoint() &&
                        (number->kind() != NSNumber::Kind::Unsigned ||
                         number->unsignedLongLongValue() <= static_cast<unsigned long long>(INT64_MAX));
        // An unsigned 9223372036854775807 still passes the test above, and one more fails it.
        // Kinds other than Unsigned need no range test.
        if (integral) {
            long long value = number->longLongValue();
            // 5 goes the int32 way and 3000000000 the int64 way. Both end in sqlite3_bind_int64,
            // so the choice shows only in the wording of an error.
            if (value >= INT32_MIN && value <= INT32_MAX)
                return VYVBindInt32ToSlot(sqlite, statement, slot, static_cast<int32_t>(value), outError);
            return VYVBindInt64ToSlot(sqlite, statement, slot, value, outError);
        }
        // A constant 1.5 ends here as an error. Binding a real takes an attribute type, by way of
        // VYVBindAttributeToSlot.
        VYVFillError(outError, VYVStatementError, NS("Unable to bind constant to SQL statement."),
                     NS("Unable bind number '%@' of type %d to slot %d of statement with SQL '%@'."), number,
                     kindCode(number), slot, statement->sql());
        return false;
    }
    VYVFillError(outError, VYVStatementError, NS("Unable to bind constant to SQL statement."),
                 NS("Unable bind constant '%@' of unknown type to slot %d of statement with SQL '%@'."), constant, slot,
                 statement->sql());
    return false;
}

namespace {

// The binders of numbers by their attribute's type; like the binders of the other value classes,
// each is kept out of line (see bindAs).
[[gnu::noinline]] bool bindInt32Value(sqlite3* sqlite, VYVSQLStatement* statement, int slot, NSNumber* number,
                                      Ref<NSError>* outError) {
    // The attribute's type decides the form, not the number's own kind: a number made from 2.0 is
    // bound as integer 2.
    return VYVBindInt32ToSlot(sqlite, statement, slot, number->intValue(), outError);
}

[[gnu::noinline]] bool bindFloat64Value(sqlite3* sqlite, VYVSQLStatement* statement, int slot, NSNumber* number,
                                        Ref<NSError>* outError) {
    // Both float types come here, and an integer number 2 is bound as the real 2.0.
    return VYVBindFloat64ToSlot(sqlite, statement, slot, number->doubleValue(), outError);
}

[[gnu::noinline]] bool bindBooleanValue(sqlite3* sqlite, VYVSQLStatement* statement, int slot, NSNumber* number,
                                        Ref<NSError>* outError) {
    return VYVBindBooleanToSlot(sqlite, statement, slot, number->boolValue(), outError);
}

// An attribute value that no typed binder took: a null, or a failure.
[[gnu::noinline]] bool bindOtherAttributeValue(sqlite3* sqlite, VYVSQLStatement* statement, int slot, int32_t type,
                                               NSObject* value, Ref<NSError>* outError) {
    // The null test comes first, so a null can be bound for any type, even one isBindableType
    // refuses.
    if (isMissing(value))
        return VYVBindNullToSlot(sqlite, statement, slot, outError);
    if (!isBindableType(type)) {
        VYVFillError(outError, VYVAttributeBindError, NS("Unable to bind attribute value to SQL."),
                     NS("Attribute has type unsupported type %d."), type);
        return false;
    }
    VYVFillError(outError, VYVAttributeBindError, NS("Unable to bind attribute value to SQL."),
                 NS("Attribute value of class %s cannot be bound as type %d."), value->objectClass()->name().c_str(),
                 type);
    return false;
}

// The binder is a template argument, which fixes the call at compile time. The string, date and
// data binders have this very signature and fit as they are; numbers need the three wrappers
// above, whose class is the same but whose conversion differs.
template <class T>
using ValueBinder = bool (*)(sqlite3*, VYVSQLStatement*, int, T*, Ref<NSError>*);

// The value as a T when it is one after all, though of another class.
template <class T, ValueBinder<T> bind>
[[gnu::noinline]] bool bindSubclassValue(sqlite3* sqlite, VYVSQLStatement* statement, int slot, int32_t type,
                                         NSObject* value, Ref<NSError>* outError) {
    // NSNull also arrives here for a typed slot: it is no T, so it goes on to
    // bindOtherAttributeValue and is bound as null.
    if (auto* object = cast<T>(value))
        return bind(sqlite, statement, slot, object, outError);
    return bindOtherAttributeValue(sqlite, statement, slot, type, value, outError);
}

// A value of the very class T, which its type identity confirms, goes straight to its binder;
// every call here is a tail call, so that a bind sets up only the frame its binder needs.
template <class T, ValueBinder<T> bind>
[[gnu::always_inline]] inline bool bindAs(sqlite3* sqlite, VYVSQLStatement* statement, int slot, int32_t type,
                                          NSObject* value, Ref<NSError>* outError) {
    // The value must not be null, as typeid of a null object throws; VYVBindAttributeToSlot tests
    // that first. Comparing addresses can miss when a type has more than one type_info, but the
    // cast in bindSubclassValue then still finds the class.
    if (&typeid(*value) == &typeid(T))
        return bind(sqlite, statement, slot, static_cast<T*>(value), outError);
    return bindSubclassValue<T, bind>(sqlite, statement, slot, type, value, outError);
}

}  // namespace

bool VYVBindAttributeToSlot(sqlite3* sqlite, VYVSQLStatement* statement, int position, int32_t type, NSObject* value,
                            Ref<NSError>* outError) {
    // SQLite numbers its parameters from 1, so position 0 binds slot 1.
    int slot = position + 1;
    // The value class of the type is tried first: a stored value nearly always is one, while an
    // empty value is rare.
    if (value) {
        switch (type) {
        case VYVAttributeTypeInt32:
            return bindAs<NSNumber, bindInt32Value>(sqlite, statement, slot, type, value, outError);
        case VYVAttributeTypeFloat32:
        case VYVAttributeTypeFloat64:
            return bindAs<NSNumber, bindFloat64Value>(sqlite, statement, slot, type, value, outError);
        case VYVAttributeTypeBoolean:
            return bindAs<NSNumber, bindBooleanValue>(sqlite, statement, slot, type, value, outError);
        case VYVAttributeTypeString:
            return bindAs<NSString, VYVBindStringToSlot>(sqlite, statement, slot, type, value, outError);
        case VYVAttributeTypeDate:
            return bindAs<NSDate, VYVBindDateToSlot>(sqlite, statement, slot, type, value, outError);
        case VYVAttributeTypeData:
            return bindAs<NSData, VYVBindDataToSlot>(sqlite, statement, slot, type, value, outError);
        // A type without a binder, such as Int64 or Decimal, leaves the switch here: NSNull is
        // still bound as null, and another value gets the unsupported-type error.
        default: break;
        }
    }
    return bindOtherAttributeValue(sqlite, statement, slot, type, value, outError);
}

// Null means that the type has no column, as for Decimal; VYVAppendColumnDeclaration turns that
// into a schema error.
NSString* VYVSQLColumnType(int32_t type) {
    switch (type) {
    case VYVAttributeTypeInt16:
    case VYVAttributeTypeInt32:
    case VYVAttributeTypeInt64:
    case VYVAttributeTypeBoolean: return NS("integer");
    case VYVAttributeTypeFloat32:
    case VYVAttributeTypeFloat64: return NS("real");
    case VYVAttributeTypeString: return NS("text");
    // SQLite gives a column declared "timestamp" numeric affinity, so the seconds of a date stay a
    // number, in line with VYVAffinityOfAttributeType.
    case VYVAttributeTypeDate: return NS("timestamp");
    case VYVAttributeTypeData: return NS("blob");
    default: return nullptr;
    }
}

PredicateAffinity VYVAffinityOfAttributeType(int32_t type) {
    switch (type) {
    case VYVAttributeTypeInt16:
    case VYVAttributeTypeInt32:
    case VYVAttributeTypeInt64:
    case VYVAttributeTypeDecimal:
    case VYVAttributeTypeFloat32:
    case VYVAttributeTypeFloat64:
    case VYVAttributeTypeBoolean:
    // Dates count as numeric because they are bound as doubles.
    case VYVAttributeTypeDate: return PredicateAffinity::Numeric;
    case VYVAttributeTypeString: return PredicateAffinity::Text;
    case VYVAttributeTypeData: return PredicateAffinity::Blob;
    default: return PredicateAffinity::None;
    }
}

bool VYVAppendColumnDeclaration(NSMutableString* sql, VYVEntity* entity, NSString* columnName, int32_t type,
                                Ref<NSError>* outError) {
    // The type is looked up before anything is appended, so a failure leaves the SQL text as it
    // was.
    NSString* columnType = VYVSQLColumnType(type);
    if (!columnType) {
        VYVFillError(outError, VYVSchemaError, NS("Unable to create schema."),
                     NS("Attribute %@.%@ has type %d with unknown SQL column type."), entity->name(), columnName, type);
        return false;
    }
    // A string attribute "title" adds "title text". The name stands unquoted, so it has to be a
    // plain identifier such as VYVIsValidModelName accepts.
    sql->appendFormat(NS("%@ %@"), columnName, columnType);
    return true;
}

void VYVMakeSQLiteError(Ref<NSError>* outError, int resultCode, sqlite3* sqlite) {
    if (!outError)
        return;
    int code = resultCode;
    // SQLITE_ERROR says little, so a more telling code from the connection replaces it:
    // SQLITE_ERROR with the connection at SQLITE_BUSY is reported as busy. If the connection has
    // nothing better, the given code stays.
    if (code == SQLITE_ERROR && sqlite) {
        int connectionCode = sqlite3_errcode(sqlite);
        if (connectionCode != SQLITE_OK && connectionCode != SQLITE_ERROR)
            code = connectionCode;
    }
    const char* message = sqlite ? sqlite3_errmsg(sqlite) : nullptr;
    // SQLite owns the message and may overwrite it at its next call, so it is turned into a string
    // of our own at once.
    Ref<NSString> description = message ? NSString::stringWithUTF8String(message) : nullptr;
    Ref<NSMutableDictionary> userInfo = NSMutableDictionary::dictionary();
    userInfo->setObject_forKey(description ? description.get() : NS("Null message from SQLite"), NSLocalizedDescriptionKey);
    // The low byte is the primary result code, and extended codes add detail above it: 517,
    // SQLITE_BUSY_SNAPSHOT, is 2 * 256 + 5, and the mask leaves 5, SQLITE_BUSY. The error itself
    // keeps the full code.
    if ((code & 0xff) == SQLITE_BUSY)
        userInfo->setObject_forKey(NS("Another process kept the database busy for longer than this connection waits."),
                                   NSLocalizedFailureReasonErrorKey);
    // What the system said when a file could not be opened, written or read tells a full disk, a
    // permission or a read-only folder apart from a damaged file.
    switch (code & 0xff) {
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_READONLY:
        case SQLITE_PERM:
            // A system error of 0 means that the system reported nothing, and then no underlying
            // error is added.
            if (int systemError = sqlite ? sqlite3_system_errno(sqlite) : 0)
                userInfo->setObject_forKey(NSError::errorWithDomain_code_userInfo(NSPOSIXErrorDomain, systemError, nullptr),
                                           NSUnderlyingErrorKey);
            break;
        default:
            break;
    }
    *outError = NSError::errorWithDomain_code_userInfo(VYVSQLiteErrorDomain, code, userInfo);
}

std::string VYVSQLLogBytes(NSString* text) {
    // The loop edits a copy, so the caller's string keeps its unpaired surrogates.
    std::u16string units(text->characters());
    for (size_t i = 0; i < units.size(); ++i) {
        bool high = units[i] >= 0xD800 && units[i] <= 0xDBFF;
        bool low = units[i] >= 0xDC00 && units[i] <= 0xDFFF;
        // A proper pair such as D83D DE00 is stepped over as a whole, so its low half is not taken
        // for a lone one. D83D without a low half after it becomes "?".
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
            ++i;
        else if (high || low)
            units[i] = u'?';
    }
    // No unpaired surrogate is left by now, so each remaining unit has a UTF-8 form.
    return utf8FromUTF16(units);
}

void VYVWriteSQLLogText(NSString* text) {
    if (!text || text->length() == 0)
        return;
    std::string bytes = VYVSQLLogBytes(text);
    // The text goes out unbuffered in a single call. A short or failed write loses log text but
    // does not disturb the statement being logged.
    ssize_t ignored [[maybe_unused]] = write(STDERR_FILENO, bytes.data(), bytes.size());
}
