/*
 * Drives a real document store over small transaction folders written by the tests and checks what
 * the cache, the log folder and the editing context hold afterwards. A typical test writes
 * transaction zips, opens the store, edits or pulls in more transactions, then closes and reopens
 * it, once with the kept cache and once rebuilt from the log. The two readings must agree, which
 * is the rule behind much of the code here. The home folder sits in the test's temporary folder,
 * so removing it discards the cache and forces a rebuild. A store has to be closed before another
 * replaces it in the fixture, and paths or identifiers needed later are read before that close.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>

#include "file-store/Zip/YJUnzipArchive.h"
#include "file-store/Zip/YJUnzipEntry.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "model/TQMContext.h"
#include "model/TQMTask.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVErrors.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "object-database/VYVObjectID.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/Foundation/TestSupport/FrozenFolder.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "sync/TestSupport/XMLTestDataStoreOwner.h"
#include "sync/TestSupport/XMLTestDocuments.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLData/XMLDataErrors.h"
#include "sync/XMLData/XMLDataStoreErrors.h"
#include "sync/XMLData/XMLTransactionGraph.h"

using namespace xml_test;
namespace fs = std::filesystem;

namespace {

// A missing object becomes "(null)", so a comparison with it fails with readable text instead of a
// crash.
std::string storeStringOf(NSObject* value) { return value ? value->description()->UTF8String() : "(null)"; }

// Holds one open store at a time. Helpers that take outError share a rule: without it a failure
// fails the test, with it the caller judges the result and the error.
class XMLDataStoreTest : public ::testing::Test {
public:
    // In a transaction's name, fourteen digits of date stand before "=", and the identifiers after
    // it are joined by "+": its predecessors first, its own last. The first transaction here thus
    // joins the root ROOT to the tail d0.
    void SetUp() override {
        environment.set("VORNIX_HOME", folder.path("home").c_str());
        TQMUseSourceTreeResources();
        fs::create_directories(documentPath());
        writeTransaction("00000000000000=ROOT+d0.zip", "<context id=\"c1\"><name>Office</name></context>");
    }
    void TearDown() override { close(); }

    std::string documentPath() const { return folder.path("Document.vornix"); }
    Ref<NSURL> documentURL() const { return folder.url("Document.vornix"); }

    void writeTransaction(const std::string& name, const std::string& elements) {
        writeTestTransaction(documentPath(), name, elements);
    }

    // Makes a new owner and store on every call, without closing those already held. After a
    // failed attach the store stays set, so close() must still follow.
    bool open(bool usingExistingCache = true, Ref<NSError>* outError = nullptr) {
        owner = make<XMLTestDataStoreOwner>(documentURL());
        store = make<XMLDataStore>();
        EXPECT_TRUE(store->initWithOwner_liveFetchClass(owner.get(), nullptr));
        Ref<NSError> error;
        bool attached = store->attachToExistingFileAtAbsoluteURL_usingExistingCache_status_appendingWarningsToArray_error(
            documentURL(), usingExistingCache, owner.get(), NSMutableArray::array(), &error);
        if (outError)
            *outError = error;
        else
            EXPECT_TRUE(attached) << storeStringOf(error);
        return attached;
    }

    // Can be called again at no cost, as TearDown does after tests that closed the store
    // themselves: the second call finds no store. The store is closed and dropped before its
    // owner.
    void close() {
        if (store)
            store->documentClosed();
        store = nullptr;
        owner = nullptr;
    }

    // The path depends on the root transaction's identifier, so this needs a store that has
    // attached.
    Ref<NSString> cachePath() {
        return store->_absoluteCachePathForDocumentWithRootTransaction_error(store->rootTransactionIdentifier(), nullptr);
    }

    TQMEditingContext* context() { return store->editingContext(); }

    // The names of the contexts the store's editing context finds, sorted.
    std::vector<std::string> contextNames() {
        // The result is sorted because the request sets no order. A failed fetch fails the test
        // and gives an empty list.
        Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
        request->setEntity(store->model()->entityNamed(TQMContextEntityName));
        Ref<NSError> error;
        Ref<NSMutableArray> found = context()->executeFetchRequest_error(request, &error);
        EXPECT_TRUE(found) << storeStringOf(error);
        std::vector<std::string> names;
        if (found)
            for (const id& object : *found)
                names.push_back(storeStringOf(object->valueForKey(TQMNameKey)));
        std::sort(names.begin(), names.end());
        return names;
    }

    // Changes the editing context only; nothing reaches the log until the test calls save(). The
    // key must be new to the document, as this inserts and does not look for an existing object.
    TQMContext* addContext(const char* key, const char* name) {
        Ref<VYVObject> inserted = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
            TQMContextEntityName, context(), NSString::stringWithUTF8String(key));
        inserted->setValue_forKey(NSString::stringWithUTF8String(name), TQMNameKey);
        return cast<TQMContext>(inserted.get());
    }

    TQMContext* contextWithKey(const char* key) {
        Ref<NSError> error;
        id found = context()->fetchObjectWithPrimaryKey_entityName_error(NSString::stringWithUTF8String(key),
                                                                          TQMContextEntityName, &error);
        return cast<TQMContext>(found);
    }

    // Goes through the store's saveTransaction, which adds to the log as well as to the cache,
    // unlike saving the editing context directly.
    bool save(Ref<NSError>* outError = nullptr) {
        Ref<NSError> error;
        bool saved = store->saveTransaction(&error);
        if (outError)
            *outError = error;
        else
            EXPECT_TRUE(saved) << storeStringOf(error);
        return saved;
    }

    // The tails recorded among the cache's validators, as opposed to those the store reports
    // itself. Tests compare the two, since a reopening relies on the recorded ones to tell whether
    // the cache is current.
    Ref<NSArray> storedTails() {
        return cast<NSArray>(store->_objectForValidatorKey(XMLDataStoreValidatorTailTransactionsKey));
    }

    // Members are destroyed in reverse order, so the folder goes last, after the store that has
    // files in it and the environment that points into it.
    vorn_test::TemporaryFolder folder{"xmldatastore"};
    vorn_test::ScopedEnvironment environment;
    Ref<XMLTestDataStoreOwner> owner;
    Ref<XMLDataStore> store;
};

TEST_F(XMLDataStoreTest, FirstOpenRebuildsTheCacheInTheApplicationCachesFolder) {
    open();
    EXPECT_TRUE(store->recached());
    EXPECT_EQ(contextNames(), std::vector<std::string>{"Office"});
    EXPECT_EQ(storeStringOf(store->rootTransactionIdentifier()), "ROOT");
    EXPECT_EQ(store->transactionCountDuringAttach(), 1u);
    EXPECT_EQ(storeStringOf(store->tailTransactionIdentifier()), "d0");
    EXPECT_EQ(storeStringOf(storedTails()), storeStringOf(NSArray::arrayWithObjects({NS("d0")})));
    std::string expected = std::string(ApplicationContainerPath(ApplicationContainerFolder::Caches)->UTF8String());
    // Finding the expected text at position 0 means the path starts with it.
    EXPECT_EQ(std::string(cachePath()->UTF8String()).rfind(expected, 0), 0u) << storeStringOf(cachePath());
    EXPECT_TRUE(fs::exists(cachePath()->UTF8String()));
    // The owner was also passed as the status object, so it has collected the progress fractions
    // of the rebuild.
    EXPECT_FALSE(owner->fractions.empty());
}

TEST_F(XMLDataStoreTest, SaveWritesOneTransactionThatBecomesTheOnlyTail) {
    open();
    // With no changes a save succeeds but writes no file: the folder still holds the root
    // transaction alone.
    EXPECT_TRUE(save());  // nothing to save
    EXPECT_EQ(zipNames(documentPath()).size(), 1u);
    addContext("c2", "Home");
    save();
    std::vector<std::string> names = zipNames(documentPath());
    ASSERT_EQ(names.size(), 2u);
    // Picks the new file by its name and not by its place in the list: the root's date is all
    // zeros.
    std::string written = names[0].rfind("0000", 0) == 0 ? names[1] : names[0];
    // Between "=" and the last "+" stand the predecessors, so "=d0+" says that d0 is the only one.
    EXPECT_NE(written.find("=d0+"), std::string::npos) << written;
    EXPECT_EQ(store->lastWrittenTransactions()->count(), 1u);
    EXPECT_EQ(storeStringOf(store->tailTransaction()->fileName()), written);
    // One transaction was read on opening and the save added one, so the count follows the log
    // without a new attach.
    EXPECT_EQ(store->transactionCountDuringAttach(), 2u);
    EXPECT_EQ(storeStringOf(storedTails()),
              storeStringOf(NSArray::arrayWithObjects({store->tailTransactionIdentifier()})));

    // The log alone gives the same document.
    close();
    // The cache lived under this folder, so the open below has nothing to reuse although it is
    // allowed to.
    fs::remove_all(folder.path("home"));
    open();
    EXPECT_TRUE(store->recached());
    EXPECT_EQ(contextNames(), (std::vector<std::string>{"Home", "Office"}));
}

TEST_F(XMLDataStoreTest, SaveOfDerivedValuesOnlyWritesNoTransaction) {
    open();
    contextWithKey("c1")->setValue_forKey(NSNumber::numberWithInt(5), TQMAvailableTaskCountKey);
    // Without this check the test could pass for the wrong reason, by saving a context that saw no
    // change at all.
    ASSERT_TRUE(context()->hasChanges());
    save();
    EXPECT_EQ(zipNames(documentPath()).size(), 1u);
    EXPECT_EQ(storeStringOf(store->tailTransactionIdentifier()), "d0");
    EXPECT_EQ(storeStringOf(storedTails()), storeStringOf(NSArray::arrayWithObjects({NS("d0")})));
    // The change is still taken as saved: the context has nothing pending, though the log and its
    // tail did not move.
    EXPECT_FALSE(context()->hasChanges());
}

TEST_F(XMLDataStoreTest, SaveAfterOpeningTwoTailsJoinsThem) {
    // Both transactions name d0 as their predecessor, so the log forks and has two tails, a1 and
    // b1.
    writeTransaction("20200101000000=d0+a1.zip", "<context id=\"c2\"><name>A</name></context>");
    writeTransaction("20200101000001=d0+b1.zip", "<context id=\"c3\"><name>B</name></context>");
    open();
    EXPECT_EQ(store->lastWrittenTransactions()->count(), 2u);
    addContext("c4", "Joined");
    save();
    EXPECT_EQ(store->lastWrittenTransactions()->count(), 1u);
    std::string name = storeStringOf(store->tailTransaction()->fileName());
    // The new transaction names both tails as predecessors, "=a1+b1+", which closes the fork and
    // leaves one tail.
    EXPECT_NE(name.find("=a1+b1+"), std::string::npos) << name;
}

TEST_F(XMLDataStoreTest, SaveIntoAMissingFolderFailsBeforeAnythingIsMade) {
    open();
    addContext("c2", "Home");
    // Moving the folder while the store is open leaves the store attached to a path that no longer
    // exists.
    fs::rename(documentPath(), folder.path("Moved"));
    Ref<NSError> error;
    EXPECT_FALSE(save(&error));
    EXPECT_TRUE(underlyingErrorWithDomain_code(error, TQMModelErrorDomain, XMLDataStoreErrorCannotSave)) << storeStringOf(error);
    // The edit is still pending, so a caller can save again once the folder is back.
    EXPECT_TRUE(context()->hasChanges());
}

TEST_F(XMLDataStoreTest, ReopeningAnUnchangedDocumentReusesTheCacheWithoutReadingTheLog) {
    open();
    addContext("c2", "Home");
    save();
    close();
    // Unreadable transactions would fail any read of the log.
    for (const std::string& name : zipNames(documentPath()))
        std::ofstream(documentPath() + "/" + name, std::ios::trunc) << "not a zip";
    // The files were emptied but kept their names, and those names are enough to see that the
    // cache is current. An open that read any of them would fail.
    open();
    EXPECT_FALSE(store->recached());
    EXPECT_EQ(contextNames(), (std::vector<std::string>{"Home", "Office"}));
}

TEST_F(XMLDataStoreTest, ReopeningAfterPulledTransactionsRollsForward) {
    // Each case gives the files to pull, the names expected afterwards in sorted order, and the
    // tail. In the merged case p2 renames c2, which p1 inserted, and deletes c1, so "Renamed"
    // alone is left.
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::string>> pulled;
        std::vector<std::string> names;
        NSString* tail;
    } cases[] = {
        {"one applied by itself",
         {{"20200101000000=d0+p1.zip", "<context id=\"c2\"><name>Pulled</name></context>"}},
         {"Office", "Pulled"},
         NS("p1")},
        {"several merged",
         {{"20200101000000=d0+p1.zip", "<context id=\"c2\"><name>Pulled</name></context>"},
          {"20200101000001=p1+p2.zip", "<context id=\"c2\" op=\"update\"><name>Renamed</name></context>"
                                       "<context id=\"c1\" op=\"delete\"/>"}},
         {"Renamed"},
         NS("p2")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        // Both cases use the same name for p1, so a file left by the case before must go first.
        // Otherwise the first open would already read it and nothing would be left to roll
        // forward.
        for (const auto& [name, contents] : test.pulled)
            fs::remove(documentPath() + "/" + name);
        fs::remove_all(folder.path("home"));
        open();
        close();
        // Written while the store is closed, so the next open finds a cache that lags behind the
        // log.
        for (const auto& [name, contents] : test.pulled)
            writeTransaction(name, contents);
        open();
        EXPECT_FALSE(store->recached());
        EXPECT_EQ(contextNames(), test.names);
        // The marker beside the cache exists only while a roll forward is under way; left behind,
        // it would make the next open rebuild.
        EXPECT_FALSE(fs::exists(std::string(cachePath()->UTF8String()) + ".rolling_forward"));
        EXPECT_EQ(storeStringOf(storedTails()), storeStringOf(NSArray::arrayWithObjects({test.tail})));
        EXPECT_EQ(storeStringOf(store->tailTransactionIdentifier()), storeStringOf(test.tail));
        close();
    }
}

// What the cache holds, one line per context and task: its key, its name and, for a task, its
// context and parent; or the error that refused the document.
std::vector<std::string> describeCache(TQMEditingContext* context, VYVModel* model) {
    // Gives plain sorted lines, so that two caches can be compared whatever order their rows were
    // made in. A task without context or parent reads like: Task t1 "uses deleted" context -
    // parent -.
    std::vector<std::string> lines;
    for (NSString* entityName : {TQMContextEntityName, TQMTaskEntityName}) {
        Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
        request->setEntity(model->entityNamed(entityName));
        Ref<NSError> error;
        Ref<NSMutableArray> found = context->executeFetchRequest_error(request, &error);
        if (!found)
            return {"fetch failed: " + storeStringOf(error)};
        for (const id& member : *found) {
            auto* object = cast<VYVObject>(member.get());
            std::string line = storeStringOf(entityName) + " " + storeStringOf(object->objectID()->primaryKey()) + " \"" +
                               storeStringOf(object->valueForKey(TQMNameKey)) + "\"";
            // Compares pointers, which is enough because entityName is taken from the list of
            // those same constants just above.
            if (entityName == TQMTaskEntityName)
                for (NSString* key : {TQMContextKey, TQMParentKey}) {
                    auto* related = cast<VYVObject>(object->valueForKey(key).get());
                    line += " " + storeStringOf(key) + " " +
                            (related ? storeStringOf(related->objectID()->primaryKey()) : std::string("-"));
                }
            lines.push_back(line);
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Reduces an error to one line that is the same for both ways of reading. An error of another kind
// is given in full, so that it cannot pass for a refusal.
std::vector<std::string> describeRefusal(NSError* error) {
    NSError* unreadable = underlyingErrorWithDomain_code(error, XMLDataErrorDomain, XMLDataErrorUnreadableDocument);
    if (!unreadable)
        return {"error " + storeStringOf(error)};
    // The text is later cut at the first space followed by a quotation mark, which leaves the
    // sentence up to "found in transaction". Without such a mark the whole suggestion is kept.
    std::string suggestion = storeStringOf(unreadable->localizedRecoverySuggestion());
    // The transaction is named by its file; the description around the name is the object's.
    std::smatch name;
    // Matches fourteen digits, "=", then characters other than a space or ">" up to ".zip", as in
    // 20200101000001=d0+p1.zip. With no match the name is empty and the comparison with the
    // expected line fails.
    std::regex_search(suggestion, name, std::regex("[0-9]{14}=[^ >]*\\.zip"));
    return {"refused: " + suggestion.substr(0, suggestion.find(" \"")) + " " + name.str()};
}

// A transaction pulled from another device gives the same cache whether this device rolls its
// cache forward over it or rebuilds the cache from the whole log, and a transaction that one
// refuses the other refuses too, naming the transaction.
TEST_F(XMLDataStoreTest, RollingForwardAndRebuildingReadPulledTransactionsAlike) {
    // Each entry of pulled is one transaction, chained in order after d0. Both ways of reading are
    // held against the same expected lines, so they cannot agree on a wrong result.
    struct Case {
        const char* label;
        std::vector<std::string> pulled;
        std::vector<std::string> expected;
    } cases[] = {
        {"an element without an identifier",
         {"<context><name>noid</name></context>"},
         {"refused: Element without identifier found in transaction 20200101000001=d0+p1.zip"}},
        {"an element without an identifier after the first transaction",
         {"<context id=\"c2\"><name>Home</name></context>", "<context><name>noid</name></context>"},
         {"refused: Element without identifier found in transaction 20200101000002=p1+p2.zip"}},
        {"a reference to an object deleted before it in the same transaction",
         {"<context id=\"c1\" op=\"delete\"/><task id=\"t1\"><name>uses deleted</name><context idref=\"c1\"/></task>"},
         {"Task t1 \"uses deleted\" context - parent -"}},
        {"a reference to an object deleted after it in the same transaction",
         {"<task id=\"t1\"><name>uses deleted</name><context idref=\"c1\"/></task><context id=\"c1\" op=\"delete\"/>"},
         {"Task t1 \"uses deleted\" context - parent -"}},
        {"a delete that takes the children along",
         {"<task id=\"t1\"><name>parent</name></task><task id=\"t2\"><task idref=\"t1\"/><name>child</name></task>"
          "<task id=\"t3\"><name>other</name></task>",
          "<task id=\"t1\" op=\"delete\"/>"},
         {"Context c1 \"Office\"", "Task t3 \"other\" context - parent -"}},
        {"an update of an object an earlier pulled transaction inserted",
         {"<context id=\"c2\"><name>Home</name></context>",
          "<context id=\"c2\" op=\"update\"><name>House</name></context>"},
         {"Context c1 \"Office\"", "Context c2 \"House\""}},
        {"a delete of an object this device never had",
         {"<context id=\"c9\" op=\"delete\"/><context id=\"c2\"><name>Home</name></context>"},
         {"Context c1 \"Office\"", "Context c2 \"Home\""}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        std::vector<std::string> names;
        // Index 0 gives 20200101000001=d0+p1.zip and index 1 gives 20200101000002=p1+p2.zip. The
        // date has room for one digit of index only, so a case can hold at most nine transactions.
        for (size_t index = 0; index < test.pulled.size(); ++index)
            names.push_back("2020010100000" + std::to_string(index + 1) + "=" + (index ? "p" : "d") +
                            std::to_string(index) + "+p" + std::to_string(index + 1) + ".zip");
        fs::remove_all(folder.path("home"));
        // The cache is built from the root alone; the pulled files arrive while the store is open
        // and are taken in by the explicit call below.
        open();
        for (size_t index = 0; index < names.size(); ++index)
            writeTransaction(names[index], test.pulled[index]);
        Ref<NSError> error;
        bool rolled = store->incorporateNewTransactionsFromDocumentURL_status_error(documentURL(), owner.get(), &error);
        // Read before close(), because the description comes from the live editing context.
        std::vector<std::string> rolledForward =
            rolled ? describeCache(context(), store->model()) : describeRefusal(error);
        close();

        // Nothing of the rolled cache may help the rebuild. The open takes the error instead of
        // failing, since some cases expect a refusal.
        fs::remove_all(folder.path("home"));
        bool opened = open(false, &error);
        std::vector<std::string> rebuilt = opened ? describeCache(context(), store->model()) : describeRefusal(error);
        close();
        EXPECT_EQ(rolledForward, test.expected) << "rolling forward";
        EXPECT_EQ(rebuilt, test.expected) << "rebuilding";
        // The cases share file names, so these must go before the next one builds its cache from
        // the root alone.
        for (const std::string& name : names)
            fs::remove(documentPath() + "/" + name);
    }
}

TEST_F(XMLDataStoreTest, CachesThatCannotBeTrustedAreRebuilt) {
    // Each spoil runs on an open store whose cache is good, and the reopening must then rebuild.
    // An ASSERT inside one of the lambdas leaves just that lambda, and the case goes on.
    struct Case {
        const char* label;
        std::function<void(XMLDataStoreTest&)> spoil;
    } cases[] = {
        {"another application version",
         [](XMLDataStoreTest& test) {
             test.store->_setObject_forValidatorKey(NS("0.0"), XMLDataStoreValidatorAppVersionKey);
             // Saves the editing context directly, so that the altered validator is stored in the
             // cache; this path does not go through saveTransaction.
             ASSERT_TRUE(test.context()->saveWithDate_error(NSDate::date(), nullptr));
         }},
        {"marked for deletion",
         [](XMLDataStoreTest& test) {
             test.store->deleteCacheOnClose();
             ASSERT_TRUE(test.context()->saveWithDate_error(NSDate::date(), nullptr));
         }},
        {"a roll forward that did not finish",
         [](XMLDataStoreTest& test) {
             // An empty file is enough: it is the presence of the marker that counts. The pulled
             // transaction gives the next open something to roll forward, which it must not do on
             // this cache.
             std::ofstream(std::string(test.cachePath()->UTF8String()) + ".rolling_forward");
             test.writeTransaction("20200101000000=d0+p1.zip", "<context id=\"c2\"><name>Pulled</name></context>");
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        fs::remove(documentPath() + "/20200101000000=d0+p1.zip");
        open();
        test.spoil(*this);
        // Asked for before close(), which drops the store that knows the path.
        std::string path = cachePath()->UTF8String();
        close();
        open();
        EXPECT_TRUE(store->recached());
        EXPECT_FALSE(fs::exists(path + ".rolling_forward"));
        EXPECT_EQ(storeStringOf(store->_objectForValidatorKey(XMLDataStoreValidatorObjectsVersionKey)), "1");
        close();
    }
}

TEST_F(XMLDataStoreTest, DeletingTheCacheOnCloseRemovesItsJournalToo) {
    open();
    std::string path = cachePath()->UTF8String();
    // SQLite finds a rollback journal by the database's name. One left behind could be taken to
    // belong to a new cache made at the same path, so it has to go with the old one.
    std::ofstream(path + "-journal") << "stale";
    store->deleteCacheOnClose();
    close();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(path + "-journal"));
}

TEST_F(XMLDataStoreTest, AttachingTwiceFailsAndChangesNothing) {
    open();
    Ref<NSError> error;
    // The same store and document again: the refusal must come before anything of the first
    // attachment is replaced, as the root and the rows below show.
    EXPECT_FALSE(store->attachToExistingFileAtAbsoluteURL_usingExistingCache_status_appendingWarningsToArray_error(
        documentURL(), true, owner.get(), nullptr, &error));
    EXPECT_TRUE(underlyingErrorWithDomain_code(error, TQMModelErrorDomain, XMLDataStoreErrorAlreadyAttached));
    EXPECT_EQ(storeStringOf(store->rootTransactionIdentifier()), "ROOT");
    EXPECT_EQ(contextNames(), std::vector<std::string>{"Office"});
}

TEST_F(XMLDataStoreTest, CompactionLowersTheCountButNeverBelowOne) {
    // Five empty transactions chained d0 to d5 after the root, which makes six in the log.
    for (int i = 1; i <= 5; ++i)
        writeTransaction("2020010100000" + std::to_string(i) + "=d" + std::to_string(i - 1) + "+d" + std::to_string(i) +
                             ".zip",
                         "");
    open();
    EXPECT_EQ(store->transactionCountDuringAttach(), 6u);
    Ref<NSError> error;
    // None of these files exists in the folder, so the call goes by the number of names and not by
    // what is on disk.
    Ref<NSArray> five = NSArray::arrayWithObjects({NS("a.zip"), NS("b.zip"), NS("c.zip"), NS("d.zip"), NS("e.zip")});
    EXPECT_TRUE(store->synchronizerCompactedTransactionsNamed_intoTransactionNamed_error(five, NS("r.zip"), &error))
        << storeStringOf(error);
    // Five transactions become one: 6 - 5 + 1 = 2.
    EXPECT_EQ(store->transactionCountDuringAttach(), 2u);
    EXPECT_TRUE(store->synchronizerCompactedTransactionsNamed_intoTransactionNamed_error(five, NS("r.zip"), &error));
    // The same sum again would give 2 - 5 + 1 = -2, and the count is held at one.
    EXPECT_EQ(store->transactionCountDuringAttach(), 1u);
}

// A save whose transaction cannot be written, or whose cache commit fails after the file is in
// place, leaves the cache and the log as they were. The application then resets the context; the
// next save writes its own changes only, and a cache rebuilt from the log reads what the kept
// cache reads.
class XMLDataStoreFailedSaveTest : public XMLDataStoreTest {
protected:
    // Needs a document with the root transaction alone, an open store and pending changes. It
    // leaves the context reset, ready for expectNextSaveWritesOnlyItsOwnChanges.
    void expectFailedSaveLeavesCacheAndLog(NSString* domain, NSInteger code) {
        Ref<NSError> error;
        EXPECT_FALSE(save(&error));
        EXPECT_TRUE(underlyingErrorWithDomain_code(error, domain, code)) << storeStringOf(error);
        EXPECT_EQ(zipNames(documentPath()).size(), 1u);
        EXPECT_EQ(storeStringOf(store->tailTransactionIdentifier()), "d0");
        EXPECT_TRUE(context()->hasChanges()) << "the changes stay for the caller to retry or drop";
        // Drops the pending edit, so that the names read next come from the cache and would show
        // anything the failed save had left there.
        context()->reset();
        EXPECT_EQ(contextNames(), std::vector<std::string>{"Office"});
    }
    // Run after a failed save has been dropped. The failed edit's names must not turn up in the
    // new transaction, in the kept cache or in the rebuilt one.
    void expectNextSaveWritesOnlyItsOwnChanges() {
        addContext("c3", "Errands");
        save();
        EXPECT_EQ(zipNames(documentPath()).size(), 2u);
        std::string name = storeStringOf(store->tailTransaction()->fileName());
        // The predecessor is d0, so the store has not kept the identifier of the failed
        // transaction as its tail, which would have left a gap in the log.
        EXPECT_NE(name.find("=d0+"), std::string::npos) << name;
        close();
        open();
        EXPECT_FALSE(store->recached()) << "the cache names the log's tail";
        EXPECT_EQ(contextNames(), (std::vector<std::string>{"Errands", "Office"}));
        close();
        open(false);
        EXPECT_EQ(contextNames(), (std::vector<std::string>{"Errands", "Office"}));
    }
};

TEST_F(XMLDataStoreFailedSaveTest, ATransactionThatCannotBeWrittenLeavesCacheAndLogAsTheyWere) {
    open();
    addContext("c2", "Home");
    // An update beside the insert, so that both kinds of change are shown to be left out of the
    // cache and the log.
    contextWithKey("c1")->setValue_forKey(NS("Work"), TQMNameKey);
    {
        // The folder is frozen for this block only; it has to be writable again before the next
        // save.
        vorn_test::FrozenFolder readOnly(documentPath());
        expectFailedSaveLeavesCacheAndLog(TQMModelErrorDomain, XMLDataStoreErrorCannotWriteTransaction);
    }
    expectNextSaveWritesOnlyItsOwnChanges();
}

TEST_F(XMLDataStoreFailedSaveTest, ACommitThatFailsAfterTheFileIsInPlaceTakesTheFileBack) {
    open();
    addContext("c2", "Home");
    sqlite3* cache = store->database()->_sqlite();
    // A commit hook that returns nonzero makes SQLite turn the commit into a rollback. This fails
    // the save at its last step, when the transaction file is already in place.
    sqlite3_commit_hook(cache, [](void*) { return 1; }, nullptr);
    expectFailedSaveLeavesCacheAndLog(VYVErrorDomain, VYVExecutionError);
    // The hook stays on the connection until it is removed, and would refuse the next save as
    // well.
    sqlite3_commit_hook(cache, nullptr, nullptr);
    expectNextSaveWritesOnlyItsOwnChanges();
}

// A transaction missing from the middle of the log: what follows it cannot be read. The store
// says so and writes nothing after what it can read, which would leave the rest a dead branch for
// good, until the missing file comes back or it is told to go on without the rest.
class XMLDataStoreGapTest : public XMLDataStoreTest {
protected:
    // The base SetUp comes first, as it makes the folder and the root transaction. The third file
    // follows p2, which no file provides, so reading can get as far as p1.
    void SetUp() override {
        XMLDataStoreTest::SetUp();
        writeTransaction("20200101000001=d0+p1.zip", "<context id=\"c2\"><name>Before</name></context>");
        writeTransaction("20200101000003=p2+p3.zip", "<context id=\"c4\"><name>After</name></context>");
    }
    void writeMissing() { writeTransaction("20200101000002=p1+p2.zip", "<context id=\"c3\"><name>Missing</name></context>"); }
    // The three files are the root, p1 and the one that cannot be reached. The reset drops c5, so
    // that a test can insert the same key again afterwards.
    void expectSaveRefused() {
        addContext("c5", "Edit");
        Ref<NSError> error;
        EXPECT_FALSE(save(&error));
        EXPECT_TRUE(underlyingErrorWithDomain_code(error, TQMModelErrorDomain, XMLDataStoreErrorUnreadableTransactions))
            << storeStringOf(error);
        EXPECT_EQ(zipNames(documentPath()).size(), 3u);
        context()->reset();
    }
};

TEST_F(XMLDataStoreGapTest, NothingIsWrittenAfterAGapUntilTheMissingFileComesBack) {
    open();
    EXPECT_EQ(contextNames(), (std::vector<std::string>{"Before", "Office"}));
    ASSERT_TRUE(store->unreadableTransactions());
    // Only the part that cannot be reached counts as unreadable: p1 was read and its context is
    // there.
    ASSERT_EQ(store->unreadableTransactions()->count(), 1u);
    EXPECT_EQ(storeStringOf(cast<XMLTransaction>(store->unreadableTransactions()->objectAtIndex(0))->fileName()),
              "20200101000003=p2+p3.zip");
    expectSaveRefused();

    // The file arrives while the store is open, and the incorporation reads it together with p3,
    // which was waiting for it. No reopening is needed.
    writeMissing();
    Ref<NSError> error;
    EXPECT_TRUE(store->incorporateNewTransactionsFromDocumentURL_status_error(documentURL(), owner.get(), &error))
        << storeStringOf(error);
    // With the gap filled the list is null, not empty, and saves are accepted again.
    EXPECT_FALSE(store->unreadableTransactions());
    EXPECT_EQ(contextNames(), (std::vector<std::string>{"After", "Before", "Missing", "Office"}));
    addContext("c5", "Edit");
    save();
    std::string name = storeStringOf(store->tailTransaction()->fileName());
    EXPECT_NE(name.find("=p3+"), std::string::npos) << "the edit follows the whole log: " << name;
}

TEST_F(XMLDataStoreGapTest, GoingOnWithoutTheUnreadablePartWritesAfterWhatWasRead) {
    open(false);
    expectSaveRefused();
    // The choice is made on the open store, after a save was refused, and holds for the next save
    // without a new attach.
    store->setWritesPastUnreadableTransactions(true);
    addContext("c5", "Edit");
    save();
    EXPECT_EQ(zipNames(documentPath()).size(), 4u);
    // "After" stays absent: going on writes behind p1 and does not bring in what could not be
    // read.
    EXPECT_EQ(contextNames(), (std::vector<std::string>{"Before", "Edit", "Office"}));
}

// Two copies of the application on one package: B renames an action while A, still holding the
// old name, completes it. A's save folds B's transaction in first, as a sync would, and writes
// after it: the rename and the completion both survive, in the cache and in a rebuild.
TEST_F(XMLDataStoreTest, ASaveAfterAnotherCopysSaveKeepsBothChanges) {
    writeTransaction("20200101000000=d0+t0.zip", "<task id=\"t1\"><inbox/><name>Buy milk</name></task>");
    open();
    Ref<XMLTestDataStoreOwner> otherOwner = make<XMLTestDataStoreOwner>(documentURL());
    // A second store with its own owner and editing context, on the same folder and under the same
    // home folder as the first.
    Ref<XMLDataStore> other = make<XMLDataStore>();
    ASSERT_TRUE(other->initWithOwner_liveFetchClass(otherOwner.get(), nullptr));
    Ref<NSError> error;
    ASSERT_TRUE(other->attachToExistingFileAtAbsoluteURL_usingExistingCache_status_appendingWarningsToArray_error(
        documentURL(), true, otherOwner.get(), NSMutableArray::array(), &error))
        << storeStringOf(error);
    auto taskIn = [](XMLDataStore* copy) {
        return cast<TQMTask>(copy->editingContext()->fetchObjectWithPrimaryKey_entityName_error(NS("t1"), TQMTaskEntityName,
                                                                                               nullptr));
    };
    Ref<TQMTask> held = taskIn(store);
    ASSERT_TRUE(held);
    // Reading the name before the other copy saves makes this object hold the old value, which A's
    // save must not write back over the rename.
    ASSERT_TRUE(held->name());

    taskIn(other)->setName(NS("Buy oat milk"));
    ASSERT_TRUE(other->saveTransaction(&error)) << storeStringOf(error);
    // Kept as text before the other store closes, to compare with the predecessor in A's file
    // name.
    std::string otherTail = storeStringOf(other->tailTransactionIdentifier());
    other->documentClosed();

    held->setDateCompleted(NSDate::dateWithTimeIntervalSinceReferenceDate(700000000));
    // The test makes no call to incorporate B's transaction; the save has to notice and fold it in
    // by itself.
    save();
    std::string name = storeStringOf(store->tailTransaction()->fileName());
    EXPECT_NE(name.find("=" + otherTail + "+"), std::string::npos) << "written after the other copy's: " << name;
    // Fetches the task by its key on every call, because the store is replaced between the two
    // uses and objects of the closed one must not be read.
    auto expectBoth = [&] {
        Ref<TQMTask> task = taskIn(store);
        ASSERT_TRUE(task);
        EXPECT_EQ(storeStringOf(task->name()), "Buy oat milk");
        EXPECT_TRUE(task->valueForKey(TQMDateCompletedKey));
    };
    expectBoth();
    close();
    open(false);
    expectBoth();
}

TEST_F(XMLDataStoreTest, IncorporationThatFailsLeavesNoHalfAppliedEdit) {
    open();
    writeTransaction("20200101000000=d0+p1.zip", "<context id=\"c2\"><name>Pulled</name></context>");
    // The unknown element stands after a context that reads well, so the failure comes when part
    // of the work has already been done.
    writeTransaction("20200101000001=p1+p2.zip", "<context id=\"c3\"><name>Bad</name></context><nonsense/>");
    Ref<NSError> error;
    EXPECT_FALSE(store->incorporateNewTransactionsFromDocumentURL_status_error(documentURL(), owner.get(), &error));
    // Had c3 or the pulled c2 stayed pending, the next save would write them out as this device's
    // own edit. The save below therefore succeeds without adding a fourth file.
    EXPECT_FALSE(context()->hasChanges());
    EXPECT_TRUE(save());
    EXPECT_EQ(zipNames(documentPath()).size(), 3u);
}

TEST_F(XMLDataStoreTest, ReloadingTheGraphOnEveryTransactionHasNoEffect) {
    // The setting belongs to the whole process, so it is put back at the end. The checks between
    // are EXPECTs, which do not leave the test before that.
    NSUserDefaults::standardUserDefaults()->setBool_forKey(true, NS("ReloadTransactionGraphOnEveryTransaction"));
    open();
    addContext("c2", "Home");
    Ref<NSError> error;
    EXPECT_TRUE(save(&error)) << storeStringOf(error);
    NSUserDefaults::standardUserDefaults()->setBool_forKey(false, NS("ReloadTransactionGraphOnEveryTransaction"));
}

TEST_F(XMLDataStoreTest, PostConnectionUpdatesSendOrphanedTasksToTheInboxAndSave) {
    writeTransaction("20200101000000=d0+p1.zip", "<task id=\"t1\"><inbox/><name>Orphan</name></task>");
    open();
    std::string path = cachePath()->UTF8String();
    close();
    // A row that no save would leave: no parent, no project, not in the inbox.
    sqlite3* database = nullptr;
    // The store is closed first, so the row is changed behind its back. The validators are left as
    // they were, and the reopening therefore keeps this cache instead of rebuilding a good one.
    ASSERT_EQ(sqlite3_open(path.c_str(), &database), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(database, "UPDATE Task SET inInbox = 0", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(database);
    open();
    EXPECT_FALSE(store->recached());
    store->performPostConnectionUpdates();
    Ref<NSError> error;
    id task = context()->fetchObjectWithPrimaryKey_entityName_error(NS("t1"), TQMTaskEntityName, &error);
    ASSERT_TRUE(cast<VYVObject>(task)) << storeStringOf(error);
    EXPECT_TRUE(cast<NSNumber>(task->valueForKey(TQMInInboxKey))->boolValue());
    // The update saves by itself: nothing is pending, and the third file, after the root and p1,
    // is the transaction with the correction.
    EXPECT_FALSE(context()->hasChanges());
    EXPECT_EQ(zipNames(documentPath()).size(), 3u);
}

}  // namespace

namespace {

// Random chains of transactions over a few contexts, with the state each prefix of the chain
// must give: a cache that applied a prefix and then rolls forward over the rest (one at a time,
// or merged), and a cache rebuilt from the whole log, all read the same rows.
TEST_F(XMLDataStoreTest, RollingForwardOneAtATimeMergedOrRebuildingAgree) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The generator's sequence for a seed is fixed by the C++ standard, and its values are
        // used with % and not through a distribution, whose results may differ between libraries.
        // A failing seed therefore gives the same chain everywhere.
        std::mt19937 random(seed);
        fs::remove_all(documentPath());
        fs::remove_all(folder.path("home"));
        fs::create_directories(documentPath());
        writeTransaction("00000000000000=ROOT+d0.zip", "<context id=\"c1\"><name>n0</name></context>");
        // The model the store is held against: key to name, changed in step with the elements
        // written below.
        std::map<std::string, std::string> state = {{"c1", "n0"}};
        std::vector<std::pair<std::string, std::string>> log;
        for (int index = 1; index <= 12; ++index) {
            std::string elements;
            std::set<std::string> touched;  // a transaction holds one element per object
            for (int change = 0; change < 3; ++change) {
                // Five keys, c1 to c5, for up to three changes in each of twelve transactions, so
                // that objects are often updated, deleted and inserted again.
                std::string key = "c" + std::to_string(1 + random() % 5);
                if (!touched.insert(key).second)
                    continue;
                std::string name = "n" + std::to_string(index) + "_" + std::to_string(change);
                // The operation follows from the model: an absent key is inserted, a present one
                // is updated about two times in three and otherwise deleted. No transaction
                // updates or deletes an object that is not there.
                if (!state.count(key)) {
                    elements += "<context id=\"" + key + "\"><name>" + name + "</name></context>";
                    state[key] = name;
                } else if (random() % 3) {
                    elements += "<context id=\"" + key + "\" op=\"update\"><name>" + name + "</name></context>";
                    state[key] = name;
                } else {
                    elements += "<context id=\"" + key + "\" op=\"delete\"/>";
                    state.erase(key);
                }
            }
            char date[15];
            // Eight digits and a six-digit index make fourteen characters, and the terminating
            // zero fills the fifteenth. Index 7 gives 20200101000007.
            snprintf(date, sizeof date, "20200101%06d", index);
            log.emplace_back(std::string(date) + "=d" + std::to_string(index - 1) + "+d" + std::to_string(index) + ".zip",
                             elements);
        }
        // The names after all twelve transactions, whichever way the log was cut. The intermediate
        // states are not compared.
        std::vector<std::string> expected;
        for (const auto& [key, name] : state)
            expected.push_back(name);
        std::sort(expected.begin(), expected.end());

        // The cut is from 1 to 6. Three more transactions are then taken singly, which makes at
        // most nine, so at least three of the twelve are left for the merged roll forward.
        size_t cut = 1 + random() % 6;
        for (size_t index = 0; index < cut; ++index)
            writeTransaction(log[index].first, log[index].second);
        open();
        for (size_t index = cut; index < cut + 3; ++index) {
            // Written and taken in one by one while the store is open, so each is applied to the
            // cache by itself.
            writeTransaction(log[index].first, log[index].second);
            Ref<NSError> error;
            EXPECT_TRUE(store->incorporateNewTransactionsFromDocumentURL_status_error(documentURL(), owner.get(), &error))
                << storeStringOf(error);
        }
        close();
        // The rest arrives while the store is closed, so the next open meets all of it at once.
        for (size_t index = cut + 3; index < log.size(); ++index)
            writeTransaction(log[index].first, log[index].second);
        open();
        EXPECT_FALSE(store->recached());
        EXPECT_EQ(contextNames(), expected);
        close();
        open(false);
        EXPECT_EQ(contextNames(), expected);
        close();
    }
}

}  // namespace

namespace {

// A pulled history that deletes a context and adds an action that refers to it: the delete before
// or after the action in one transaction, or in a transaction of its own before or after the
// action's. Rolling the cache forward and rebuilding it from the whole log give the same rows:
// the action holds what its element says, its reference to the deleted context is none, and no
// stand-in context is made. An element whose reference stands before its name (which a reader
// takes in turn, so that the name is not read) is read alike by both too.
TEST_F(XMLDataStoreTest, AReferenceToADeletedObjectReadsAlikeRolledForwardAndRebuilt) {
    const std::string deleteContext = "<context id=\"c1\" op=\"delete\"/>";
    const std::string addAction = "<task id=\"t1\"><inbox/><added>2020-01-01T00:00:00.000Z</added><name>Call</name>"
                                  "<context idref=\"c1\"/><flagged>true</flagged></task>";
    // The reference stands before the name here. These cases have wellFormed false, so the test
    // asks only that both readings agree, not what the name or the flag is.
    const std::string referenceFirst = "<task id=\"t1\"><inbox/><added>2020-01-01T00:00:00.000Z</added>"
                                       "<context idref=\"c1\"/><name>Call</name><flagged>true</flagged></task>";
    struct Case {
        const char* name;
        std::vector<std::string> transactions;
        bool wellFormed;
    } cases[] = {
        {"delete first in one transaction", {deleteContext + addAction}, true},
        {"delete last in one transaction", {addAction + deleteContext}, true},
        {"delete in the transaction before", {deleteContext, addAction}, true},
        {"delete in the transaction after", {addAction, deleteContext}, true},
        {"reference before the name, delete first", {deleteContext + referenceFirst}, false},
        {"reference before the name, delete last", {referenceFirst + deleteContext}, false},
    };
    // Dumps every row the context holds, so a difference in any column shows and not just one in
    // the names. The metadata entry describes the cache itself and is taken out of a mutable copy.
    auto rows = [&] {
        Ref<NSError> error;
        Ref<NSMutableDictionary> dump = cast<NSMutableDictionary>(context()->dumpAsDictionary(&error)->mutableCopy());
        dump->removeObjectForKey(NS("__metadata__"));
        return storeStringOf(dump);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(documentPath());
        fs::remove_all(folder.path("home"));
        fs::create_directories(documentPath());
        writeTransaction("00000000000000=ROOT+d0.zip", "<context id=\"c1\"><name>Office</name></context>");
        // Builds a cache that knows c1 from the root alone; the transactions written after the
        // close are then rolled forward by the next open.
        open();
        close();
        for (size_t index = 0; index < c.transactions.size(); ++index)
            writeTransaction("2020010100000" + std::to_string(index + 1) + "=d" + std::to_string(index) + "+d" +
                                 std::to_string(index + 1) + ".zip",
                             c.transactions[index]);
        open();
        EXPECT_FALSE(store->recached());
        std::string rolledForward = rows();
        // The context is gone, and no empty one was made in its place to satisfy the action's
        // reference.
        EXPECT_EQ(contextNames(), std::vector<std::string>{});
        Ref<NSError> error;
        id action = context()->fetchObjectWithPrimaryKey_entityName_error(NS("t1"), TQMTaskEntityName, &error);
        ASSERT_TRUE(cast<VYVObject>(action)) << storeStringOf(error);
        EXPECT_FALSE(action->valueForKey(TQMContextKey));
        if (c.wellFormed) {
            EXPECT_EQ(storeStringOf(action->valueForKey(TQMNameKey)), "Call");
            EXPECT_TRUE(cast<NSNumber>(action->valueForKey(TQMFlaggedKey))->boolValue());
        }
        close();
        open(false);
        EXPECT_EQ(rows(), rolledForward);
        close();
    }
}

// An action added after an inbox whose ranks leave no room at the end renumbers every action in
// the save that adds it: the transaction holds each renumbered action whole, as an update, and
// the new one with the save's dates, and the cache holds the same ranks.
TEST_F(XMLDataStoreTest, AnAddThatRenumbersTheInboxWritesEveryRenumberedActionAndTheNewOne) {
    // Replaces the root file that SetUp wrote under the same name. The two ranks are the last two
    // values of a signed 32-bit integer, so nothing fits after them.
    writeTransaction("00000000000000=ROOT+d0.zip",
                     "<task id=\"t0\"><inbox/><added>2024-01-01T00:00:00.000Z</added><name>First</name>"
                     "<rank>2147483646</rank><order>parallel</order></task>"
                     "<task id=\"t1\"><inbox/><added>2024-01-01T00:00:00.000Z</added><name>Second</name>"
                     "<rank>2147483647</rank><order>parallel</order></task>");
    open();
    Ref<TQMTask> added = TQMTask::createInboxInEditingContext(context());
    added->setName(NS("Third"));
    save();

    std::vector<std::string> names = zipNames(documentPath());
    ASSERT_EQ(names.size(), 2u);
    Ref<NSError> error;
    Ref<YJUnzipArchive> archive =
        YJUnzipArchive::initWithPath_error(NSString::stringWithUTF8String(documentPath() + "/" + names[1]), &error);
    ASSERT_TRUE(archive) << storeStringOf(error);
    Ref<NSData> data = archive->dataForEntry_error(static_cast<YJUnzipEntry*>(archive->entries()->objectAtIndex(0)), &error);
    ASSERT_TRUE(data) << storeStringOf(error);
    std::string contents(reinterpret_cast<const char*>(data->bytes()), data->length());
    // Skips whatever stands before the first action, leaving the elements and the closing tag to
    // be compared character by character.
    std::string body = contents.substr(contents.find("<task"));
    std::string key = storeStringOf(added->objectID()->primaryKey());
    std::smatch date;
    // The save's date and the new key cannot be known beforehand, so both are read back and put
    // into the expected text. [^<]+ cannot cross a tag, so the date found is the one directly
    // before the name Third.
    ASSERT_TRUE(std::regex_search(body, date, std::regex("<added>(2[^<]+)</added><name>Third"))) << body;
    EXPECT_NE(date[1], "2024-01-01T00:00:00.000Z");
    // The new ranks keep the order First, Second, Third: -1, 1431655764, 1789569706. The last is
    // halfway between 1431655764 and 2147483647, the largest rank. The renumbered actions carry
    // all their elements and their old dates, and the comparison fixes the order of the elements
    // too.
    EXPECT_EQ(body,
              "<task id=\"t1\" op=\"update\"><inbox/><added>2024-01-01T00:00:00.000Z</added><name>Second</name>"
              "<rank>1431655764</rank><order>parallel</order></task>"
              "<task id=\"t0\" op=\"update\"><inbox/><added>2024-01-01T00:00:00.000Z</added><name>First</name>"
              "<rank>-1</rank><order>parallel</order></task>"
              "<task id=\"" + key + "\"><inbox/><added>" + date[1].str() +
              "</added><name>Third</name><rank>1789569706</rank><order>parallel</order></task></vornix>\n");

    sqlite3* cache = nullptr;
    // A second connection beside the open store's sees committed rows only, so this reads what the
    // save has really put in the cache.
    ASSERT_EQ(sqlite3_open_v2(cachePath()->UTF8String().c_str(), &cache, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::vector<std::string> rows;
    // Each row becomes one string, with 1 or 0 for the comparisons. The dates are seconds since
    // the start of 2001: 2024-01-01 is 725760000, below 757000000, so the old actions give 0 and
    // the new one 1. Their added and modified dates are still equal, so renumbering did not count
    // as a modification.
    sqlite3_exec(
        cache,
        "SELECT persistentIdentifier || ' ' || rank || ' ' || (dateAdded = dateModified) || ' ' || "
        "(dateAdded > 757000000) FROM Task ORDER BY rank",
        [](void* into, int, char** values, char**) {
            // In SQL a null column makes the whole joined string null, which is shown as "NULL"
            // and fails the comparison. Returning 0 lets SQLite go on to the next row.
            static_cast<std::vector<std::string>*>(into)->push_back(values[0] ? values[0] : "NULL");
            return 0;
        },
        &rows, nullptr);
    sqlite3_close(cache);
    EXPECT_EQ(rows, (std::vector<std::string>{"t0 -1 1 0", "t1 1431655764 1 0", key + " 1789569706 1 1"}));
}

}  // namespace
