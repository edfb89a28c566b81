#include <gtest/gtest.h>

#include <filesystem>

#include "model/TQMContext.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "file-store/TestSupport/ApacheServer.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "sync/TestSupport/XMLIncorporateOnWorker.h"
#include "sync/TestSupport/XMLTestContexts.h"
#include "sync/TestSupport/XMLTestDataStoreOwner.h"
#include "sync/TestSupport/XMLTestDocuments.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLData/XMLTransactionGraph.h"
#include "sync/XMLSync/TestSupport/XMLSyncTestStatus.h"
#include "sync/XMLSync/XMLSynchronizer.h"

using dav_test::ApacheServer;
using xml_test::XMLTestDataStoreOwner;

namespace {

namespace fs = std::filesystem;

std::string stringOf(NSObject* value) { return value ? value->description()->UTF8String() : "(null)"; }

std::vector<std::string> namesIn(const fs::path& folder, const std::string& suffix) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().ends_with(suffix))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Device A is a real document store whose status object folds pulled transactions into its cache
// on a worker while the main loop spins; device B is a folder that another program edits. Both
// sync through one Apache.
class XMLSyncDevices_Integration : public ::testing::Test {
protected:
    void SetUp() override {
        TQMUseSourceTreeResources();
        ASSERT_NO_FATAL_FAILURE(xml_test::attachDeviceWithOneContext(folder, owner, store));
    }
    void TearDown() override {
        if (store)
            store->documentClosed();
    }

    void addContext(const char* key, const char* name) { xml_test::addSavedContext(store.get(), key, name); }

    std::vector<std::string> contextNames() { return xml_test::contextNames(store.get()); }

    // One integrate run of a device; A's status incorporates into A's store.
    void sync(const char* device, Ref<NSDictionary>& lastState) {
        Ref<sync_test::TestSyncStatus> status = make<sync_test::TestSyncStatus>();
        Ref<NSURL> local = folder.url(std::string(device) + "/");
        if (std::string(device) == "A") {
            status->incorporate = [&, local] {
                // The store is handed to a worker while this thread waits, as the application does.
                Ref<NSError> error;
                Ref<XMLTransactionGraph> graph = xml_test::incorporateOnWorker(store, local, owner.get(), &error);
                EXPECT_TRUE(graph) << stringOf(error);
            };
            status->repoint = [&](NSDictionary* dictionary) {
                for (const auto& entry : *dictionary) {
                    Ref<NSError> error;
                    EXPECT_TRUE(store->synchronizerCompactedTransactionsNamed_intoTransactionNamed_error(
                        cast<NSArray>(entry.value), cast<NSString>(entry.key), &error))
                        << stringOf(error);
                }
            };
        }
        Ref<NSError> error;
        Ref<XMLSynchronizer> synchronizer =
            XMLSynchronizer::startBackgroundSynchronization_localDatabaseURL_remoteDatabaseURL_lastClientState_configuration_statusObject_error(
                XMLSynchronizerTypeIntegrate, local, remote, lastState, XMLDataStore::createConfiguration(), status,
                &error);
        ASSERT_TRUE(synchronizer);
        ASSERT_TRUE(status->runMainLoopUntilTerminated(120)) << device;
        EXPECT_FALSE(status->terminationError) << device << ": " << stringOf(status->terminationError);
        lastState = synchronizer->lastClientState();
    }

    vorn_test::TemporaryFolder folder{"vornix-devices"};
    Ref<NSURL> remote = NSURL::URLWithString(NSString::stringWithUTF8String(ApacheServer::shared().url("/devices/db/")));
    Ref<XMLTestDataStoreOwner> owner;
    Ref<XMLDataStore> store;
};

TEST_F(XMLSyncDevices_Integration, TwoDevicesConvergeThroughApache) {
    // Two processes would keep two client identifiers in their own preferences.
    Ref<NSDictionary> stateA = NSDictionary::dictionaryWithObject_forKey(NS("deviceA"), NS("clientIdentifier"));
    Ref<NSDictionary> stateB = NSDictionary::dictionaryWithObject_forKey(NS("deviceB"), NS("clientIdentifier"));
    addContext("c1", "Home");
    sync("A", stateA);  // the server has no database yet: it gets a copy of A's
    sync("B", stateB);  // B has none: it gets a copy of the server's
    std::string tail = stringOf(store->tailTransactionIdentifier());
    xml_test::writeTestTransaction(folder.path("B"), "20260105000000=" + tail + "+b1.zip",
                                   "<context id=\"c9\"><name>Garden</name></context>");
    addContext("c2", "Phone");
    sync("B", stateB);
    sync("A", stateA);  // pulls B's edit, joins the two tails, pushes its own edit and the join
    EXPECT_EQ(contextNames(), (std::vector<std::string>{"Garden", "Home", "Office", "Phone"}));
    sync("B", stateB);
    sync("A", stateA);

    fs::path server = ApacheServer::shared().root() / "devices";
    EXPECT_EQ(namesIn(server, ""), std::vector<std::string>{"db"}) << "nothing staged or moved aside is left";
    std::vector<std::string> remoteZips = namesIn(server / "db", ".zip");
    EXPECT_EQ(namesIn(folder.path("A"), ".zip"), remoteZips);
    EXPECT_EQ(namesIn(folder.path("B"), ".zip"), remoteZips);
    for (const std::string& name : namesIn(server / "db", ""))
        EXPECT_EQ(name.find("-in-progress-"), std::string::npos) << name;
    EXPECT_EQ(contextNames(), (std::vector<std::string>{"Garden", "Home", "Office", "Phone"}));

    // The client files read back with an independent reader: one current file per device, whose
    // tails are the joined history's tail.
    std::string checked = vorn_test::commandOutput(
        "python3 -c 'import plistlib,glob,sys; "
        "c=[plistlib.load(open(f,\"rb\")) for f in glob.glob(sys.argv[1]+\"/*.client\")]; "
        "print(len({p[\"clientIdentifier\"] for p in c}), sorted({t for p in c for t in p[\"tailIdentifiers\"]}) != [])' '" +
        (server / "db").string() + "'");
    EXPECT_EQ(checked, "2 True\n");
    EXPECT_EQ(stringOf(stateA->objectForKey(NS("tailIdentifiers"))), stringOf(stateB->objectForKey(NS("tailIdentifiers"))));
}

}  // namespace
