#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/TestSupport/TQMTestDataStore.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "sync/TestSupport/XMLTestDocuments.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLData/XMLTransactionGraph.h"
#include "sync/XMLSync/TestSupport/XMLSyncTestStatus.h"
#include "sync/XMLSync/XMLSyncErrors.h"
#include "sync/XMLSync/XMLSynchronizer.h"

namespace {

using xml_test::zipNames;

namespace fs = std::filesystem;

std::string context(const char* key, const char* name) {
    return std::string("<context id=\"") + key + "\"><name>" + name + "</name></context>";
}

// A history of a root and three saves, each adding one context, in a local and a remote folder.
class XMLSynchronizerCompactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        TQMUseSourceTreeResources();
        XMLSynchronizer::clientInfoCachePreference()->restoreDefaultValue();
        for (const char* side : {"local", "remote"}) {
            std::string path = folder.path(side);
            fs::create_directories(path);
            xml_test::writeTestTransaction(path, "00000000000000=ROOT+d0.zip", context("c0", "Home"));
            xml_test::writeTestTransaction(path, "20260101000000=d0+d1.zip", context("c1", "Office"));
            xml_test::writeTestTransaction(path, "20260102000000=d1+d2.zip", context("c2", "Phone"));
            xml_test::writeTestTransaction(path, "20260103000000=d2+d3.zip", context("c3", "Errands"));
        }
    }

    // A client file of another device in the remote folder.
    void registerOtherClient(const char* identifier, const char* tail, double daysAgo) {
        Ref<NSDictionary> plist = NSDictionary::dictionaryWithPairs({
            {NS("clientIdentifier"), NSString::stringWithUTF8String(identifier)},
            {NS("tailIdentifiers"), NSArray::arrayWithObject(NSString::stringWithUTF8String(tail))},
            {NS("lastSyncDate"), NSDate::dateWithTimeIntervalSinceNow(-daysAgo * 86400)},
        });
        Ref<NSError> error;
        Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList_format_options_error(
            plist, NSPropertyListXMLFormat_v1_0, 0, &error);
        std::ofstream(folder.path("remote/" + std::string(XMLSyncClientFileName(plist)->UTF8String())), std::ios::binary)
            .write(reinterpret_cast<const char*>(data->bytes()), data->length());
    }

    bool compactAfterSync(Ref<NSError>* error) {
        Ref<NSDictionary> state = NSDictionary::dictionaryWithPairs(
            {{NS("clientIdentifier"), NS("thisDevice")}, {NS("tailIdentifiers"), NSArray::arrayWithObject(NS("d3"))}});
        return XMLSynchronizer::compactWithClientState_clientInfo_localDatabaseURL_remoteDatabaseURL_oldRemoteGraph_configuration_statusObject_error(
            state, nullptr, folder.url("local/"), folder.url("remote/"), nullptr, XMLDataStore::createConfiguration(),
            status, error);
    }

    // The names of the contexts in a transaction's "contents.xml", read by Python's zipfile.
    std::string contextNamesIn(const std::string& path) {
        return vorn_test::commandOutput(
            "python3 -c 'import zipfile,gzip,re,sys; d=zipfile.ZipFile(sys.argv[1]).read(\"contents.xml\"); "
            "d=gzip.decompress(d) if d[:2]==b\"\\x1f\\x8b\" else d; "
            "print(\" \".join(sorted(n.decode() for n in re.findall(rb\"<name>([^<]*)</name>\", d))))' '" +
            path + "'");
    }

    vorn_test::TemporaryFolder folder{"vornix-compaction"};
    Ref<sync_test::TestSyncStatus> status = make<sync_test::TestSyncStatus>();
};

TEST_F(XMLSynchronizerCompactionTest, CompactsTheLocalHistoryIntoOneRootAndCleansUp) {
    Ref<NSError> error;
    ASSERT_TRUE(XMLSynchronizer::fullyCompactLocalDatabase_isDefaultDocument_configuration_compactHandler_error(
        folder.url("local/"), true, XMLDataStore::createConfiguration(), status, &error))
        << error->description()->UTF8String();
    EXPECT_EQ(zipNames(folder.path("local")), std::vector<std::string>{"00000000000000=ROOT+d3.zip"});
    EXPECT_EQ(status->events(), std::vector<std::string>{"compacted"});
    EXPECT_EQ(contextNamesIn(folder.path("local/00000000000000=ROOT+d3.zip")), "Errands Home Office Phone\n");

    // Nothing is left to compact.
    ASSERT_TRUE(XMLSynchronizer::fullyCompactLocalDatabase_isDefaultDocument_configuration_compactHandler_error(
        folder.url("local/"), true, XMLDataStore::createConfiguration(), status, &error));
    EXPECT_EQ(status->events().size(), 1u);
}

TEST_F(XMLSynchronizerCompactionTest, AnInterruptedCompactionHandsItsRootOutAgain) {
    Ref<NSError> error;
    Ref<XMLTransactionGraph> graph = XMLTransactionGraph::initWithDocumentURL_error(folder.url("local/"), &error);
    Ref<NSDictionary> first;
    ASSERT_TRUE(XMLSynchronizer::_thread_compactLocalGraph_nailedTransactionIdentifiers_configuration_createdCompactedTransactionsDictionary_error(
        graph, NSArray::arrayWithObject(NS("d2")), XMLDataStore::createConfiguration(), &first, &error));
    ASSERT_TRUE(first);
    // Stopped before the cache was re-pointed and the old files deleted: the next run finds the
    // root written and still hands it out, then cleans up.
    graph = XMLTransactionGraph::initWithDocumentURL_error(folder.url("local/"), &error);
    Ref<NSDictionary> again;
    ASSERT_TRUE(XMLSynchronizer::_thread_compactLocalGraph_nailedTransactionIdentifiers_configuration_createdCompactedTransactionsDictionary_error(
        graph, NSArray::arrayWithObject(NS("d2")), XMLDataStore::createConfiguration(), &again, &error));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isEqual(first));
    auto* replaced = cast<NSArray>(again->objectForKey(NS("00000000000000=ROOT+d2.zip")));
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->count(), 3u);
    ASSERT_TRUE(XMLSynchronizer::cleanupDocumentURL_error(folder.url("local/"), &error));
    EXPECT_EQ(zipNames(folder.path("local")),
              (std::vector<std::string>{"00000000000000=ROOT+d2.zip", "20260103000000=d2+d3.zip"}));
}

TEST_F(XMLSynchronizerCompactionTest, AfterASyncOtherClientsNailTheirTailsOnBothSides) {
    registerOtherClient("otherDevice", "d1", 0);
    Ref<NSError> error;
    ASSERT_TRUE(compactAfterSync(&error)) << error->description()->UTF8String();
    const std::vector<std::string> expected = {"00000000000000=ROOT+d1.zip", "20260102000000=d1+d2.zip",
                                               "20260103000000=d2+d3.zip"};
    EXPECT_EQ(zipNames(folder.path("local")), expected);
    EXPECT_EQ(zipNames(folder.path("remote")), expected);
    EXPECT_EQ(status->events(), std::vector<std::string>{"compacted"});
}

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
    fs::remove_all(local);
    fs::create_directories(local);
    xml_test::writeTestTransaction(local, "00000000000000=ROOT+d0.zip", context("c0", "Home"));
    xml_test::writeTestTransaction(local, "20260101000000=d0+e1.zip", context("c1", "Office"));
    xml_test::writeTestTransaction(local, "20260102000000=e1+f1.zip", context("c2", "Phone"));
    xml_test::writeTestTransaction(local, "20260103000000=f1+e1.zip", context("c3", "Errands"));
    xml_test::writeTestTransaction(local, "00000000000000=ROOT+d2.zip", context("c0", "Home"));
    xml_test::writeTestTransaction(local, "20260104000000=d2+d3.zip", context("c4", "Garden"));
    const std::vector<std::string> before = zipNames(local);

    Ref<NSError> error;
    EXPECT_FALSE(XMLSynchronizer::cleanupDeletionTraversalWithDocumentURL_error(folder.url("local/"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain()->UTF8String(), std::string(XMLDataErrorDomain->UTF8String()));
    EXPECT_EQ(error->code(), 36);
    EXPECT_NE(error->localizedFailureReason()->UTF8String().find("no un-deleted sources"), std::string::npos);
    ASSERT_TRUE(cast<NSArray>(error->userInfo()->objectForKey(NS("toDelete"))));
    EXPECT_EQ(cast<NSArray>(error->userInfo()->objectForKey(NS("toDelete")))->count(), 2u);

    error = nullptr;
    EXPECT_FALSE(XMLSynchronizer::cleanupDocumentURL_error(folder.url("local/"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 36);
    EXPECT_EQ(zipNames(local), before);
}

}  // namespace
