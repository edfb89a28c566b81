/*
 * Checks prepared statements and the binders and column readers around them against real SQLite
 * files in a temporary folder. Rows are written through the entity's insert, update and delete
 * functions, then read back by type through a row function that gathers them in a context struct.
 * Other tests bind to small queries without a table, whose result shows exactly what SQLite
 * received. Failures are checked at both levels: the layer's own code and reason, and SQLite's
 * error underneath.
 */
#include "object-database/VYVSQLStatement.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "object-database/TestSupport/VYVTestDatabase.h"
#include "object-database/VYVEntity+SQL.h"
#include "object-database/VYVErrors.h"
#include "object-database/VYVObject.h"
#include "object-database/VYVSQL.h"
#include "platform/Foundation/Foundation.h"

using namespace vorn_test;

namespace {

// Gives each test a newly connected database over the fixture model. The helpers build objects,
// insert them and read stored rows back without going through an editing context.
class VYVSQLStatementTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can take the connection
    // for granted.
    void SetUp() override { ASSERT_TRUE(database->connectToURL_error(folder.url("cache.db"), nullptr)); }

    // Makes an object that is not a fault and belongs to no editing context, then sets the given
    // values as primitives. Properties that are not listed stay unset and are stored as NULL.
    Ref<VYVObject> object(NSString* entityName, NSString* key, std::initializer_list<std::pair<NSString*, id>> values) {
        VYVEntity* entity = model->entityNamed(entityName);
        Ref<VYVObject> made = make<VYVObject>()->initWithEditingContext_objectID_isFault(nullptr, make<VYVObjectID>(entity, key), false);
        for (const auto& [name, value] : values)
            made->setPrimitiveValue_forProperty(value, entity->propertyNamed(name));
        return made;
    }

    bool insert(VYVObject* made, Ref<NSError>* error = nullptr) {
        return _writeInsert_database_object_error(made->entity(), database->_sqlite(), database, made, error);
    }

    // The stored row of the key, column by column, read back by type.
    std::vector<id> storedRow(VYVEntity* entity, NSString* key) {
        // The query's only parameter is the primary key, bound to slot 1. A key without a row
        // leaves the result empty, which is how the tests recognize a deleted row.
        Ref<VYVSQLStatement> statement = _queryByPrimaryKeyStatement_database(entity, nullptr, database);
        EXPECT_TRUE(VYVBindStringToSlot(database->_sqlite(), statement, 1, key, nullptr));
        // The row function is a plain function pointer, so the lambda can capture nothing; the
        // entity and the gathered values reach it through the opaque context pointer.
        struct Context {
            VYVEntity* entity;
            std::vector<id> values;
        } context{entity, {}};
        auto readRow = [](sqlite3* sqlite, VYVSQLStatement* row, void* opaque, Ref<NSError>* outError) {
            auto* rowContext = static_cast<Context*>(opaque);
            NSArray* columns = rowContext->entity->_schemaProperties();
            for (NSUInteger i = 0; i < columns->count(); ++i) {
                // Result columns follow the order of the schema properties, so the index serves
                // for both. A property that is not an attribute is read as text: a relationship's
                // column holds the key of the object it points to.
                auto* attribute = cast<VYVAttribute>(columns->objectAtIndex(i));
                id value;
                if (!VYVColumnValueOfType(sqlite, row, static_cast<int>(i), &value,
                                          attribute ? attribute->type() : VYVAttributeTypeString, outError))
                    return false;
                rowContext->values.push_back(value);
            }
            return true;
        };
        EXPECT_TRUE(VYVStepStatement(database->_sqlite(), statement, readRow, &context, nullptr));
        return context.values;
    }

    // The model has to be declared before the database, whose initializer takes it: members are
    // initialized in order of declaration.
    Ref<VYVModel> model = fixtureModel();
    Ref<VYVDatabase> database = make<VYVDatabase>(model);
    TemporaryFolder folder;
};

// Gives a readable text for a missing error, so that a failed expectation prints it instead of
// dereferencing null.
std::string reasonOf(NSError* error) { return error ? error->localizedFailureReason()->UTF8String() : "no error"; }

}  // namespace

// Follows one row through insert, update and delete, with a second row that must come through
// untouched.
TEST_F(VYVSQLStatementTest, WritesRowsByPositionAndReadsEveryTypeBack) {
    VYVEntity* task = model->entityNamed(NS("Task"));
    uint8_t bytes[] = {1, 2, 3};
    Ref<VYVObject> parent = object(NS("Task"), NS("parentKey"), {{NS("added"), NSDate::dateWithTimeIntervalSinceReferenceDate(0)},
                                                                 {NS("flagged"), NSNumber::numberWithBool(false)},
                                                                 {NS("rank"), NSNumber::numberWithInt(0)}});
    // The name mixes a two-byte UTF-8 character with one outside the basic plane, which takes a
    // surrogate pair in UTF-16 and four bytes in UTF-8. The parent is given as an object but the
    // context as a bare key; both must come back as key text.
    Ref<VYVObject> child = object(NS("Task"), NS("childKey"),
                                  {{NS("name"), NS("Cr\u00e8me \U0001F600")},
                                   {NS("added"), NSDate::dateWithTimeIntervalSinceReferenceDate(1234.5)},
                                   {NS("flagged"), NSNumber::numberWithBool(true)},
                                   {NS("estimate"), NSNumber::numberWithDouble(2.25)},
                                   {NS("note"), NSData::dataWithBytes_length(bytes, 3)},
                                   {NS("rank"), NSNumber::numberWithInt(-7)},
                                   {NS("parent"), parent},
                                   {NS("context"), NS("contextKey")}});
    Ref<NSError> error;
    ASSERT_TRUE(insert(parent, &error)) << reasonOf(error);
    ASSERT_TRUE(insert(child, &error)) << reasonOf(error);
    // The INSERT names no columns, so each value depends on its position alone: ten marks for the
    // ten columns listed below.
    EXPECT_TRUE(database->_cachedStatementForKey(task->_insertStatementKey())->sql()->isEqualToString(
        NS("INSERT INTO Task VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")));

    // persistentIdentifier, added, context, estimate, flagged, folder, name, note, parent, rank
    std::vector<id> row = storedRow(task, NS("childKey"));
    ASSERT_EQ(row.size(), 10u);
    EXPECT_TRUE(row[0]->isEqual(NS("childKey")));
    EXPECT_TRUE(row[1]->isEqual(NSDate::dateWithTimeIntervalSinceReferenceDate(1234.5)));
    EXPECT_TRUE(row[2]->isEqual(NS("contextKey")));
    EXPECT_TRUE(row[3]->isEqual(NSNumber::numberWithDouble(2.25)));
    // SQLite stores the flag as the integer 1; only the attribute type makes it a boolean number
    // again, hence the check of the number's kind as well as its value.
    EXPECT_TRUE(cast<NSNumber>(row[4])->isBoolean() && cast<NSNumber>(row[4])->boolValue());
    EXPECT_EQ(row[5].get(), nullptr);
    EXPECT_TRUE(row[6]->isEqual(NS("Cr\u00e8me \U0001F600")));
    EXPECT_TRUE(row[7]->isEqual(NSData::dataWithBytes_length(bytes, 3)));
    EXPECT_TRUE(row[8]->isEqual(NS("parentKey")));
    EXPECT_TRUE(row[9]->isEqual(NSNumber::numberWithInt(-7)));

    // Three kinds of change in one update: data that becomes empty, a relationship that is removed
    // and a text that is replaced.
    child->setPrimitiveValue_forProperty(NSData::data(), task->propertyNamed(NS("note")));
    child->setPrimitiveValue_forProperty(nullptr, task->propertyNamed(NS("parent")));
    child->setPrimitiveValue_forProperty(NS("renamed"), task->propertyNamed(NS("name")));
    ASSERT_TRUE(_writeUpdate_database_object_error(task, database->_sqlite(), database, child, &error)) << reasonOf(error);
    // In the UPDATE the key moves from first to last: nine columns take slots 1 to 9, and the key
    // in the WHERE clause takes slot 10.
    EXPECT_TRUE(database->_cachedStatementForKey(task->_updateStatementKey())->sql()->isEqualToString(
        NS("UPDATE Task SET added=?, context=?, estimate=?, flagged=?, folder=?, name=?, note=?, parent=?, rank=? "
           "WHERE persistentIdentifier = ?")));
    row = storedRow(task, NS("childKey"));
    EXPECT_EQ(row[7].get(), nullptr);  // an empty blob reads back as nothing
    EXPECT_EQ(row[8].get(), nullptr);
    EXPECT_TRUE(row[6]->isEqual(NS("renamed")));

    ASSERT_TRUE(_writeDelete_database_object_error(task, database->_sqlite(), database, child, &error)) << reasonOf(error);
    EXPECT_TRUE(storedRow(task, NS("childKey")).empty());
    // The parent's row must outlive the delete of its child, which shows that the delete is
    // limited to one key.
    EXPECT_EQ(storedRow(task, NS("parentKey")).size(), 10u);
}

// Uses 64-bit integers, type 3, which the attribute layer neither binds nor reads, although SQLite
// itself could hold them.
TEST_F(VYVSQLStatementTest, TypesWithoutStorageFailOnWriteAndRead) {
    Ref<VYVModel> wideModel = buildModel(
        {{{{"name", "Wide"}, {"class", "VYVObject"}}, {primaryKey(), {{"name", "count"}, {"type", "int64"}, {"optional", "true"}}}, {}}});
    auto wideDatabase = make<VYVDatabase>(wideModel);
    ASSERT_TRUE(wideDatabase->connectToURL_error(folder.url("wide.db"), nullptr));
    VYVEntity* wide = wideModel->entityNamed(NS("Wide"));
    Ref<VYVObject> row = make<VYVObject>()->initWithEditingContext_objectID_isFault(nullptr, make<VYVObjectID>(wide, NS("k")), false);
    // 1 << 40 is far beyond 32 bits, so storing it as a 32-bit integer would lose the value; the
    // insert has to fail instead.
    row->setPrimitiveValue_forProperty(NSNumber::numberWithLongLong(1LL << 40), wide->propertyNamed(NS("count")));
    Ref<NSError> error;
    EXPECT_FALSE(_writeInsert_database_object_error(wide, wideDatabase->_sqlite(), wideDatabase, row, &error));
    EXPECT_EQ(error->code(), VYVAttributeBindError);
    EXPECT_EQ(reasonOf(error), "Attribute has type unsupported type 3.");

    // Plain SQL gets round the refusing binder to put a value in the column, so that reading can
    // be tested. The same key 'k' is free because the failed insert stored no row.
    ASSERT_TRUE(wideDatabase->executeSQLWithoutResults_error(NS("INSERT INTO Wide VALUES ('k', 5)"), nullptr));
    Ref<VYVSQLStatement> select = make<VYVSQLStatement>()->initWithDatabase_sql_error(wideDatabase, NS("SELECT count FROM Wide"), nullptr);
    // Returns the reader's own answer, so its failure stops the run and its error reaches the
    // caller of VYVStepStatement.
    auto readInt64 = [](sqlite3* sqlite, VYVSQLStatement* statement, void*, Ref<NSError>* outError) {
        id value;
        return VYVColumnValueOfType(sqlite, statement, 0, &value, VYVAttributeTypeInt64, outError);
    };
    // Cleared so that the code and reason checked next can only come from this run and not from
    // the failed insert.
    error = nullptr;
    EXPECT_FALSE(VYVStepStatement(wideDatabase->_sqlite(), select, readInt64, nullptr, &error));
    EXPECT_EQ(error->code(), VYVExecutionError);
    EXPECT_EQ(reasonOf(error), "Unable get value of type 3 for result column 0 of 'SELECT count FROM Wide'.");
    // The failed run reset the statement: a plain run starts again from the first row.
    EXPECT_TRUE(VYVStepStatementDiscardingRows(wideDatabase->_sqlite(), select, nullptr));
    select->invalidate();
}

TEST_F(VYVSQLStatementTest, PreparesTheFirstStatementOnlyAndStepsRepeatably) {
    // Two inserts in one text: only the first is prepared and run, so the table ends up with the
    // row 'a' alone.
    ASSERT_TRUE(database->executeSQLWithoutResults_error(
        NS("INSERT INTO Context VALUES ('a', 'A'); INSERT INTO Context VALUES ('b', 'B')"), nullptr));
    EXPECT_EQ(textColumn(database, NS("select persistentIdentifier from Context")), (std::vector<std::string>{"a"}));

    Ref<VYVSQLStatement> statement =
        make<VYVSQLStatement>()->initWithDatabase_sql_error(database, NS("select name from Context"), nullptr);
    int rows = 0;
    auto countRow = [](sqlite3*, VYVSQLStatement*, void* context, Ref<NSError>*) {
        ++*static_cast<int*>(context);
        return true;
    };
    ASSERT_TRUE(VYVStepStatement(database->_sqlite(), statement, countRow, &rows, nullptr));
    // The same statement runs twice without being reset here, because VYVStepStatement resets it
    // at the end of each run.
    ASSERT_TRUE(VYVStepStatement(database->_sqlite(), statement, countRow, &rows, nullptr));
    // One row in each of two runs makes 2. Had the second insert run as well, the count would be
    // 4.
    EXPECT_EQ(rows, 2);
    statement->invalidate();
    // The first call left the handle null, so the second finds nothing to finalize.
    statement->invalidate();
}

// A slot keeps a null or an integer across rows without binding it again: each row must still
// see what was bound for it last, whatever kind the slot held before.
TEST_F(VYVSQLStatementTest, ARowSeesItsOwnBindingWhenTheSlotHeldTheSameOrAnotherKind) {
    // quote() answers with the value as an SQL literal, so the kind of the binding shows along
    // with its value: 1, 1.0, '1' and X'01' are all different.
    Ref<VYVSQLStatement> statement =
        make<VYVSQLStatement>()->initWithDatabase_sql_error(database, NS("select quote(?)"), nullptr);
    sqlite3* sqlite = database->_sqlite();
    using Bind = std::function<bool(VYVSQLStatement*)>;
    auto null = [&](VYVSQLStatement* s) { return VYVBindNullToSlot(sqlite, s, 1, nullptr); };
    // The value is captured by copy because the returned binder is called long after this lambda's
    // parameter has gone.
    auto int32 = [&](int32_t value) {
        return Bind([=](VYVSQLStatement* s) { return VYVBindInt32ToSlot(sqlite, s, 1, value, nullptr); });
    };
    Ref<NSData> byte = NSData::dataWithBytes_length("\x01", 1);
    // The order of the rows is the test. Equal neighbours cover a bind that may be skipped; the
    // integer 1 after text, a float or data covers one that may not. If binding the text '1' left
    // the slot marked as holding the integer 1, the next bind would be skipped and the row would
    // read '1' with quotes instead of 1.
    const std::pair<Bind, std::string> rows[] = {
        {null, "NULL"},
        {null, "NULL"},
        {int32(5), "5"},
        {int32(5), "5"},
        {[&](VYVSQLStatement* s) { return VYVBindInt64ToSlot(sqlite, s, 1, 5, nullptr); }, "5"},
        {[&](VYVSQLStatement* s) { return VYVBindBooleanToSlot(sqlite, s, 1, true, nullptr); }, "1"},
        {int32(1), "1"},
        {[&](VYVSQLStatement* s) { return VYVBindStringToSlot(sqlite, s, 1, NS("1"), nullptr); }, "'1'"},
        {int32(1), "1"},
        {[&](VYVSQLStatement* s) { return VYVBindFloat64ToSlot(sqlite, s, 1, 1.0, nullptr); }, "1.0"},
        {int32(1), "1"},
        {[&](VYVSQLStatement* s) { return VYVBindDataToSlot(sqlite, s, 1, byte, nullptr); }, "X'01'"},
        {int32(1), "1"},
        {null, "NULL"},
    };
    // One statement serves all the rows, since only a binding kept across resets can be mistaken
    // for the current one.
    for (const auto& [bind, expected] : rows) {
        ASSERT_TRUE(bind(statement));
        std::string quoted;
        // Copies the text into a string while the row is current; SQLite's pointer does not
        // outlast the reset that ends the run.
        auto readRow = [](sqlite3*, VYVSQLStatement* row, void* context, Ref<NSError>*) {
            *static_cast<std::string*>(context) = reinterpret_cast<const char*>(sqlite3_column_text(row->_statement(), 0));
            return true;
        };
        ASSERT_TRUE(VYVStepStatement(sqlite, statement, readRow, &quoted, nullptr));
        EXPECT_EQ(quoted, expected);
    }
}

TEST_F(VYVSQLStatementTest, FailuresCarrySQLitesErrorUnderneath) {
    Ref<NSError> error;
    // The table does not exist, so preparation fails and no statement is made. SQLite reports the
    // table and not the unknown column.
    EXPECT_FALSE(make<VYVSQLStatement>()->initWithDatabase_sql_error(database, NS("select missing from nowhere"), &error));
    EXPECT_EQ(error->code(), VYVStatementError);
    EXPECT_EQ(reasonOf(error), "Unable prepare statement for SQL 'select missing from nowhere'.");
    // The outer error tells which SQL failed; SQLite's own domain, code and message are found
    // under the underlying-error key.
    auto* sqliteError = cast<NSError>(error->userInfo()->objectForKey(NSUnderlyingErrorKey));
    ASSERT_TRUE(sqliteError);
    EXPECT_TRUE(sqliteError->domain()->isEqualToString(VYVSQLiteErrorDomain));
    EXPECT_EQ(sqliteError->code(), SQLITE_ERROR);
    EXPECT_EQ(sqliteError->localizedDescription()->UTF8String(), "no such table: nowhere");

    ASSERT_TRUE(database->executeSQLWithoutResults_error(NS("INSERT INTO Context VALUES ('a', 'A')"), nullptr));
    // This text prepares without trouble and fails only when stepped, on the duplicate key 'a'.
    // That makes it an execution error where the one before was a statement error.
    error = nullptr;
    EXPECT_FALSE(database->executeSQLWithoutResults_error(NS("INSERT INTO Context VALUES ('a', 'again')"), &error));
    EXPECT_EQ(error->code(), VYVExecutionError);
    EXPECT_EQ(reasonOf(error), "Unable run SQL for statement 'INSERT INTO Context VALUES ('a', 'again')'.");
    sqliteError = cast<NSError>(error->userInfo()->objectForKey(NSUnderlyingErrorKey));
    ASSERT_TRUE(sqliteError);
    EXPECT_EQ(sqliteError->code(), SQLITE_CONSTRAINT);

    // Without a connection there is nothing to prepare on, so even valid SQL ends in a statement
    // error.
    auto disconnected = make<VYVDatabase>(model);
    error = nullptr;
    EXPECT_FALSE(disconnected->executeSQLWithoutResults_error(NS("select 1"), &error));
    EXPECT_EQ(error->code(), VYVStatementError);
}

// Constants of predicates are bound by the class and kind of the object, as no attribute type is
// at hand to decide.
TEST_F(VYVSQLStatementTest, BindsConstantsByKind) {
    Ref<VYVSQLStatement> statement = make<VYVSQLStatement>()->initWithDatabase_sql_error(database, NS("select ?"), nullptr);
    sqlite3* sqlite = database->_sqlite();
    uint8_t byte = 1;
    // The numbers probe the limits of a signed 64-bit slot. 4000000000 is above the 32-bit maximum
    // of 2147483647 but still fits; 18446744073709551615 is 2^64 - 1 and does not. Fractions such
    // as 3.5 are refused too, while a date is accepted as its seconds.
    struct Case {
        id constant;
        std::string failure;
    } cases[] = {
        {NSNumber::numberWithInt(3), ""},
        {NSNumber::numberWithBool(true), ""},
        {NSNumber::numberWithLongLong(1LL << 40), ""},
        {NSNumber::numberWithUnsignedInt(4000000000u), ""},
        {NSString::stringWithUTF8String("text"), ""},
        {NSDate::dateWithTimeIntervalSinceReferenceDate(5), ""},
        {NSNull::null(), ""},
        {nullptr, ""},
        {NSNumber::numberWithDouble(3.5), "Unable bind number '3.5' of type 4 to slot 1 of statement with SQL 'select ?'."},
        {NSNumber::numberWithUnsignedLongLong(18446744073709551615ULL),
         "Unable bind number '18446744073709551615' of type 2 to slot 1 of statement with SQL 'select ?'."},
        {NSData::dataWithBytes_length(&byte, 1),
         "Unable bind constant '<01>' of unknown type to slot 1 of statement with SQL 'select ?'."},
    };
    // The statement is never stepped, so its slot can be bound again for each case without a reset
    // between them.
    for (const Case& c : cases) {
        Ref<NSError> error;
        bool bound = VYVBindConstantToSlot(statement, sqlite, c.constant, 1, &error);
        EXPECT_EQ(bound, c.failure.empty()) << c.failure;
        if (!bound) {
            EXPECT_EQ(error->code(), VYVStatementError);
            EXPECT_TRUE(error->localizedDescription()->isEqualToString(NS("Unable to bind constant to SQL statement.")));
            // The reason names the slot as SQLite counts it, from 1.
            EXPECT_EQ(reasonOf(error), c.failure);
        }
    }
    statement->invalidate();
}

TEST_F(VYVSQLStatementTest, BindsAttributeValuesByTypeAndRefusesOtherClasses) {
    // Both uses of ?1 read the same slot, so a single bind gives the storage class and the
    // literal, as in "real 2.5".
    Ref<VYVSQLStatement> statement =
        make<VYVSQLStatement>()->initWithDatabase_sql_error(database, NS("select typeof(?1), quote(?1)"), nullptr);
    sqlite3* sqlite = database->_sqlite();
    // A null comes before any look at the type: a decimal cannot be stored, yet a null decimal
    // binds as NULL, while the decimal 5 fails. Otherwise the value's class must suit the type, so
    // the text "7" is not converted to an integer. The date 5 seconds after the reference date is
    // stored as the real 5.0.
    struct Case {
        int32_t type;
        id value;
        std::string stored;  // typeof and quote of the bound value, or the failure's reason
    } cases[] = {
        {VYVAttributeTypeInt32, NSNumber::numberWithInt(-7), "integer -7"},
        {VYVAttributeTypeBoolean, NSNumber::numberWithBool(true), "integer 1"},
        {VYVAttributeTypeFloat64, NSNumber::numberWithDouble(2.5), "real 2.5"},
        {VYVAttributeTypeString, NSMutableString::stringWithString(NS("mutable")), "text 'mutable'"},
        {VYVAttributeTypeDate, NSDate::dateWithTimeIntervalSinceReferenceDate(5), "real 5.0"},
        {VYVAttributeTypeString, NSNull::null(), "null NULL"},
        {VYVAttributeTypeDecimal, nullptr, "null NULL"},
        {VYVAttributeTypeInt32, NS("7"), "Attribute value of class NSString cannot be bound as type 2."},
        {VYVAttributeTypeDate, NSNumber::numberWithInt(5), "Attribute value of class NSNumber cannot be bound as type 9."},
        {VYVAttributeTypeDecimal, NSNumber::numberWithInt(5), "Attribute has type unsupported type 4."},
    };
    for (const Case& c : cases) {
        Ref<NSError> error;
        std::string stored;
        // This binder takes a position from 0 and adds one, so position 0 fills ?1.
        if (VYVBindAttributeToSlot(sqlite, statement, 0, c.type, c.value, &error)) {
            sqlite3_stmt* handle = statement->_statement();
            EXPECT_EQ(sqlite3_step(handle), SQLITE_ROW);
            stored = std::string(reinterpret_cast<const char*>(sqlite3_column_text(handle, 0))) + " " +
                     reinterpret_cast<const char*>(sqlite3_column_text(handle, 1));
            // SQLite refuses to bind to a statement that has been stepped and not reset, so
            // without this the next case would fail.
            sqlite3_reset(handle);
        } else {
            EXPECT_EQ(error->code(), VYVAttributeBindError);
            stored = reasonOf(error);
        }
        EXPECT_EQ(stored, c.stored);
    }
    statement->invalidate();
}

TEST(VYVSQLLog, WritesTextWithUnconvertibleCharactersAsQuestionMarks) {
    // Six UTF-16 units: 'a', a high surrogate with no partner, 'b', the valid pair D83D DE00 and a
    // low surrogate with no partner. The pair is U+1F600 and becomes the four bytes F0 9F 98 80;
    // each lone surrogate becomes one question mark.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xD83D, 0xDE00, 0xDC00};
    EXPECT_EQ(VYVSQLLogBytes(NSString::stringWithCharacters_length(lone, 6)), "a?b\xF0\x9F\x98\x80?");
    ::testing::internal::CaptureStderr();
    // The line end is part of the format, because the log writes the text as it stands and adds
    // none.
    VYVWriteSQLLogLine(NS("%@;\n"), NS("select 1"));
    VYVWriteSQLLogLine(NS(""));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "select 1;\n");
}
