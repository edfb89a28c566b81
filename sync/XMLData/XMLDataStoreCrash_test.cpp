// A save killed at each of its file-system steps (every open for writing, fsync, rename and
// unlink of the cache, its journal and the transaction zip): reopening finds the edit whole or
// absent, the cache agrees with the log, and SQLite finds the cache intact.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "model/TQMContext.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "platform/Foundation/TestSupport/KilledAtFileStep.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "sync/TestSupport/XMLTestDataStoreOwner.h"
#include "sync/TestSupport/XMLTestDocuments.h"
#include "sync/XMLData/XMLDataStore.h"

using namespace xml_test;
namespace fs = std::filesystem;

namespace {

// Both the document and the home folder lie under work/, so one copy or removal of that folder
// carries the log and the cache together, and the absolute paths stay valid after each restore.
class XMLDataStoreCrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        environment.set("VORNIX_HOME", folder.path("work/home").c_str());
        TQMUseSourceTreeResources();
        fs::create_directories(folder.path("work/Document.vornix"));
        writeTestTransaction(folder.path("work/Document.vornix"), "00000000000000=ROOT+d0.zip",
                             "<context id=\"c1\"><name>Office</name></context>");
    }

    // Gives null when the store cannot be set up or attached, and records the attach error as a
    // failure. With usingExistingCache false the store must build its cache from the log, which is
    // how the test asks the log alone.
    Ref<XMLDataStore> open(XMLTestDataStoreOwner* owner, bool usingExistingCache = true) {
        Ref<XMLDataStore> store = make<XMLDataStore>();
        if (!store->initWithOwner_liveFetchClass(owner, nullptr))
            return nullptr;
        Ref<NSError> error;
        if (!store->attachToExistingFileAtAbsoluteURL_usingExistingCache_status_appendingWarningsToArray_error(
                owner->urlForDataStore(store), usingExistingCache, nullptr, nullptr, &error)) {
            ADD_FAILURE() << (error ? error->description()->UTF8String() : "");
            return nullptr;
        }
        return store;
    }

    // The contexts' "key=name" pairs, sorted.
    static std::vector<std::string> contents(XMLDataStore* store) {
        Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
        request->setEntity(store->model()->entityNamed(TQMContextEntityName));
        Ref<NSMutableArray> found = store->editingContext()->executeFetchRequest_error(request, nullptr);
        std::vector<std::string> pairs;
        for (const id& object : *found)
            pairs.push_back(cast<VYVObject>(object)->objectID()->primaryKey()->description()->UTF8String() +
                            std::string("=") + object->valueForKey(TQMNameKey)->description()->UTF8String());
        // The request sets no order, so the pairs are sorted to compare equal to the fixed lists
        // in the test.
        std::sort(pairs.begin(), pairs.end());
        return pairs;
    }

    // Read-write, as the store opens it: a journal left by the crash rolls back first.
    static std::string integrity(const std::string& path) {
        // The answer stays "cannot open" when the open, the prepare or the step fails, so such a
        // failure also differs from "ok". SQLite can hand back a connection even when opening
        // fails, so the close stands outside the check.
        sqlite3* database = nullptr;
        std::string answer = "cannot open";
        if (sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            // A sound database answers with the single row "ok"; otherwise the first row describes
            // a problem. The text is copied into the string here, because SQLite's pointer dies
            // with the statement.
            if (sqlite3_prepare_v2(database, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW)
                answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            sqlite3_finalize(statement);
        }
        sqlite3_close(database);
        return answer;
    }

    vorn_test::TemporaryFolder folder{"xmlcrash"};
    vorn_test::ScopedEnvironment environment;
};

TEST_F(XMLDataStoreCrashTest, KilledAtEveryStepOfASaveLeavesTheEditWholeOrAbsent) {
    Ref<NSURL> documentURL = NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder.path("work/Document.vornix")));
    std::string cachePath;
    {
        // The cache is built once here, so the body of each later round opens an existing cache
        // instead of building one.
        Ref<XMLTestDataStoreOwner> owner = make<XMLTestDataStoreOwner>(documentURL);
        Ref<XMLDataStore> store = open(owner);
        ASSERT_TRUE(store);
        cachePath = store->_absoluteCachePathForDocumentWithRootTransaction_error(NS("ROOT"), nullptr)->UTF8String();
        // Closing comes before the copy below, so that the snapshot holds the files of a store no
        // longer in use.
        store->documentClosed();
    }
    fs::copy(folder.path("work"), folder.path("pristine"), fs::copy_options::recursive);
    // The edit renames c1 and inserts c2, so half of it would show: "c1=Work" alone, or
    // "c1=Office" with "c2=Home", equals neither list.
    const std::vector<std::string> absent = {"c1=Office"};
    const std::vector<std::string> present = {"c1=Work", "c2=Home"};
    int step = 0;
    // The number of steps is not known beforehand: the loop moves the kill one step later each
    // round and ends with the round whose body runs to its end. That last round goes through the
    // same checks.
    for (bool finished = false; !finished; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        fs::remove_all(folder.path("work"));
        fs::copy(folder.path("pristine"), folder.path("work"), fs::copy_options::recursive);
        finished = vorn_test::finishesBeforeFileStep(step, [&] {
            Ref<XMLTestDataStoreOwner> owner = make<XMLTestDataStoreOwner>(documentURL);
            Ref<XMLDataStore> store = open(owner);
            // Failures inside the body leave by _exit, which ends the process at once without
            // unwinding back into the test's own code.
            if (!store)
                _exit(1);
            Ref<VYVObject> added = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
                TQMContextEntityName, store->editingContext(), NS("c2"));
            added->setValue_forKey(NS("Home"), TQMNameKey);
            id office = store->editingContext()->fetchObjectWithPrimaryKey_entityName_error(NS("c1"),
                                                                                             TQMContextEntityName, nullptr);
            office->setValue_forKey(NS("Work"), TQMNameKey);
            if (!store->saveTransaction(nullptr))
                _exit(1);
            store->documentClosed();
        });
        // A kill may leave no cache, which is allowed. One that exists is checked before the store
        // opens it, since a rebuild by the store would hide the damage.
        if (fs::exists(cachePath))
            EXPECT_EQ(integrity(cachePath), "ok");
        Ref<XMLTestDataStoreOwner> owner = make<XMLTestDataStoreOwner>(documentURL);
        Ref<XMLDataStore> reopened = open(owner);
        ASSERT_TRUE(reopened);
        std::vector<std::string> found = contents(reopened);
        EXPECT_TRUE(found == absent || found == present) << testing::PrintToString(found);
        // Either state is right after a kill, but a save that ran to its end must be found.
        if (finished)
            EXPECT_EQ(found, present);
        reopened->documentClosed();
        // The log alone gives what the reopened cache held.
        Ref<XMLDataStore> rebuilt = open(owner, false);
        // A cache that holds an edit whose transaction is not in the log, or lacks one that is,
        // differs from this rebuild.
        ASSERT_TRUE(rebuilt);
        EXPECT_EQ(contents(rebuilt), found);
        rebuilt->documentClosed();
    }
    // The counter ends one past the finishing round, so 6 or more means that at least five rounds,
    // steps 0 to 4, were cut short. Without this, a kill that did not take effect would end the
    // loop at 1 and pass.
    EXPECT_GT(step, 5);
}

}  // namespace
