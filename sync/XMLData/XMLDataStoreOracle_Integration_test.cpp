// An outside oracle (Python's zipfile and ElementTree) writes document folders and says, from the
// file names and the "op" rules alone, which root, tails and rows a cache must hold; the cache is
// read back with SQLite after a rebuild, after a roll forward and after a rebuild from the log.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <sstream>

#include "model/TestSupport/TQMTestDataStore.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "sync/TestSupport/XMLTestDataStoreOwner.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLData/XMLTransactionGraph.h"

using namespace xml_test;
namespace fs = std::filesystem;

namespace {

// VORNIX_SOURCE_DIR must be a string literal set by the build. The command is run as text, with
// the document path appended unquoted by the test, so neither path may hold a space.
const std::string kStoreOracle = std::string("python3 ") + VORNIX_SOURCE_DIR + "/sync/TestSupport/store_oracle.py";

// One round writes a folder with the oracle, opens it with the store, then compares describe's
// text with the oracle's whole output. The text must therefore match it in wording, order and line
// breaks.
class XMLDataStoreOracle_Integration : public ::testing::Test {
protected:
    void SetUp() override {
        environment.set("VORNIX_HOME", folder.path("home").c_str());
        TQMUseSourceTreeResources();
    }

    std::string document() const { return folder.path("Document.vornix"); }

    // What the store holds, in the oracle's words: its root, its tails, then the cache's rows as
    // SQLite reads them.
    std::string describe(XMLDataStore* store) {
        // Closes the store it describes, so a caller must ask the store anything else, such as
        // recached(), beforehand.
        std::ostringstream text;
        text << "root " << store->rootTransactionIdentifier()->UTF8String() << "\ntails";
        Ref<NSArray> tails = XMLTransactionGraph::sortedIdentifiersForTransactions(store->lastWrittenTransactions());
        for (const id& tail : *tails)
            text << " " << tail->description()->UTF8String();
        text << "\n";
        // The cache path is asked for while the store is still open; the file is then read through
        // a separate read-only connection after the store has closed it.
        std::string cache = store->_absoluteCachePathForDocumentWithRootTransaction_error(
                                     store->rootTransactionIdentifier(), nullptr)
                                ->UTF8String();
        store->documentClosed();
        sqlite3* database = nullptr;
        EXPECT_EQ(sqlite3_open_v2(cache.c_str(), &database, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* rows = nullptr;
        // Sorting by the first column, the identifier, gives the rows an order that does not
        // depend on how the cache was filled.
        EXPECT_EQ(sqlite3_prepare_v2(database, "SELECT persistentIdentifier, name FROM Context ORDER BY 1", -1, &rows,
                                     nullptr),
                  SQLITE_OK);
        while (sqlite3_step(rows) == SQLITE_ROW)
            text << "row " << sqlite3_column_text(rows, 0) << " " << sqlite3_column_text(rows, 1) << "\n";
        sqlite3_finalize(rows);
        sqlite3_close(database);
        return text.str();
    }

    Ref<XMLDataStore> open(bool usingExistingCache) {
        Ref<NSURL> url = NSURL::fileURLWithPath(NSString::stringWithUTF8String(document()));
        // The fixture holds the owner so that it outlives this call. Each open replaces it, which
        // is why the previous store is closed, by describe, before the next open.
        owner = make<XMLTestDataStoreOwner>(url);
        Ref<XMLDataStore> store = make<XMLDataStore>();
        EXPECT_TRUE(store->initWithOwner_liveFetchClass(owner, nullptr));
        Ref<NSError> error;
        EXPECT_TRUE(store->attachToExistingFileAtAbsoluteURL_usingExistingCache_status_appendingWarningsToArray_error(
            url, usingExistingCache, nullptr, nullptr, &error))
            << (error ? error->description()->UTF8String() : "");
        return store;
    }

    vorn_test::TemporaryFolder folder{"xmlstoreoracle"};
    vorn_test::ScopedEnvironment environment;
    Ref<XMLTestDataStoreOwner> owner;
};

TEST_F(XMLDataStoreOracle_Integration, RebuildRollForwardAndRebuildAgainReadTheOraclesRows) {
    for (int seed : {1, 2, 3}) {
        // Each round uses one seed for both writes: first with this prefix, then with 100. The
        // home folder is not removed between them, so the second open meets the cache that the
        // first one left.
        for (int prefix : {0, 4, 7}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", cache of the first " + std::to_string(prefix));
            fs::remove_all(document());
            fs::remove_all(folder.path("home"));
            std::string write = kStoreOracle + " write " + document() + " " + std::to_string(seed) + " ";
            std::string expect = kStoreOracle + " expect " + document();
            vorn_test::commandOutput(write + std::to_string(prefix));
            // The home folder was just removed, so even an open that may use an existing cache has
            // to rebuild.
            Ref<XMLDataStore> rebuilt = open(true);
            EXPECT_TRUE(rebuilt->recached());
            EXPECT_EQ(describe(rebuilt), vorn_test::commandOutput(expect));

            vorn_test::commandOutput(write + "100");
            // The answer is taken once and held against both the rolled cache and the rebuilt one,
            // so the two must agree with each other as well as with the oracle.
            std::string expected = vorn_test::commandOutput(expect);
            Ref<XMLDataStore> rolled = open(true);
            EXPECT_FALSE(rolled->recached());
            EXPECT_EQ(describe(rolled), expected);
            EXPECT_EQ(describe(open(false)), expected);
        }
    }
}

}  // namespace
