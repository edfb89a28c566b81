// Compaction as the sync location allows it: a Bonjour client compacts its own folder and leaves
// the server's alone, and the default document is never fully compacted while a location is set.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/Preferences/TQPreference.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "sync/Manager/XMLSyncManager.h"
#include "sync/TestSupport/XMLTestDocuments.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLSync/TestSupport/XMLSyncTestStatus.h"
#include "sync/XMLSync/XMLSyncClient.h"

namespace {

using xml_test::zipNames;

// Each name gives the predecessor after "=" and the transaction's own identifier after "+", so the
// four files form the chain ROOT, d0, d1, d2, d3.
const std::vector<std::string> history = {"00000000000000=ROOT+d0.zip", "20260101000000=d0+d1.zip",
                                          "20260102000000=d1+d2.zip", "20260103000000=d2+d3.zip"};
// d0 and d1 are folded into a new root that ends at d1. The files after it stay, because the other
// device stands at d1 and still needs the steps to d2 and d3.
const std::vector<std::string> compacted = {"00000000000000=ROOT+d1.zip", "20260102000000=d1+d2.zip",
                                            "20260103000000=d2+d3.zip"};

// The same history of a root and three saves on both sides; another device last synced at d1.
class SyncLocationCompaction : public ::testing::Test {
protected:
    void SetUp() override { TQMUseSourceTreeResources(); }

    // The two folders of a case, under its own name.
    void prepare(const std::string& name) {
        local = name + "/local";
        remote = name + "/remote";
        for (const std::string& side : {local, remote}) {
            std::filesystem::create_directories(folder.path(side));
            // Each transaction gets a context of its own, c0 to c3, so none of them touches an
            // object of another.
            for (size_t index = 0; index < history.size(); ++index)
                xml_test::writeTestTransaction(folder.path(side), history[index],
                                               "<context id=\"c" + std::to_string(index) + "\"><name>n</name></context>");
        }
        // The state of the other device. Its tail d1 is what keeps compaction from folding d2 and
        // d3 as well.
        Ref<NSDictionary> other = NSDictionary::dictionaryWithPairs({
            {XMLSyncClientIdentifierKey, NS("otherDevice")},
            {XMLSyncClientTailIdentifiersKey, NSArray::arrayWithObject(NS("d1"))},
            {XMLSyncClientLastSyncDateKey, NSDate::date()},
        });
        Ref<NSError> error;
        Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList_format_options_error(
            other, NSPropertyListXMLFormat_v1_0, 0, &error);
        // Written to the remote side only, under the name derived from the state itself. The
        // temporary stream closes at the end of the statement, so the file is complete before a
        // compaction reads it.
        std::ofstream(folder.path(remote + "/" + std::string(XMLSyncClientFileName(other)->UTF8String())), std::ios::binary)
            .write(reinterpret_cast<const char*>(data->bytes()), static_cast<std::streamsize>(data->length()));
    }
    void TearDown() override {
        // The preference belongs to the process and not to the fixture, so a location left set
        // would carry over into the next test.
        TQPreference::preferenceForKey(XMLSyncRemoteDatabaseURIPreference)->restoreDefaultValue();
    }

    // Null turns syncing off. The function returns void because ASSERT_TRUE needs that, and a
    // failure here leaves only this helper, not the test that called it.
    static void setLocation(const char* uri) {
        Ref<NSError> error;
        ASSERT_TRUE(XMLSyncManager::setSyncURI_error(
            uri ? NSURL::URLWithString(NSString::stringWithUTF8String(uri)) : nullptr, &error))
            << error;
    }

    vorn_test::TemporaryFolder folder{"vornix-location-compaction"};
    std::string local;
    std::string remote;
    Ref<sync_test::TestSyncStatus> status = make<sync_test::TestSyncStatus>();
};

}  // namespace

TEST_F(SyncLocationCompaction, ABonjourClientLeavesTheServersFolderAlone) {
    struct Case {
        const char* location;
        bool remoteCompacted;
    };
    for (Case c : {Case{"x-vornix-sync:///client/srv1", false}, Case{"file:///srv/Vornix.vornx", true}}) {
        // Each case gets folders of its own, since the first one has already compacted its local
        // side.
        prepare(c.remoteCompacted ? "other" : "bonjour");
        setLocation(c.location);
        // This device is up to date at d3, so the older tail d1 of the other device sets the
        // limit.
        Ref<NSDictionary> state = NSDictionary::dictionaryWithPairs(
            {{XMLSyncClientIdentifierKey, NS("thisDevice")}, {XMLSyncClientTailIdentifiersKey, NSArray::arrayWithObject(NS("d3"))}});
        Ref<NSError> error;
        // The folders are passed in apart from the location, so the location decides only whether
        // the remote one is touched.
        ASSERT_TRUE(XMLSynchronizer::compactWithClientState_clientInfo_localDatabaseURL_remoteDatabaseURL_oldRemoteGraph_configuration_statusObject_error(
            state, nullptr, folder.url(local + "/"), folder.url(remote + "/"), nullptr, XMLDataStore::createConfiguration(),
            status, &error))
            << error;
        EXPECT_EQ(zipNames(folder.path(local)), compacted) << c.location;
        EXPECT_EQ(zipNames(folder.path(remote)), c.remoteCompacted ? compacted : history) << c.location;
    }
}

TEST_F(SyncLocationCompaction, TheDefaultDocumentIsFullyCompactedOnlyWhileSyncIsOff) {
    prepare("full");
    setLocation("file:///srv/Vornix.vornx");
    auto compact = [this](bool isDefaultDocument) {
        Ref<NSError> error;
        return XMLSynchronizer::fullyCompactLocalDatabase_isDefaultDocument_configuration_compactHandler_error(
            folder.url(local + "/"), isDefaultDocument, XMLDataStore::createConfiguration(), status, &error);
    };
    // The statement runs in a child process, so the folders here stay as they were. noexcept turns
    // an exception that leaves compact into std::terminate, which counts as a death, while an
    // escaping exception would not.
    EXPECT_DEATH([&]() noexcept { (void)compact(true); }(), "Right now this should only be called if syncing is disabled.");
    EXPECT_TRUE(compact(false)) << "another document may be compacted";
    // The call that died above succeeds once the location is cleared, so it was the location and
    // not the document that stood in its way.
    setLocation(nullptr);
    EXPECT_TRUE(compact(true));
}
