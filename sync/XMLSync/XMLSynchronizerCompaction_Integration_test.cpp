// Compaction after a sync: against a WebDAV folder whose server refuses the upload of the new
// root, and in a device process that the environment tells to skip it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "file-store/TestSupport/ApacheServer.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "sync/TestSupport/XMLTestDocuments.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLSync/TestSupport/FaultProxy.h"
#include "sync/XMLSync/TestSupport/SyncDeviceProcesses.h"
#include "sync/XMLSync/TestSupport/XMLSyncClientFiles.h"
#include "sync/XMLSync/TestSupport/XMLSyncTestStatus.h"
#include "sync/XMLSync/XMLSynchronizer.h"

using dav_test::ApacheServer;
using xml_test::zipNames;

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> history = {"00000000000000=ROOT+d0.zip", "20260101000000=d0+d1.zip",
                                          "20260102000000=d1+d2.zip", "20260103000000=d2+d3.zip"};

Ref<NSURL> urlOf(const std::string& text) { return NSURL::URLWithString(NSString::stringWithUTF8String(text)); }

class XMLSynchronizerCompaction_Integration : public ::testing::Test {
protected:
    void SetUp() override {
        TQMUseSourceTreeResources();
        fs::remove_all(served);
        fs::create_directories(served);
        for (const std::string& side : {local.path("db"), served.string()}) {
            fs::create_directories(side);
            for (size_t i = 0; i < history.size(); ++i)
                xml_test::writeTestTransaction(side, history[i],
                                               "<context id=\"c" + std::to_string(i) + "\"><name>Place</name></context>");
        }
        dav_test::run("chown -R www-data:www-data " + served.parent_path().string());
    }

    bool compact(const std::string& remote, Ref<NSError>* error) {
        Ref<NSDictionary> state = NSDictionary::dictionaryWithPairs(
            {{NS("clientIdentifier"), NS("thisDevice")}, {NS("tailIdentifiers"), NSArray::arrayWithObject(NS("d3"))}});
        return XMLSynchronizer::compactWithClientState_clientInfo_localDatabaseURL_remoteDatabaseURL_oldRemoteGraph_configuration_statusObject_error(
            state, nullptr, local.url("db/"), urlOf(remote), nullptr, XMLDataStore::createConfiguration(), status, error);
    }

    vorn_test::TemporaryFolder local{"vornix-compaction-dav"};
    fs::path served = ApacheServer::shared().root() / "compaction" / "db";
    std::string path = "/compaction/db/";
    Ref<sync_test::TestSyncStatus> status = make<sync_test::TestSyncStatus>();
};

TEST_F(XMLSynchronizerCompaction_Integration, AFailedUploadOfTheNewRootStopsBeforeEitherFolderIsCleaned) {
    Ref<NSError> error;
    {
        sync_test::FaultProxy proxy(ApacheServer::shared().port(), {"PUT:1:507"});
        EXPECT_FALSE(compact(proxy.url(path), &error));
    }
    ASSERT_TRUE(error);
    std::vector<std::string> localNames = history;
    localNames.insert(localNames.begin() + 1, "00000000000000=ROOT+d3.zip");
    EXPECT_EQ(zipNames(local.path("db")), localNames);
    EXPECT_EQ(zipNames(served.string()), history);

    // The next compaction finds the root written, uploads it and cleans both folders.
    error = nullptr;
    ASSERT_TRUE(compact(ApacheServer::shared().url(path), &error)) << error->description()->UTF8String();
    EXPECT_EQ(zipNames(local.path("db")), std::vector<std::string>{"00000000000000=ROOT+d3.zip"});
    EXPECT_EQ(zipNames(served.string()), std::vector<std::string>{"00000000000000=ROOT+d3.zip"});
}

// A device registers while the new root goes up: its client file is not there when the
// compaction first lists the server, and it names history the new root replaces. The compaction
// checks the client files again once the root is on the server, and takes the root back rather
// than deleting the history the device joined.
TEST_F(XMLSynchronizerCompaction_Integration, AClientThatRegistersWhileTheNewRootGoesUpKeepsItsHistory) {
    std::string proxyLog = local.path("proxy.log");
    std::string release = local.path("release");
    sync_test::FaultProxy proxy(ApacheServer::shared().port(), {"MOVE:1:hold"}, proxyLog, release);
    std::thread joining([&] {
        for (int wait = 0; wait < 1500 && !sync_test::faultProxyHeldAnAnswer(proxyLog); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        sync_test::writeClientFile(served.string(), "joiningDevice", "d1");
        std::ofstream(release).close();
    });
    Ref<NSError> error;
    bool compacted = compact(proxy.url(path), &error);
    joining.join();
    ASSERT_TRUE(compacted) << error->description()->UTF8String();
    EXPECT_EQ(zipNames(local.path("db")), std::vector<std::string>{"00000000000000=ROOT+d3.zip"});
    EXPECT_EQ(zipNames(served.string()), history);
}

// The setting is read from the environment once per process, so each run is a device process.
// The server starts with a copy of the device's history: both runs integrate, and only the
// second compacts.
TEST(XMLSynchronizerSkipCompaction_Integration, ARunWritesItsClientFileAndCompactsNothing) {
    sync_test::SyncDeviceProcesses devices("vornix-skip-compaction");
    devices.writeRoot("A");
    sync_test::DeviceRun edited = devices.edit("A", 5, 2);
    ASSERT_EQ(edited.status, 0) << edited.output;
    fs::path server = fs::path(devices.path("server")) / "db";
    fs::create_directories(server.parent_path());
    fs::copy(devices.folder("A"), server, fs::copy_options::recursive);
    std::set<std::string> before = sync_test::transactionNamesIn(devices.folder("A"));
    ASSERT_GE(before.size(), 2u);
    std::string url = "file://" + server.string() + "/";
    auto clientFiles = [&server] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(server))
            if (entry.path().extension() == ".client")
                names.push_back(entry.path().filename().string());
        return names;
    };

    sync_test::DeviceRun skipped = devices.sync("A", url, "XMLSynchronizerSkipCompaction=1");
    ASSERT_EQ(skipped.status, 0) << skipped.output;
    EXPECT_TRUE(skipped.lines("compacted").empty()) << skipped.output;
    EXPECT_EQ(sync_test::transactionNamesIn(devices.folder("A")), before);
    EXPECT_EQ(sync_test::transactionNamesIn(server), before);
    EXPECT_EQ(clientFiles().size(), 1u);

    // Without the setting the same history is compacted.
    sync_test::DeviceRun compacted = devices.sync("A", url);
    ASSERT_EQ(compacted.status, 0) << compacted.output;
    EXPECT_EQ(compacted.lines("compacted").size(), 1u) << compacted.output;
    EXPECT_EQ(sync_test::transactionNamesIn(devices.folder("A")).size(), 1u);
}

}  // namespace
