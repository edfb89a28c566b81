/*
 * Runs whole syncs between a local and a remote folder and checks what each side holds afterwards.
 * A test writes small transaction files whose names alone form the history, then calls sync, which
 * starts the run and serves the main loop until the run has terminated. The client state from one
 * sync is kept in the fixture and handed to the next, so consecutive calls behave like one device
 * syncing repeatedly. Results are read from the folder listings, the recorded events, that state
 * and the returned error, which is null on success.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/TestSupport/TQMTestDataStore.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLSync/TestSupport/XMLSyncTestStatus.h"
#include "sync/XMLSync/XMLSyncErrors.h"
#include "sync/XMLSync/XMLSynchronizer.h"

namespace {

namespace fs = std::filesystem;

// Sorted so that the listings of two folders can be compared directly, since directory order is
// unspecified. The suffix separates transactions from the client files that a sync leaves in the
// remote folder.
std::vector<std::string> synchronizedNamesIn(const std::string& path, const std::string& suffix = ".zip") {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) {
        std::string name = entry.path().filename().string();
        if (name.ends_with(suffix))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Two document folders synced through the sync run, as a device and its server folder. The graph
// reads names only, so transactions are small files of text; a join is a real transaction.
class XMLSynchronizerTest : public ::testing::Test {
protected:
    void SetUp() override { TQMUseSourceTreeResources(); }

    // The text starts with the folder's name, so files of the same name differ in content between
    // the two sides. Calling it again for a folder adds files and keeps those already there.
    void files(const std::string& folderName, std::initializer_list<const char*> names) {
        fs::create_directories(folder.path(folderName));
        for (const char* name : names)
            std::ofstream(folder.path(folderName + "/" + name)) << folderName << " " << name;
    }

    // Runs one sync of the type on its own thread while this (main) thread serves its reports.
    Ref<NSError> sync(XMLSynchronizerType type = XMLSynchronizerTypeIntegrate) {
        // A new status for each run, so the events, percentages and error read afterwards belong
        // to the latest sync only.
        status = make<sync_test::TestSyncStatus>();
        Ref<NSError> error;
        Ref<XMLSynchronizer> synchronizer =
            XMLSynchronizer::startBackgroundSynchronization_localDatabaseURL_remoteDatabaseURL_lastClientState_configuration_statusObject_error(
                type, folder.url("local/"), folder.url("remote/"), lastState, XMLDataStore::createConfiguration(),
                status, &error);
        EXPECT_TRUE(synchronizer);
        EXPECT_TRUE(status->runMainLoopUntilTerminated(60));
        // Read after the run has terminated and passed to the next sync. A test that needs another
        // starting point sets lastState itself before calling.
        lastState = synchronizer->lastClientState();
        return status->terminationError;
    }

    vorn_test::TemporaryFolder folder{"vornix-sync-run"};
    Ref<NSDictionary> lastState;
    Ref<sync_test::TestSyncStatus> status;
};

// Even with nothing to copy, the run registers its client in the remote folder and records the
// tail b.
TEST_F(XMLSynchronizerTest, EqualFoldersCopyNothingAndRegisterTheClient) {
    files("local", {"00000000000000=R+a.zip", "20260101000000=a+b.zip"});
    files("remote", {"00000000000000=R+a.zip", "20260101000000=a+b.zip"});
    EXPECT_FALSE(sync());
    EXPECT_EQ(synchronizedNamesIn(folder.path("local")), synchronizedNamesIn(folder.path("remote")));
    EXPECT_EQ(synchronizedNamesIn(folder.path("local")).size(), 2u);
    EXPECT_EQ(synchronizedNamesIn(folder.path("remote"), ".client").size(), 1u);
    std::vector<std::string> events = status->events();
    EXPECT_EQ(events.front(), "started");
    EXPECT_NE(std::find(events.begin(), events.end(), "willFinish"), events.end());
    EXPECT_TRUE(lastState->objectForKey(NS("tailIdentifiers"))->isEqual(NSArray::arrayWithObject(NS("b"))));
    EXPECT_EQ(status->percents.back(), 1.0f);
}

// Both sides continue a, one with local1 and the other with remote1. After the sync each holds
// four files: the root, the two branches and a join that makes them one history again.
TEST_F(XMLSynchronizerTest, DivergedFoldersPullJoinAndPush) {
    files("local", {"00000000000000=R+a.zip", "20260101000000=a+local1.zip"});
    files("remote", {"00000000000000=R+a.zip", "20260101000001=a+remote1.zip"});
    EXPECT_FALSE(sync());
    std::vector<std::string> local = synchronizedNamesIn(folder.path("local"));
    EXPECT_EQ(local, synchronizedNamesIn(folder.path("remote")));
    ASSERT_EQ(local.size(), 4u);
    std::string join;
    for (const std::string& name : local)
        if (name.find("=local1+remote1+") != std::string::npos)
            join = name;
    ASSERT_FALSE(join.empty()) << "the join names both tails, sorted, as its sources";
    // Takes what lies between the last plus sign and the extension. For a name ending in +xyz.zip,
    // the part from the plus sign on has 8 characters; taking off 5, for the sign and .zip, leaves
    // the 3 of xyz.
    std::string joinIdentifier = join.substr(join.rfind('+') + 1, join.size() - join.rfind('+') - 5);
    EXPECT_TRUE(lastState->objectForKey(NS("tailIdentifiers"))
                    ->isEqual(NSArray::arrayWithObject(NSString::stringWithUTF8String(joinIdentifier))));
    std::vector<std::string> events = status->events();
    // The join is expected among both the pulled and the pushed transactions, since it is new to
    // both folders. Only presence is checked, not the order of the reports.
    for (const std::string& expected : {std::string("pulled remote1"), "pulled " + joinIdentifier, std::string("pushed local1"),
                                        "pushed " + joinIdentifier})
        EXPECT_NE(std::find(events.begin(), events.end(), expected), events.end()) << expected;

    // The next sync finds one tail on each side and writes no further join.
    EXPECT_FALSE(sync());
    // A second join would raise the count to five.
    EXPECT_EQ(synchronizedNamesIn(folder.path("local")).size(), 4u);
}

// Locally b is a tail, but the remote has a transaction from b to c. Over both folders c is the
// only tail, so the pull brings three files; a join would have made a fourth.
TEST_F(XMLSynchronizerTest, ATailTheOtherSideContinuedIsNoJoinSource) {
    files("local", {"00000000000000=R+a.zip", "20260101000000=a+b.zip"});
    files("remote", {"00000000000000=R+a.zip", "20260101000000=a+b.zip", "20260101000001=b+c.zip"});
    EXPECT_FALSE(sync());
    EXPECT_EQ(synchronizedNamesIn(folder.path("local")).size(), 3u);
    EXPECT_TRUE(lastState->objectForKey(NS("tailIdentifiers"))->isEqual(NSArray::arrayWithObject(NS("c"))));
}

// Goes through three states in turn: neither folder exists, which is an error; only local exists;
// only remote exists. The last two must fill the missing side from the other.
TEST_F(XMLSynchronizerTest, AMissingSideBecomesACopyOfTheOther) {
    Ref<NSError> error = sync();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), XMLSyncErrorNoDatabase);

    files("local", {"00000000000000=R+a.zip", "20260101000000=a+b.zip"});
    EXPECT_FALSE(sync());
    EXPECT_EQ(synchronizedNamesIn(folder.path("remote")), synchronizedNamesIn(folder.path("local")));
    EXPECT_EQ(synchronizedNamesIn(folder.path("remote"), ".client").size(), 1u);

    // The client state of the previous sync is still passed in, so a local folder that is gone
    // altogether counts as missing and not as a local reset.
    fs::remove_all(folder.path("local"));
    EXPECT_FALSE(sync());
    EXPECT_EQ(synchronizedNamesIn(folder.path("local")).size(), 2u);
    EXPECT_EQ(synchronizedNamesIn(folder.root(), "").size(), 2u) << "nothing staged or moved aside is left";
}

// The first two cases fail on the names alone: different roots R and S, then one root R with no
// transaction in common. The two resets need the last client state as well, because a side that
// lacks b could otherwise simply be behind, as in the test where the remote continued b.
TEST_F(XMLSynchronizerTest, DesyncErrors) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> local;
        std::initializer_list<const char*> remote;
        // The tail the device is said to have recorded at its last sync; null stands for a device
        // that has no earlier state.
        const char* lastTail;
        NSInteger code;
    };
    const Case cases[] = {
        {"unrelated roots", {"00000000000000=R+a.zip"}, {"00000000000000=S+a.zip"}, nullptr, XMLSyncErrorUnrelatedDatabases},
        {"no shared transaction", {"00000000000000=R+a.zip"}, {"00000000000000=R+z.zip"}, nullptr, XMLSyncErrorNoCommonHistory},
        {"remote reset",
         {"00000000000000=R+a.zip", "20260101000000=a+b.zip"},
         {"00000000000000=R+a.zip"},
         "b",
         XMLSyncErrorRemoteReset},
        {"local reset",
         {"00000000000000=R+a.zip"},
         {"00000000000000=R+a.zip", "20260101000000=a+b.zip"},
         "b",
         XMLSyncErrorLocalReset},
    };
    for (const Case& c : cases) {
        fs::remove_all(folder.path("local"));
        fs::remove_all(folder.path("remote"));
        files("local", c.local);
        files("remote", c.remote);
        // Set for every case, because the sync of the case before has overwritten it.
        lastState = c.lastTail ? NSDictionary::dictionaryWithObject_forKey(
                                     NSArray::arrayWithObject(NSString::stringWithUTF8String(c.lastTail)), NS("tailIdentifiers"))
                               : nullptr;
        Ref<NSError> error = sync();
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->code(), c.code) << c.name;
        // A refused run must not register the device with the remote.
        EXPECT_EQ(synchronizedNamesIn(folder.path("remote"), ".client").size(), 0u) << c.name;
    }
}

}  // namespace
