/*
 * Tests how the synchronizer folds the start of a transaction history into one new root and which
 * files it has to leave alone. The tests write small zips into temporary folders, run a compaction
 * or a cleanup, and compare the zip names left on disk with a list. The names carry the graph: a
 * date, the sources after the equals sign, and the transaction's own identifier after the last
 * plus sign. A client file names the tail its device has reached, and that tail limits how far the
 * folding may go.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "model/TestSupport/TQMTestDataStore.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "sync/TestSupport/XMLTestDocuments.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLData/XMLTransactionGraph.h"
#include "sync/XMLSync/TestSupport/XMLSyncClientFiles.h"
#include "sync/XMLSync/TestSupport/XMLSyncTestStatus.h"
#include "sync/XMLSync/XMLSyncErrors.h"
#include "sync/XMLSync/XMLSynchronizer.h"

namespace {

using xml_test::zipNames;

namespace fs = std::filesystem;

// The key and the name go in unescaped, so callers must pass text that is valid in XML as it
// stands.
std::string context(const char* key, const char* name) {
    return std::string("<context id=\"") + key + "\"><name>" + name + "</name></context>";
}

// A history of a root and three saves, each adding one context, in a local and a remote folder.
class XMLSynchronizerCompactionTest : public ::testing::Test {
protected:
    // Besides running before each test, this is called by hand in the joining client test to
    // rebuild both folders, so it must work more than once on the same fixture.
    void SetUp() override {
        TQMUseSourceTreeResources();
        // The preference is shared by the whole process. Without the reset, client information
        // cached by an earlier test could stand in for the files of this one.
        XMLSynchronizer::clientInfoCachePreference()->restoreDefaultValue();
        for (const char* side : {"local", "remote"}) {
            std::string path = folder.path(side);
            fs::create_directories(path);
            // The four files form a single chain, d0 to d3, in which each save names the one
            // before it as its only source. Both sides get the same files, so any later difference
            // between them comes from the code under test.
            xml_test::writeTestTransaction(path, "00000000000000=ROOT+d0.zip", context("c0", "Home"));
            xml_test::writeTestTransaction(path, "20260101000000=d0+d1.zip", context("c1", "Office"));
            xml_test::writeTestTransaction(path, "20260102000000=d1+d2.zip", context("c2", "Phone"));
            xml_test::writeTestTransaction(path, "20260103000000=d2+d3.zip", context("c3", "Errands"));
        }
    }

    // A client file of another device in the remote folder.
    void registerOtherClient(const char* identifier, const char* tail, double daysAgo, const std::string& remote = "remote") {
        // The client file goes to the remote side unless told otherwise. The tail is written as
        // given and need not exist in the history, which the lost device test relies on.
        sync_test::writeClientFile(folder.path(remote), identifier, tail, daysAgo);
    }

    // The compaction that follows a sync of this device, whose tail is given, with the folders.
    bool compactAfterSync(Ref<NSError>* error, const char* tail = "d3", NSURL* local = nullptr, NSURL* remote = nullptr) {
        // Builds the smallest state these tests need: an identifier for this device and an array
        // holding its one tail. The default tail d3 is the newest save that SetUp writes, so by
        // default this device has nothing left to apply.
        Ref<NSDictionary> state = NSDictionary::dictionaryWithPairs(
            {{NS("clientIdentifier"), NS("thisDevice")},
             {NS("tailIdentifiers"), NSArray::arrayWithObject(NSString::stringWithUTF8String(tail))}});
        // Wrapping the given pointer gives both arms of the conditional the same type, and the
        // reference holds the URL for the length of the call.
        Ref<NSURL> localURL = local ? Ref<NSURL>(local) : folder.url("local/");
        Ref<NSURL> remoteURL = remote ? Ref<NSURL>(remote) : folder.url("remote/");
        return XMLSynchronizer::compactWithClientState_clientInfo_localDatabaseURL_remoteDatabaseURL_oldRemoteGraph_configuration_statusObject_error(
            state, nullptr, localURL, remoteURL, nullptr, XMLDataStore::createConfiguration(), status, error);
    }

    // The names of the contexts in a transaction's "contents.xml", read by Python's zipfile.
    std::string contextNamesIn(const std::string& path) {
        // The entry is unzipped and, when it starts with the gzip marker, decompressed once more,
        // so both forms of contents can be read. Sorting the names frees the result from their
        // order in the document, and print ends it with the newline the expected strings carry.
        // The path stands in single quotes in the shell command and must not contain one.
        return vorn_test::commandOutput(
            "python3 -c 'import zipfile,gzip,re,sys; d=zipfile.ZipFile(sys.argv[1]).read(\"contents.xml\"); "
            "d=gzip.decompress(d) if d[:2]==b\"\\x1f\\x8b\" else d; "
            "print(\" \".join(sorted(n.decode() for n in re.findall(rb\"<name>([^<]*)</name>\", d))))' '" +
            path + "'");
    }

    vorn_test::TemporaryFolder folder{"vornix-compaction"};
    // Records what the synchronizer reports, and its repoint hook lets a test act in the middle of
    // a compaction. Each test gets a new fixture, so the events start out empty.
    Ref<sync_test::TestSyncStatus> status = make<sync_test::TestSyncStatus>();
};

// The local compaction is given no tails of other devices, so nothing holds it back: all four
// transactions, d0 to d3, become one root that ends at d3.
TEST_F(XMLSynchronizerCompactionTest, CompactsTheLocalHistoryIntoOneRootAndCleansUp) {
    Ref<NSError> error;
    ASSERT_TRUE(XMLSynchronizer::fullyCompactLocalDatabase_isDefaultDocument_configuration_compactHandler_error(
        folder.url("local/"), true, XMLDataStore::createConfiguration(), status, &error))
        << error->description()->UTF8String();
    EXPECT_EQ(zipNames(folder.path("local")), std::vector<std::string>{"00000000000000=ROOT+d3.zip"});
    EXPECT_EQ(status->events(), std::vector<std::string>{"compacted"});
    // One name from each of the four replaced files shows that the new root carries the whole
    // history and not just its last save.
    EXPECT_EQ(contextNamesIn(folder.path("local/00000000000000=ROOT+d3.zip")), "Errands Home Office Phone\n");

    // Nothing is left to compact.
    ASSERT_TRUE(XMLSynchronizer::fullyCompactLocalDatabase_isDefaultDocument_configuration_compactHandler_error(
        folder.url("local/"), true, XMLDataStore::createConfiguration(), status, &error));
    // The count is still the one from the first run: a call that finds nothing to do succeeds
    // without reporting a compaction.
    EXPECT_EQ(status->events().size(), 1u);
}

// Calls the folding step on its own, which writes the new root but leaves the old files in place.
// That is the state on disk after a stop halfway through.
TEST_F(XMLSynchronizerCompactionTest, AnInterruptedCompactionHandsItsRootOutAgain) {
    Ref<NSError> error;
    Ref<XMLTransactionGraph> graph = XMLTransactionGraph::initWithDocumentURL_error(folder.url("local/"), &error);
    Ref<NSDictionary> first;
    // Nailing d2 makes the new root end there: d0, d1 and d2 are folded, and d3 stays a separate
    // save on top.
    ASSERT_TRUE(XMLSynchronizer::_thread_compactLocalGraph_nailedTransactionIdentifiers_configuration_createdCompactedTransactionsDictionary_error(
        graph, NSArray::arrayWithObject(NS("d2")), XMLDataStore::createConfiguration(), &first, &error));
    ASSERT_TRUE(first);
    // Stopped before the cache was re-pointed and the old files deleted: the next run finds the
    // root written and still hands it out, then cleans up.
    graph = XMLTransactionGraph::initWithDocumentURL_error(folder.url("local/"), &error);
    // The graph has been read again from disk, so the second call sees the new root beside the
    // files it replaces and has to recognise it from the folder alone.
    Ref<NSDictionary> again;
    ASSERT_TRUE(XMLSynchronizer::_thread_compactLocalGraph_nailedTransactionIdentifiers_configuration_createdCompactedTransactionsDictionary_error(
        graph, NSArray::arrayWithObject(NS("d2")), XMLDataStore::createConfiguration(), &again, &error));
    ASSERT_TRUE(again);
    // The caller needs the same answer as the first time to finish the steps that were cut off. An
    // empty answer here would leave them undone.
    EXPECT_TRUE(again->isEqual(first));
    auto* replaced = cast<NSArray>(again->objectForKey(NS("00000000000000=ROOT+d2.zip")));
    ASSERT_TRUE(replaced);
    // The entry is keyed by the file name of the new root and lists the files it stands for: the
    // old root with d0, then d1 and d2.
    EXPECT_EQ(replaced->count(), 3u);
    // With the root in place the cleanup can tell which files are superseded. It removes those
    // three and keeps d3, whose source d2 is now the root's destination.
    ASSERT_TRUE(XMLSynchronizer::cleanupDocumentURL_error(folder.url("local/"), &error));
    EXPECT_EQ(zipNames(folder.path("local")),
              (std::vector<std::string>{"00000000000000=ROOT+d2.zip", "20260103000000=d2+d3.zip"}));
}

// The other device stands at d1, so only the old root and d1 may be folded. It still has to apply
// d2 and d3, and their files must survive on both sides even though this device is already at d3.
TEST_F(XMLSynchronizerCompactionTest, AfterASyncOtherClientsNailTheirTailsOnBothSides) {
    registerOtherClient("otherDevice", "d1", 0);
    Ref<NSError> error;
    ASSERT_TRUE(compactAfterSync(&error)) << error->description()->UTF8String();
    const std::vector<std::string> expected = {"00000000000000=ROOT+d1.zip", "20260102000000=d1+d2.zip",
                                               "20260103000000=d2+d3.zip"};
    EXPECT_EQ(zipNames(folder.path("local")), expected);
    EXPECT_EQ(zipNames(folder.path("remote")), expected);
    // Two folders were compacted, yet one event is expected for the whole run.
    EXPECT_EQ(status->events(), std::vector<std::string>{"compacted"});
}

// Histories with branches and joins, each in a local folder and a remote copy of it, compacted
// after a sync of this device while other devices' client files name their tails. The files that
// a client at its tail has not applied yet stay in both folders, and the tail stays reachable.
TEST_F(XMLSynchronizerCompactionTest, BranchedHistoriesKeepWhatEveryClientStillNeeds) {
    // One history with the devices that use it. The position of a name in the list also numbers
    // the context written into that file.
    struct Case {
        const char* what;
        std::vector<std::string> names;  // each transaction adds one context
        const char* ownTail;
        std::vector<std::pair<const char*, const char*>> others;  // client identifier and tail
        // The zips expected in both folders afterwards, in the order in which zipNames returns
        // them, since the vectors are compared element by element.
        std::vector<std::string> kept;
    };
    // The new root must lie in the past of every tail, and no kept file may name a source that was
    // folded away. In the second history the tails j1 and d2 share d0, d1 and d2, but x1 is made
    // from d1, so folding up to d2 would leave x1 without its source and the root ends at d1. In
    // the fourth, d3 and d2 share everything up to d2, join included, so five files become one. In
    // the last, only d0 is shared, and it is the root already.
    const Case cases[] = {
        {"two clients on different branches: the prefix ends where they part",
         {"00000000000000=ROOT+d0.zip", "20260101000000=d0+d1.zip", "20260102000000=d1+a1.zip",
          "20260103000000=d1+b1.zip"},
         "a1",
         {{"otherDevice", "b1"}},
         {"00000000000000=ROOT+d1.zip", "20260102000000=d1+a1.zip", "20260103000000=d1+b1.zip"}},
        {"a branch that leaves the prefix: it ends where the branch leaves",
         {"00000000000000=ROOT+d0.zip", "20260101000000=d0+d1.zip", "20260102000000=d1+d2.zip",
          "20260103000000=d1+x1.zip", "20260104000000=d2+x1+j1.zip"},
         "j1",
         {{"otherDevice", "d2"}},
         {"00000000000000=ROOT+d1.zip", "20260102000000=d1+d2.zip", "20260103000000=d1+x1.zip",
          "20260104000000=d2+x1+j1.zip"}},
        {"a branch from the root's destination that a join closes: all of it goes",
         {"00000000000000=ROOT+d0.zip", "20260101000000=d0+d1.zip", "20260102000000=d0+x1.zip",
          "20260103000000=d1+x1+j1.zip"},
         "j1",
         {},
         {"00000000000000=ROOT+j1.zip"}},
        {"a join inside the prefix",
         {"00000000000000=ROOT+d0.zip", "20260101000000=d0+a1.zip", "20260102000000=d0+b1.zip",
          "20260103000000=a1+b1+j1.zip", "20260104000000=j1+d2.zip", "20260105000000=d2+d3.zip"},
         "d3",
         {{"otherDevice", "d2"}},
         {"00000000000000=ROOT+d2.zip", "20260105000000=d2+d3.zip"}},
        {"a client file that names a transaction on a side branch",
         {"00000000000000=ROOT+d0.zip", "20260101000000=d0+d1.zip", "20260102000000=d1+d2.zip",
          "20260103000000=d1+x1.zip", "20260104000000=d2+x1+j1.zip", "20260105000000=j1+d3.zip"},
         "d3",
         {{"sideDevice", "x1"}, {"otherDevice", "j1"}},
         {"00000000000000=ROOT+d1.zip", "20260102000000=d1+d2.zip", "20260103000000=d1+x1.zip",
          "20260104000000=d2+x1+j1.zip", "20260105000000=j1+d3.zip"}},
        {"a branch that no client has passed the start of: nothing is compacted",
         {"00000000000000=ROOT+d0.zip", "20260101000000=d0+d1.zip", "20260102000000=d0+x1.zip",
          "20260103000000=d1+x1+j1.zip"},
         "j1",
         {{"sideDevice", "x1"}, {"otherDevice", "d1"}},
         {"00000000000000=ROOT+d0.zip", "20260101000000=d0+d1.zip", "20260102000000=d0+x1.zip",
          "20260103000000=d1+x1+j1.zip"}},
    };
    // Numbers the folders, so that the files of one history never mix with those of the next.
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The client files of every case are named alike: none is read from another's cache.
        XMLSynchronizer::clientInfoCachePreference()->restoreDefaultValue();
        std::string base = "branched" + std::to_string(index++);
        std::string local = folder.path(base + "/local"), remote = folder.path(base + "/remote");
        // Every context has its own key, c0, c1 and so on, while the name is the same throughout:
        // these cases check which files survive, not what they contain.
        for (const std::string& side : {local, remote}) {
            fs::create_directories(side);
            for (size_t i = 0; i < c.names.size(); ++i)
                xml_test::writeTestTransaction(side, c.names[i], context(("c" + std::to_string(i)).c_str(), "Place"));
        }
        // Other devices register on the remote side only, yet their tails must hold back the local
        // folder as well.
        for (const auto& [identifier, tail] : c.others)
            registerOtherClient(identifier, tail, 0, base + "/remote");

        // What a client at each tail has still to apply: every transaction that is not its own
        // or one of its ancestors.
        std::vector<std::string> tails = {c.ownTail};
        for (const auto& other : c.others)
            tails.push_back(other.second);
        Ref<NSError> error;
        // The graph has to be read before the compaction, because afterwards the folded files are
        // gone and the original ancestry can no longer be worked out from the folder.
        Ref<XMLTransactionGraph> before = XMLTransactionGraph::initWithDocumentURL_error(folder.url(base + "/local/"), &error);
        ASSERT_TRUE(before);
        // Maps each tail to the files its client still has to fetch. In the first history a client
        // at a1 lacks the b1 file, and a client at b1 lacks the a1 file.
        std::map<std::string, std::vector<std::string>> pending;
        for (const std::string& tail : tails) {
            // The set has to include the tail's own transaction. In the third history j1 is folded
            // into the root and its file disappears, which the check below would otherwise count
            // as a loss.
            Ref<NSSet> applied = before->antecedentTransactionsForTransactionIdentifier(NSString::stringWithUTF8String(tail));
            for (const id& transaction : *before->orderedTransactions())
                if (!applied->containsObject(transaction))
                    pending[tail].push_back(cast<XMLTransaction>(transaction)->fileName()->UTF8String());
        }

        ASSERT_TRUE(compactAfterSync(&error, c.ownTail, folder.url(base + "/local/"), folder.url(base + "/remote/")))
            << error->description()->UTF8String();
        // Checks the result in two ways: against the exact list, and against the rule behind it,
        // worked out from the graph before the compaction. A mistake in a hand-written list then
        // shows up as a disagreement.
        for (const std::string& side : {local, remote}) {
            EXPECT_EQ(zipNames(side), c.kept) << side;
            Ref<XMLTransactionGraph> after = XMLTransactionGraph::initWithDocumentURL_error(
                NSURL::fileURLWithPath(NSString::stringWithUTF8String(side + "/")), &error);
            ASSERT_TRUE(after) << error->description()->UTF8String();
            for (const std::string& tail : tails) {
                EXPECT_TRUE(after->transactionIdentifierReachable(NSString::stringWithUTF8String(tail))) << tail;
                // A tail with nothing left to apply has no entry yet. The lookup then creates an
                // empty list and the loop does nothing.
                for (const std::string& name : pending[tail])
                    EXPECT_TRUE(fs::exists(side + "/" + name)) << tail << " still needs " << name;
            }
        }
    }
}

// The remote side stops at d1 and so does not hold everything the new root at d3 stands for. The
// local folder is compacted all the same, the remote one is left as it is, and the run still
// counts as a success.
TEST_F(XMLSynchronizerCompactionTest, ARemoteCopyThatCannotReachTheNewRootKeepsItsHistory) {
    fs::remove(folder.path("remote/20260102000000=d1+d2.zip"));
    fs::remove(folder.path("remote/20260103000000=d2+d3.zip"));
    Ref<NSError> error;
    ASSERT_TRUE(compactAfterSync(&error)) << error->description()->UTF8String();
    EXPECT_EQ(zipNames(folder.path("local")), std::vector<std::string>{"00000000000000=ROOT+d3.zip"});
    EXPECT_EQ(zipNames(folder.path("remote")),
              (std::vector<std::string>{"00000000000000=ROOT+d0.zip", "20260101000000=d0+d1.zip"}));
}

// A device joins while the compaction runs: its client file appears after the client files were
// read, while the cache is re-pointed. A joining copy from before the last save must keep the
// remote history it holds; one at the newest tail lets the remote compaction go ahead.
TEST_F(XMLSynchronizerCompactionTest, AClientThatJoinsDuringTheCompactionKeepsTheRemoteHistoryItHolds) {
    // Taken while the folders are as SetUp left them, as the result expected when the remote side
    // may not be touched.
    const std::vector<std::string> wholeHistory = zipNames(folder.path("remote"));
    // Both pairs deduce to the same type, a C string and a vector, which the braced list needs in
    // order to be iterated.
    for (const auto& [tail, remoteKept] : {std::pair{"d1", wholeHistory},
                                           std::pair{"d3", std::vector<std::string>{"00000000000000=ROOT+d3.zip"}}}) {
        SCOPED_TRACE(tail);
        // The first round leaves a compacted local folder and the joining device's client file
        // behind. Unless both folders are emptied, the second round would find that client from
        // the start instead of meeting it midway.
        for (const char* side : {"local", "remote"})
            fs::remove_all(folder.path(side));
        SetUp();
        // The hook is kept by the status object beyond this statement, so it captures its own copy
        // of the tail pointer, which points to a string literal.
        status->repoint = [this, joiningTail = tail](NSDictionary*) {
            registerOtherClient("joiningDevice", joiningTail, 0);
        };
        Ref<NSError> error;
        ASSERT_TRUE(compactAfterSync(&error)) << error->description()->UTF8String();
        // The local folder is folded up to d3 in both rounds: the newcomer's tail decides only
        // what happens to the remote side.
        EXPECT_EQ(zipNames(folder.path("local")), std::vector<std::string>{"00000000000000=ROOT+d3.zip"});
        EXPECT_EQ(zipNames(folder.path("remote")), remoteKept);
    }
}

// No transaction is called gone, so there is no telling what this client still needs. The run must
// fail before it touches the local folder, where all four files remain.
TEST_F(XMLSynchronizerCompactionTest, AClientThatReachesNothingStopsCompaction) {
    registerOtherClient("lostDevice", "gone", 0);
    Ref<NSError> error;
    EXPECT_FALSE(compactAfterSync(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 37);
    EXPECT_EQ(zipNames(folder.path("local")).size(), 4u);
}

TEST_F(XMLSynchronizerCompactionTest, LeftoversThatCannotBeOrderedStopTheCleanupWithCode36) {
    // A compacted root beside leftovers of the old history that feed each other (e1 and f1 each
    // made from the other): neither can go first, so the cleanup deletes nothing and says why.
    std::string local = folder.path("local");
    // The chain from SetUp would give the leftovers an order, so this test starts from an empty
    // folder.
    fs::remove_all(local);
    fs::create_directories(local);
    xml_test::writeTestTransaction(local, "00000000000000=ROOT+d0.zip", context("c0", "Home"));
    xml_test::writeTestTransaction(local, "20260101000000=d0+e1.zip", context("c1", "Office"));
    xml_test::writeTestTransaction(local, "20260102000000=e1+f1.zip", context("c2", "Phone"));
    xml_test::writeTestTransaction(local, "20260103000000=f1+e1.zip", context("c3", "Errands"));
    // The new root ends at d2 and d3 builds on it. Neither leads back to d0, e1 or f1, which makes
    // those files leftovers.
    xml_test::writeTestTransaction(local, "00000000000000=ROOT+d2.zip", context("c0", "Home"));
    xml_test::writeTestTransaction(local, "20260104000000=d2+d3.zip", context("c4", "Garden"));
    // Both calls below have to leave exactly this list, so a cleanup that removes some files
    // before it fails is caught too.
    const std::vector<std::string> before = zipNames(local);

    Ref<NSError> error;
    // The traversal is called directly first, to look closely at the error it builds. The full
    // cleanup further down has to pass on the same code.
    EXPECT_FALSE(XMLSynchronizer::cleanupDeletionTraversalWithDocumentURL_error(folder.url("local/"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain()->UTF8String(), std::string(XMLDataErrorDomain->UTF8String()));
    EXPECT_EQ(error->code(), 36);
    EXPECT_NE(error->localizedFailureReason()->UTF8String().find("no un-deleted sources"), std::string::npos);
    ASSERT_TRUE(cast<NSArray>(error->userInfo()->objectForKey(NS("toDelete"))));
    EXPECT_EQ(cast<NSArray>(error->userInfo()->objectForKey(NS("toDelete")))->count(), 2u);

    // Cleared so that the next check can only be met by an error from the second call.
    error = nullptr;
    EXPECT_FALSE(XMLSynchronizer::cleanupDocumentURL_error(folder.url("local/"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 36);
    EXPECT_EQ(zipNames(local), before);
}

}  // namespace
