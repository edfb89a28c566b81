// Independent readers of what the database writes: the sqlite3 tool for the schema, Python's
// plistlib (over Python's own SQLite module) for the metadata values.
#include <gtest/gtest.h>

#include "foundation/TestSupport/PythonOracle.h"
#include "object-database/TestSupport/SQLiteTool.h"
#include "object-database/TestSupport/VYVTestDatabase.h"
#include "platform/Foundation/Foundation.h"

using namespace vorn_test;

// The file is closed before the tool opens it, so everything compared here was read back from disk
// and owes nothing to the connection's own state.
TEST(VYVDatabase_Integration, TheSQLiteToolShowsTheSchema) {
    TemporaryFolder folder;
    Ref<VYVModel> model = fixtureModel();
    auto database = make<VYVDatabase>(model);
    ASSERT_TRUE(database->connectToURL_error(folder.url("cache.db"), nullptr));
    ASSERT_TRUE(database->disconnect(nullptr));
    std::string path = folder.path("cache.db");

    // The text is compared whole, so the order of creation counts too: the metadata table, the
    // entity tables, then one index for each foreign key column. After the primary key the columns
    // run alphabetically. A to-many relationship has no column of its own: Context has the
    // relationship tasks, but its table holds only the key and the name.
    EXPECT_EQ(sqliteTool(path, ".schema"),
              "CREATE TABLE VYVMetadata (key VARCHAR NOT NULL PRIMARY KEY, value BLOB NOT NULL);\n"
              "CREATE TABLE Folder (persistentIdentifier text NOT NULL PRIMARY KEY, name text, parent text, "
              "rank integer NOT NULL);\n"
              "CREATE TABLE Task (persistentIdentifier text NOT NULL PRIMARY KEY, added timestamp NOT NULL, "
              "context text, estimate real, flagged integer NOT NULL, folder text, name text, note blob, parent text, "
              "rank integer NOT NULL);\n"
              "CREATE TABLE Context (persistentIdentifier text NOT NULL PRIMARY KEY, name text NOT NULL);\n"
              "CREATE INDEX Folder_parent on Folder (parent);\n"
              "CREATE INDEX Task_parent on Task (parent);\n"
              "CREATE INDEX Task_folder on Task (folder);\n"
              "CREATE INDEX Task_context on Task (context);\n");
    // cid|name|type|notnull|default|pk
    EXPECT_EQ(sqliteTool(path, "PRAGMA table_info(Task)"),
              "0|persistentIdentifier|TEXT|1||1\n1|added|timestamp|1||0\n2|context|TEXT|0||0\n3|estimate|REAL|0||0\n"
              "4|flagged|INTEGER|1||0\n5|folder|TEXT|0||0\n6|name|TEXT|0||0\n7|note|BLOB|0||0\n8|parent|TEXT|0||0\n"
              "9|rank|INTEGER|1||0\n");
    // With value NOT NULL, a removed key cannot be kept as a row with a null value; its row has to
    // be deleted.
    EXPECT_EQ(sqliteTool(path, "PRAGMA table_info(VYVMetadata)"), "0|key|VARCHAR|1||1\n1|value|BLOB|1||0\n");
    // SQLite also makes an index of its own for each text primary key and lists it with a null
    // sql; the last condition keeps those out.
    EXPECT_EQ(sqliteTool(path, "select name from sqlite_master where type = \"index\" and sql is not null order by name"),
              "Folder_parent\nTask_context\nTask_folder\nTask_parent\n");
    // 0 is SQLite's mode without automatic vacuuming: pages freed by deletes stay in the file for
    // reuse until a VACUUM runs.
    EXPECT_EQ(sqliteTool(path, "PRAGMA auto_vacuum"), "0\n");
}

TEST(VYVDatabase_Integration, PlistlibReadsOurMetadataAndWeReadItsOwn) {
    TemporaryFolder folder;
    Ref<VYVModel> model = fixtureModel();
    auto database = make<VYVDatabase>(model);
    ASSERT_TRUE(database->connectToURL_error(folder.url("cache.db"), nullptr));
    // The nested value mixes kinds that are easily confused: a boolean archived as a number would
    // come out of Python as 1 instead of True.
    database->setMetadata_forKey(NSDictionary::dictionaryWithPairs({{NS("version"), NSNumber::numberWithInt(3)},
                                                                    {NS("sync"), NSNumber::numberWithBool(true)},
                                                                    {NS("ids"), NSArray::arrayWithObjects({NS("a"), NS("\u00e9")})}}),
                                 NS("options"));
    // 86400 seconds after the reference date, 1 January 2001 UTC, is exactly one day later, the
    // datetime(2001, 1, 2, 0, 0) expected from Python.
    database->setMetadata_forKey(NSDate::dateWithTimeIntervalSinceReferenceDate(86400), NS("validated"));
    // The steps of a save, done by hand without an editing context. The && chain stops at the
    // first failure, so a failed write is never committed.
    ASSERT_TRUE(database->_beginTransaction(nullptr) && database->_writeMetadataChanges(nullptr) &&
                database->_commitTransaction(nullptr));
    database->_committedPendingMetadataChanges();
    ASSERT_TRUE(database->disconnect(nullptr));

    // Python reads every row as a binary property list, then adds rows of its own.
    const char* script = R"PY(
import plistlib, sqlite3, sys, datetime
path = sys.stdin.readline().strip()
db = sqlite3.connect(path)
for key, value in db.execute('select key, value from VYVMetadata order by key'):
    assert value.startswith(b'bplist00'), key
    print(key, repr(plistlib.loads(value)))
rows = [('fromPython', {'n': -7, 'flag': False, 'real': 0.5, 'text': 'Cr\u00e8me', 'bytes': b'\x00\x01'}),
        ('big', 2**40), ('when', datetime.datetime(2001, 1, 2))]
for key, value in rows:
    db.execute('insert into VYVMetadata values (?, ?)', (key, plistlib.dumps(value, fmt=plistlib.FMT_BINARY)))
db.commit()
)PY";
    // Starts as a failure, so a run that never reports its exit status cannot pass for a success.
    int status = -1;
    std::vector<std::string> lines = runPython(script, {folder.path("cache.db")}, &status);
    EXPECT_EQ(status, 0);
    // The script sorts by key, which puts options before validated. Inside the dictionary plistlib
    // keeps the order found in the file, so version, sync and ids must also have been written in
    // that order.
    EXPECT_EQ(lines, (std::vector<std::string>{"options {'version': 3, 'sync': True, 'ids': ['a', '\u00e9']}",
                                               "validated datetime.datetime(2001, 1, 2, 0, 0)"}));

    // Metadata is loaded while connecting, so the rows Python added become visible only through a
    // new connection.
    ASSERT_TRUE(database->connectToURL_error(folder.url("cache.db"), nullptr));
    auto* fromPython = cast<NSDictionary>(database->metadataForKey(NS("fromPython")));
    ASSERT_TRUE(fromPython);
    uint8_t bytes[] = {0, 1};
    EXPECT_TRUE(fromPython->isEqual(NSDictionary::dictionaryWithPairs({{NS("n"), NSNumber::numberWithInt(-7)},
                                                                       {NS("flag"), NSNumber::numberWithBool(false)},
                                                                       {NS("real"), NSNumber::numberWithDouble(0.5)},
                                                                       {NS("text"), NS("Cr\u00e8me")},
                                                                       {NS("bytes"), NSData::dataWithBytes_length(bytes, 2)}})));
    // Asks for the kind of number itself, so a 0 that merely compares equal to false would not
    // pass.
    EXPECT_TRUE(cast<NSNumber>(fromPython->objectForKey(NS("flag")))->isBoolean());
    // 2 to the power of 40 is 1099511627776, too large for 32 bits, so this fails if the reader
    // narrows integers.
    EXPECT_TRUE(database->metadataForKey(NS("big"))->isEqual(NSNumber::numberWithLongLong(1LL << 40)));
    EXPECT_TRUE(database->metadataForKey(NS("when"))->isEqual(NSDate::dateWithTimeIntervalSinceReferenceDate(86400)));
}
