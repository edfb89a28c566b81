/*
 * Takes a database connection through its life: creating, refusing and reopening files, keeping
 * metadata pending until a save, running plain and bound statements, counting rows and reusing a
 * cached query. Each test starts with an unconnected database and a temporary folder, and connects
 * before it needs SQLite. Metadata is saved by hand in a fixed order: begin, write, commit, then
 * the update of the state in memory. Lookups of metadata answer from memory, so tests that must
 * know what reached the file reconnect or read the table with SQL.
 */
#include "object-database/VYVDatabase.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "object-database/TestSupport/VYVTestDatabase.h"
#include "object-database/VYVEntity+SQL.h"
#include "object-database/VYVErrors.h"
#include "object-database/VYVObject.h"
#include "object-database/VYVPredicateBuilding.h"
#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/NSNotificationCenter.h"

using namespace vorn_test;

namespace {

// GoogleTest builds a new instance for each test, so no connection, pending change or cached
// statement carries over to the next one.
class VYVDatabaseTest : public ::testing::Test {
protected:
    // Must stay above the database, whose initializer uses it: members are built in the order of
    // their declaration.
    Ref<VYVModel> model = fixtureModel();
    Ref<VYVDatabase> database = make<VYVDatabase>(model);
    TemporaryFolder folder;

    // Uses the same file name each time, so a second call after a disconnect opens the existing
    // file. A failed assertion leaves only this function, not the test that called it. The error
    // is read only on failure, when it has been set.
    void connect() {
        Ref<NSError> error;
        ASSERT_TRUE(database->connectToURL_error(folder.url("cache.db"), &error)) << error->description()->UTF8String();
    }

    // Writes the pending metadata in a transaction of its own, as a save does.
    bool saveMetadata(Ref<NSError>* error = nullptr) {
        // The rollback ends a transaction that a failed write left open, so that a later save can
        // begin its own. It gets no error slot, which keeps the first failure's error for the
        // caller.
        if (!database->_beginTransaction(error) || !database->_writeMetadataChanges(error)) {
            database->_rollbackTransaction(nullptr);
            return false;
        }
        if (!database->_commitTransaction(error))
            return false;
        // Has to wait for the commit: from here on the committed dictionary shows the changes,
        // which would be untrue if the file had not taken them.
        database->_committedPendingMetadataChanges();
        database->didSave();
        return true;
    }

    // Replaces the metadata in memory with what the file holds, which tells a saved value from one
    // that was only remembered.
    void reconnect() {
        ASSERT_TRUE(database->disconnect(nullptr));
        connect();
    }
};

}  // namespace

TEST_F(VYVDatabaseTest, ConnectsCreatesAndReconnects) {
    int notices = 0;
    auto observer = make<NSObject>();
    // Filtering on this database keeps notices from other connections out of the count.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        observer, [&](NSNotification*) { ++notices; }, VYVDatabaseConnectedURLChanged, database);

    connect();
    EXPECT_TRUE(database->isFreshlyCreated());
    EXPECT_EQ(textColumn(database, NS("select name from sqlite_master where type = 'table' order by name")),
              (std::vector<std::string>{"Context", "Folder", "Task", "VYVMetadata"}));

    Ref<NSError> error;
    // A second connect is refused while the first is open. The checks below show that the refusal
    // leaves the open connection alone and creates no file.
    EXPECT_FALSE(database->connectToURL_error(folder.url("other.db"), &error));
    EXPECT_EQ(error->code(), VYVConnectionError);
    EXPECT_TRUE(error->localizedFailureReason()->hasPrefix(NS("Cannot connect to 'file://")));
    EXPECT_TRUE(database->connectedURL()->isEqual(folder.url("cache.db")));
    EXPECT_NE(access(folder.path("other.db").c_str(), F_OK), 0);

    // Nothing is pending, yet this counts as a save and ends the freshly created state.
    ASSERT_TRUE(saveMetadata());
    EXPECT_FALSE(database->isFreshlyCreated());
    reconnect();
    EXPECT_FALSE(database->isFreshlyCreated());
    ASSERT_TRUE(database->disconnect(nullptr));
    EXPECT_EQ(database->connectedURL(), nullptr);

    error = nullptr;
    EXPECT_FALSE(database->disconnect(&error));
    EXPECT_EQ(error->code(), VYVNotConnectedError);
    EXPECT_TRUE(error->localizedFailureReason()->isEqualToString(NS("Attempted to disconnect while not connected.")));
    // Four changes: the first connect, the disconnect and connect inside reconnect, and the last
    // disconnect. The refused connect and the refused disconnect post nothing.
    EXPECT_EQ(notices, 4);
    // The block holds a reference to the local counter, so it must be unregistered before this
    // function returns.
    NSNotificationCenter::defaultCenter()->removeObserver(observer);
}

TEST_F(VYVDatabaseTest, ANewFileWhoseSchemaFailsIsDeletedAgain) {
    // A decimal attribute has no SQL column type, so creating the schema fails after the file has
    // already been opened.
    Ref<VYVModel> decimalModel = buildModel(
        {{{{"name", "E"}, {"class", "VYVObject"}}, {primaryKey(), {{"name", "amount"}, {"type", "decimal"}}}, {}}});
    auto failing = make<VYVDatabase>(decimalModel);
    Ref<NSError> error;
    EXPECT_FALSE(failing->connectToURL_error(folder.url("bad.db"), &error));
    EXPECT_EQ(error->code(), VYVSchemaError);
    EXPECT_TRUE(error->localizedFailureReason()->isEqualToString(NS("Attribute E.amount has type 4 with unknown SQL column type.")));
    EXPECT_EQ(failing->connectedURL(), nullptr);
    // The file must be gone as well: a later connect would find it, take it for an existing
    // database and try to load metadata instead of creating the schema.
    EXPECT_NE(access(folder.path("bad.db").c_str(), F_OK), 0);

    // The same decimal attribute is accepted once it is transient, because a transient attribute
    // gets no column and needs no SQL type.
    Ref<VYVModel> transientModel = buildModel(
        {{{{"name", "E"}, {"class", "VYVObject"}}, {primaryKey(), {{"name", "amount"}, {"type", "decimal"}, {"transient", "true"}}}, {}}});
    EXPECT_TRUE(make<VYVDatabase>(transientModel)->connectToURL_error(folder.url("good.db"), nullptr));
}

TEST_F(VYVDatabaseTest, OpeningAnUnwritablePlaceFails) {
    Ref<NSError> error;
    // SQLite creates a missing file but not a missing folder, so the open itself fails.
    EXPECT_FALSE(database->connectToURL_error(folder.url("missing-folder/cache.db"), &error));
    EXPECT_EQ(error->code(), VYVConnectionError);
    EXPECT_TRUE(error->localizedDescription()->isEqualToString(NS("Unable to open database.")));
    // The outer error belongs to the object database; SQLite's own code is kept beneath it as the
    // underlying error.
    auto* sqliteError = cast<NSError>(error->userInfo()->objectForKey(NSUnderlyingErrorKey));
    ASSERT_TRUE(sqliteError);
    EXPECT_TRUE(sqliteError->domain()->isEqualToString(VYVSQLiteErrorDomain));
    EXPECT_EQ(sqliteError->code(), SQLITE_CANTOPEN);
}

TEST_F(VYVDatabaseTest, MetadataIsPendingUntilSavedAndRemovalsAreSavedToo) {
    connect();
    auto value = NSDictionary::dictionaryWithPairs({{NS("count"), NSNumber::numberWithInt(3)}, {NS("when"), NSDate::dateWithTimeIntervalSinceReferenceDate(10)}});
    database->setMetadata_forKey(value, NS("options"));
    database->setMetadata_forKey(NS("v1"), NS("validator"));
    EXPECT_TRUE(database->metadataForKey(NS("options"))->isEqual(value));
    // Lookups already answer with the pending values, while the committed dictionary stays empty
    // until the save.
    EXPECT_EQ(database->committedMetadata()->count(), 0u);
    ASSERT_TRUE(saveMetadata());
    reconnect();
    EXPECT_TRUE(database->metadataForKey(NS("options"))->isEqual(value));
    EXPECT_TRUE(database->committedMetadata()->objectForKey(NS("validator"))->isEqual(NS("v1")));

    // Nothing is recorded for an equal value or for removing what is not there.
    database->setMetadata_forKey(NSString::stringWithUTF8String("v1"), NS("validator"));
    database->setMetadata_forKey(nullptr, NS("absent"));
    database->_discardPendingMetadataChanges();
    // The pending v2 hides the saved v1 only until it is discarded; then v1 shows again without a
    // read of the file.
    database->setMetadata_forKey(NS("v2"), NS("validator"));
    EXPECT_TRUE(database->metadataForKey(NS("validator"))->isEqual(NS("v2")));
    database->_discardPendingMetadataChanges();
    EXPECT_TRUE(database->metadataForKey(NS("validator"))->isEqual(NS("v1")));

    database->setMetadata_forKey(nullptr, NS("validator"));
    // A pending removal has to answer null itself. Treated as having no pending entry, the key
    // would fall through to the saved v1.
    EXPECT_EQ(database->metadataForKey(NS("validator")), nullptr);
    ASSERT_TRUE(saveMetadata());
    EXPECT_EQ(database->committedMetadata()->objectForKey(NS("validator")), nullptr);
    // Connecting again shows that the row was deleted from the file and not just dropped from
    // memory.
    reconnect();
    EXPECT_EQ(database->metadataForKey(NS("validator")), nullptr);
    EXPECT_TRUE(database->metadataForKey(NS("options"))->isEqual(value));
}

TEST_F(VYVDatabaseTest, DeletingCommittedMetadataLeavesTheLoadedValue) {
    connect();
    database->setMetadata_forKey(NS("trusted"), NS("validator"));
    ASSERT_TRUE(saveMetadata());
    // The quotes are part of the key, so it matches no row and the call succeeds without deleting
    // anything. Pasted into the SQL text, this key would make the condition true for every row.
    ASSERT_TRUE(database->deleteCommittedMetadataForKey_error(NS("validator' OR '1'='1"), nullptr));
    EXPECT_EQ(textColumn(database, NS("select key from VYVMetadata")), (std::vector<std::string>{"validator"}));
    ASSERT_TRUE(database->deleteCommittedMetadataForKey_error(NS("validator"), nullptr));
    EXPECT_EQ(textColumn(database, NS("select key from VYVMetadata")), (std::vector<std::string>{}));
    // The row is gone, but the dictionary loaded earlier still answers with the old value until
    // the next connect.
    EXPECT_TRUE(database->metadataForKey(NS("validator"))->isEqual(NS("trusted")));
    reconnect();
    EXPECT_EQ(database->metadataForKey(NS("validator")), nullptr);
}

TEST_F(VYVDatabaseTest, UnreadableMetadataRowsAreSkippedAndUnwritableValuesRefused) {
    connect();
    // Stores plain text where a binary property list belongs, going around the metadata calls,
    // which would have archived it.
    ASSERT_TRUE(database->executeSQLWithoutResults_bindings_error(
        NS("INSERT INTO VYVMetadata VALUES (?, ?)"),
        NSArray::arrayWithObjects({NS("broken"), NS("not a property list")}), nullptr));
    // A readable row next to the broken one shows that skipping one does not stop the others from
    // loading.
    database->setMetadata_forKey(NS("fine"), NS("good"));
    ASSERT_TRUE(saveMetadata());

    ::testing::internal::CaptureStderr();
    reconnect();
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Unable to archive plist for metadata key 'broken'"), std::string::npos) << log;
    EXPECT_EQ(database->metadataForKey(NS("broken")), nullptr);
    EXPECT_TRUE(database->metadataForKey(NS("good"))->isEqual(NS("fine")));

    // Setting the value succeeds, although a plain object has no property list form; the refusal
    // comes only when the save tries to archive it.
    database->setMetadata_forKey(make<NSObject>(), NS("object"));
    Ref<NSError> error;
    EXPECT_FALSE(saveMetadata(&error));
    EXPECT_EQ(error->code(), VYVMetadataError);
    EXPECT_TRUE(error->localizedFailureReason()->hasPrefix(NS("Failed to convert '<NSObject: ")));
    database->_discardPendingMetadataChanges();
}

TEST_F(VYVDatabaseTest, ARolledBackTransactionLeavesNothing) {
    connect();
    database->setMetadata_forKey(NS("x"), NS("k"));
    ASSERT_TRUE(database->_beginTransaction(nullptr));
    ASSERT_TRUE(database->_writeMetadataChanges(nullptr));
    ASSERT_TRUE(database->_rollbackTransaction(nullptr));
    // Read through the same connection, which would still see the row if the transaction were
    // open.
    EXPECT_EQ(textColumn(database, NS("select count(*) from VYVMetadata")), (std::vector<std::string>{"0"}));
    // The cached begin statement is reused for the next transaction.
    EXPECT_TRUE(saveMetadata());
    // No value was set again after the rollback, so the one row shows that the pending change
    // survived it and went out with this save.
    EXPECT_EQ(textColumn(database, NS("select count(*) from VYVMetadata")), (std::vector<std::string>{"1"}));
}

TEST_F(VYVDatabaseTest, SubstringFunctionsFollowThePredicateRule) {
    connect();
    struct Case {
        const char* function;
        // Text and pattern are complete SQL literals with their own quotes, which lets a case pass
        // a bare NULL. The letter e after an accented one is written \x65, because a plain e would
        // be read as another digit of the hex escape.
        const char* text;
        // An empty pattern starts 'Buy milk' with options 0 and 3, but does not start 'Crème' with
        // options 3.
        const char* pattern;
        // As the cases show, 0 ignores the case of ASCII letters only: 'milk' is found in 'BUY
        // MILK', but 'CRÈME' not in 'Crème'. 1 also matches 'É' with 'é', 2 matches 'Creme' with
        // 'Crème', and 3 does both.
        int options;
        // A NULL argument gives 0 and not NULL, so a NOT around the call is true.
        const char* expected;
    } cases[] = {
        {"VYVContains", "'BUY MILK'", "'milk'", 0, "1"},
        {"VYVContains", "'Buy milk'", "'bread'", 0, "0"},
        {"VYVStartsWith", "'Buy milk'", "'bUY'", 0, "1"},
        {"VYVStartsWith", "'Buy milk'", "'milk'", 0, "0"},
        {"VYVStartsWith", "'Buy milk'", "''", 0, "1"},
        {"VYVStartsWith", "'Buy milk'", "''", 3, "1"},
        {"VYVStartsWith", "'Cr\xC3\xA8me'", "''", 3, "0"},
        {"VYVContains", "'Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65'", "'CREME'", 3, "1"},
        {"VYVContains", "'Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65'", "'creme'", 1, "0"},
        {"VYVContains", "'Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65'", "'Creme'", 2, "1"},
        {"VYVContains", "'Cr\xC3\xA8me'", "'CR\xC3\x88ME'", 0, "0"},
        {"VYVContains", "'Cr\xC3\xA8me'", "'cr\xC3\xA8'", 0, "1"},
        {"VYVStartsWith", "'\xC3\x89t\xC3\xA9'", "'\xC3\xA9'", 1, "1"},
        {"VYVContains", "NULL", "'a'", 0, "0"},
        {"VYVContains", "'a'", "NULL", 3, "0"},
    };
    for (const Case& c : cases) {
        // The functions exist only on connections that registered them, so they are called through
        // this database.
        auto sql = NSString::stringWithFormat(NS("SELECT %s(%s, %s, %d)"), c.function, c.text, c.pattern, c.options);
        EXPECT_EQ(textColumn(database, sql), (std::vector<std::string>{c.expected})) << sql->UTF8String();
    }
}

TEST_F(VYVDatabaseTest, CountsSavedRowsAndGeneratesKeys) {
    connect();
    for (const char* sql : {"INSERT INTO Context VALUES ('a', 'Home')", "INSERT INTO Context VALUES ('b', 'Work')",
                            "INSERT INTO Context VALUES ('c', 'Home')"})
        ASSERT_TRUE(database->executeSQLWithoutResults_error(NSString::stringWithUTF8String(sql), nullptr));
    VYVEntity* context = model->entityNamed(NS("Context"));
    uint64_t count = 0;
    // Without a predicate all three rows count; the one on Home below leaves a and c.
    ASSERT_TRUE(database->fetchCommittedRowCount_fromEntity_matchingPredicate_error(&count, context, nullptr, nullptr));
    EXPECT_EQ(count, 3u);
    ASSERT_TRUE(database->fetchCommittedRowCount_fromEntity_matchingPredicate_error(
        &count, context, VYVKeyPathEqualToValue(NS("name"), NS("Home")), nullptr));
    EXPECT_EQ(count, 2u);
    Ref<NSError> error;
    // A column name cannot be bound to a slot as a value can, so a key path that names no
    // attribute must end in a statement error.
    EXPECT_FALSE(database->fetchCommittedRowCount_fromEntity_matchingPredicate_error(
        &count, context, VYVKeyPathEqualToValue(NS("name; DROP TABLE Context"), NS("Home")), &error));
    EXPECT_EQ(error->code(), VYVStatementError);

    Ref<NSString> key = database->_generatePrimaryKeyForEntity(context);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->length(), 11u);
    // No row was saved between the two calls, so the keys differ without help from the table.
    EXPECT_FALSE(key->isEqual(database->_generatePrimaryKeyForEntity(context)));
}

TEST_F(VYVDatabaseTest, BoundValuesStayValues) {
    connect();
    NSString* hostile = NS("x'); DROP TABLE Context; --");
    ASSERT_TRUE(database->executeSQLWithoutResults_bindings_error(NS("INSERT INTO Context VALUES (?, ?)"),
                                                                  NSArray::arrayWithObjects({NS("k"), hostile}), nullptr));
    EXPECT_EQ(textColumn(database, NS("select name from Context")), (std::vector<std::string>{hostile->UTF8String()}));
    Ref<NSError> error;
    // A plain object cannot be bound. The statement must fail before it runs, which the unchanged
    // count of 1 confirms.
    EXPECT_FALSE(database->executeSQLWithoutResults_bindings_error(
        NS("INSERT INTO Context VALUES (?, ?)"), NSArray::arrayWithObjects({NS("k2"), make<NSObject>()}), &error));
    EXPECT_EQ(error->code(), VYVStatementError);
    EXPECT_EQ(textColumn(database, NS("select count(*) from Context")), (std::vector<std::string>{"1"}));
}

TEST_F(VYVDatabaseTest, TheToManyQueryIsCachedUnderItsRelationship) {
    connect();
    ASSERT_TRUE(database->executeSQLWithoutResults_error(NS("INSERT INTO Context VALUES ('home', 'Home')"), nullptr));
    for (const char* key : {"t1", "t2"}) {
        // Names the NOT NULL columns and the foreign key; the columns left out stay null.
        ASSERT_TRUE(database->executeSQLWithoutResults_bindings_error(
            NS("INSERT INTO Task (persistentIdentifier, added, flagged, rank, context) VALUES (?, 0, 0, 0, 'home')"),
            NSArray::arrayWithObject(NSString::stringWithUTF8String(key)), nullptr));
    }
    auto* tasks = static_cast<VYVRelationship*>(model->entityNamed(NS("Context"))->propertyNamed(NS("tasks")));
    Ref<VYVSQLStatement> statement = database->_queryForDestinationPrimaryKeysByDestinationForeignKeyStatement_error(tasks, nullptr);
    ASSERT_TRUE(statement);
    // The lookup runs over the inverse: a context's row does not list its tasks, so they are found
    // by the context column in Task.
    EXPECT_TRUE(statement->sql()->isEqualToString(NS("SELECT persistentIdentifier FROM Task WHERE context = ?")));
    // The same object comes back, so callers share its bindings and its position and must finish
    // with it before it is used again.
    EXPECT_EQ(database->_queryForDestinationPrimaryKeysByDestinationForeignKeyStatement_error(tasks, nullptr), statement);
    // Slots count from 1, while the result columns read below count from 0.
    ASSERT_TRUE(VYVBindStringToSlot(database->_sqlite(), statement, 1, NS("home"), nullptr));
    std::vector<std::string> keys;
    // The lambda captures nothing and reaches the vector through the context pointer. The text is
    // copied at once, since SQLite's pointer does not outlive the next step.
    auto readRow = [](sqlite3*, VYVSQLStatement* row, void* context, Ref<NSError>*) {
        static_cast<std::vector<std::string>*>(context)->push_back(
            reinterpret_cast<const char*>(sqlite3_column_text(row->_statement(), 0)));
        return true;
    };
    ASSERT_TRUE(VYVStepStatement(database->_sqlite(), statement, readRow, &keys, nullptr));
    // The query has no ORDER BY, so the order of its rows is not fixed.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"t1", "t2"}));
}
