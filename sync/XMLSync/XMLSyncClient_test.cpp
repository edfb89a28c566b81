/*
 * Checks how client files are made, written, read, grouped and pruned, against a real temporary
 * folder that stands for the remote one. The fixture writes files straight into that folder,
 * bypassing the manager, and the tests then read them through XMLSynchronizer and compare groups,
 * file names and cache entries. The sync clock is fixed before the tests run, so a file's age in
 * days settles both its date and its name. The client identifier and the content cache live in
 * preferences shared by the whole process, so they are reset before each test.
 */
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "file-store/TQSFileFileManager.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "sync/XMLSync/TestSupport/XMLSyncTestStatus.h"
#include "sync/XMLSync/XMLSyncErrors.h"
#include "sync/XMLSync/XMLSynchronizer.h"

namespace {

// The sync clock of this program stands still, so that names and ages are known in advance.
const char* const syncDate = "2026-01-10T12:00:00Z";
// Set while the program's globals are initialised, because the clock reads the variable only once;
// a later change would have no effect. SetUp stops each test if the call failed.
const bool syncDateSet = setenv("XMLSynchronizerSyncDate", syncDate, 1) == 0;

Ref<NSDate> syncNow() { return NSDate_TQExtensions::initWithXMLString(NSString::stringWithUTF8String(syncDate)); }

// Anything but an NSString reads as an empty string, so a missing or mistyped value shows up as a
// failed comparison.
std::string text(NSObject* object) {
    auto* string = cast<NSString>(object);
    return string ? string->UTF8String() : std::string();
}

Ref<NSArray> clientStrings(std::initializer_list<const char*> items) {
    Ref<NSMutableArray> array = make<NSMutableArray>();
    for (const char* item : items)
        array->addObject(NSString::stringWithUTF8String(item));
    return array;
}

// A failed serialization marks the test as failed but does not stop it, and the caller then gets
// null data.
Ref<NSData> plistData(NSObject* plist) {
    Ref<NSError> error;
    Ref<NSData> data =
        NSPropertyListSerialization::dataWithPropertyList_format_options_error(plist, NSPropertyListXMLFormat_v1_0, 0, &error);
    EXPECT_TRUE(data);
    return data;
}

// Each test gets its own object and so its own temporary folder; only the preferences outlive it.
class XMLSyncClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(syncDateSet);
        TQMUseSourceTreeResources();
        // Without these two resets a test would inherit the identifier that an earlier one made,
        // or find its file contents in the cache and never read the files.
        XMLSyncClientIdentifierPreference()->restoreDefaultValue();
        XMLSynchronizer::clientInfoCachePreference()->restoreDefaultValue();
        Ref<NSError> error;
        manager = TQSFileManager::fileManagerWithBaseURL_error(folder.url("remote/"), &error);
        // The helpers write here with plain streams, which do not create missing folders.
        std::filesystem::create_directories(folder.path("remote"));
        ASSERT_TRUE(manager);
    }

    Ref<XMLSynchronizer> synchronizer(NSDictionary* lastState, NSObject* status = nullptr) {
        return XMLSynchronizer::initWithType_localDatabaseURL_remoteDatabaseURL_lastClientState_configuration_statusObject(
            XMLSynchronizerTypeIntegrate, folder.url("local/"), folder.url("remote/"), lastState, nullptr, status);
    }

    // A client file of the given identifier, tails and age in days before the sync clock's now.
    void writeClientFile(const std::string& identifier, double daysAgo, std::initializer_list<const char*> tails) {
        // 86400 seconds make a day: an age of 2 gives 2026-01-08 12:00 UTC, and the file name then
        // starts with 20260108120000.
        Ref<NSDate> date = syncNow()->dateByAddingTimeInterval(-daysAgo * 86400);
        Ref<NSDictionary> plist = NSDictionary::dictionaryWithPairs({
            {XMLSyncClientIdentifierKey, NSString::stringWithUTF8String(identifier)},
            {XMLSyncClientTailIdentifiersKey, clientStrings(tails)},
            {XMLSyncClientLastSyncDateKey, date},
        });
        // The name comes from the date and identifier alone, so two files of one client need
        // different ages; with equal ages the second would overwrite the first.
        writeRaw(text(XMLSyncClientFileName(plist)), plistData(plist));
    }

    // Takes any bytes under any name, which lets tests place content that the sync would not write
    // itself. The file is closed when the statement ends.
    void writeRaw(const std::string& name, NSData* data) {
        std::ofstream(folder.path("remote/" + name), std::ios::binary)
            .write(reinterpret_cast<const char*>(data->bytes()), data->length());
    }

    // Sorted, because a directory iterator gives its entries in no specified order.
    std::vector<std::string> remoteNames() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path("remote")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Gives arrays of XMLSyncClient keyed by client identifier, or null with an error. It also
    // renews the cache preference, which later checks in the tests rely on.
    Ref<NSDictionary> grouped(Ref<NSError>* error) {
        return XMLSynchronizer::_registeredClientsGroupedByIdentifierWithFileManager_error(manager, error);
    }

    vorn_test::TemporaryFolder folder{"vornix-sync-client"};
    Ref<TQSFileManager> manager;
};

TEST_F(XMLSyncClientTest, NewDeviceGetsAnIdentifierThatLaterStatesCarry) {
    // With no previous state the identifier is tied to the preference, which SetUp has just reset,
    // and both dates come from the sync clock.
    Ref<NSMutableDictionary> first = XMLSyncClientPropertyList(clientStrings({"tailA"}), nullptr, false);
    std::string identifier = text(first->objectForKey(XMLSyncClientIdentifierKey));
    EXPECT_EQ(identifier.size(), 11u);
    EXPECT_EQ(text(XMLSyncClientIdentifierPreference()->stringValue()), identifier);
    EXPECT_TRUE(first->objectForKey(XMLSyncClientRegistrationDateKey)->isEqual(syncNow()));
    EXPECT_TRUE(first->objectForKey(XMLSyncClientLastSyncDateKey)->isEqual(syncNow()));
    EXPECT_TRUE(XMLSyncClientHostIdentifierMatches(first));
    EXPECT_EQ(text(XMLSyncClientFileName(first)), "20260110120000=" + identifier + ".client");
    for (const char* key : {"name", "bundleIdentifier", "OSVersionNumber", "OSVersion", "HardwareCPUCount"})
        EXPECT_TRUE(first->objectForKey(NSString::stringWithUTF8String(key))) << key;

    Ref<NSMutableDictionary> previous = NSMutableDictionary::dictionaryWithDictionary(first);
    // A date far from the sync clock's now, so that a carried-over registration date can be told
    // from a newly made one.
    Ref<NSDate> registered = NSDate::dateWithTimeIntervalSinceReferenceDate(1000);
    previous->setObject_forKey(registered, XMLSyncClientRegistrationDateKey);
    Ref<NSMutableDictionary> later = XMLSyncClientPropertyList(clientStrings({"tailB"}), previous, true);
    EXPECT_EQ(text(later->objectForKey(XMLSyncClientIdentifierKey)), identifier);
    EXPECT_TRUE(later->objectForKey(XMLSyncClientRegistrationDateKey)->isEqual(registered));
    std::vector<std::string> keys;
    Ref<NSArray> laterKeys = later->allKeys();
    for (const id& key : *laterKeys)
        keys.push_back(text(key));
    std::sort(keys.begin(), keys.end());
    // A minimal state holds just these five keys; the device's keys checked above, such as the
    // name, are left out.
    EXPECT_EQ(keys, (std::vector<std::string>{"clientIdentifier", "hostID", "lastSyncDate", "registrationDate",
                                              "tailIdentifiers"}));

    // A previous state without an identifier gets one for this file only.
    previous->removeObjectForKey(XMLSyncClientIdentifierKey);
    Ref<NSMutableDictionary> orphan = XMLSyncClientPropertyList(clientStrings({}), previous, true);
    EXPECT_NE(text(orphan->objectForKey(XMLSyncClientIdentifierKey)), identifier);
    // The preference still holds the first identifier, so the replacement was not stored as this
    // device's own.
    EXPECT_EQ(text(XMLSyncClientIdentifierPreference()->stringValue()), identifier);
}

TEST_F(XMLSyncClientTest, TheHostIdentifierFileIsLeftOutOfBackups) {
    // Asking for the identifier comes first, since this is what makes sure that its file exists
    // before the search.
    std::string identifier = text(XMLSyncClientHostIdentifier());
    std::filesystem::path written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             ApplicationContainerPath(ApplicationContainerFolder::Root)->UTF8String()))
        if (entry.path().filename() == "SyncClientIdentifier")
            written = entry.path();
    ASSERT_FALSE(written.empty()) << "the identifier of this machine is kept in its container";
    std::string contents;
    std::getline(std::ifstream(written), contents);
    EXPECT_EQ(contents, identifier);
    char value[16] = {};
    // The attribute's value has no terminating zero, so the string is built from the returned
    // size. A failed call gives -1, which becomes an empty string and fails the comparison.
    ssize_t size = getxattr(written.c_str(), "user.xdg.robots.backup", value, sizeof value);
    EXPECT_EQ(std::string(value, size < 0 ? 0 : static_cast<size_t>(size)), "false");
}

TEST_F(XMLSyncClientTest, WritingReportsToTheStatusAndReadsBack) {
    Ref<sync_test::TestSyncStatus> status = make<sync_test::TestSyncStatus>();
    Ref<XMLSynchronizer> sync = synchronizer(nullptr, status);
    Ref<NSError> error;
    Ref<TQSFileInfo> info =
        sync->_thread_writeClientInfoWithTailIdentifiers_fileManager_error(clientStrings({"t1", "t2"}), manager, &error);
    ASSERT_TRUE(info) << text(error ? error->description() : nullptr);
    // One pass with a limit date in the past handles what is already waiting on the run loop and
    // returns without blocking. The events are compared only after it.
    NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast());
    EXPECT_EQ(status->events(), (std::vector<std::string>{"willFinish", "didFinish"}));
    ASSERT_TRUE(sync->lastClientState());
    std::string name = text(XMLSyncClientFileName(sync->lastClientState()));
    EXPECT_EQ(remoteNames(), std::vector<std::string>{name});
    EXPECT_EQ(info->size(), static_cast<int64_t>(std::filesystem::file_size(folder.path("remote/" + name))));
    // Writing also enters the content in the cache under the file's name, which is why the cache
    // has to be emptied before the file itself can be tested.
    EXPECT_TRUE(XMLSynchronizer::clientInfoCachePreference()->dictionaryValue()->objectForKey(NSString::stringWithUTF8String(name)));

    // Read from the file, not the cache.
    XMLSynchronizer::clientInfoCachePreference()->restoreDefaultValue();
    Ref<NSDictionary> groups = grouped(&error);
    ASSERT_TRUE(groups);
    auto* clients = cast<NSArray>(groups->objectForKey(sync->lastClientState()->objectForKey(XMLSyncClientIdentifierKey)));
    ASSERT_TRUE(clients && clients->count() == 1);
    auto* client = cast<XMLSyncClient>(clients->firstObject());
    EXPECT_TRUE(client->tailIdentifiers()->isEqual(clientStrings({"t1", "t2"})));
    EXPECT_TRUE(client->lastSyncDate()->isEqual(syncNow()));
    EXPECT_NE(text(client->name()), "Unnamed");
}

TEST_F(XMLSyncClientTest, DeferredIntegrationKeepsThePreviousTails) {
    Ref<sync_test::TestSyncStatus> status = make<sync_test::TestSyncStatus>();
    status->defersIntegration = true;
    Ref<NSError> error;
    // Nothing to keep: nothing is written.
    EXPECT_FALSE(synchronizer(nullptr, status)
                     ->_thread_writeClientInfoWithTailIdentifiers_fileManager_error(clientStrings({"new"}), manager, &error));
    EXPECT_EQ(error->code(), XMLSyncErrorIntegrationDeferred);
    EXPECT_TRUE(remoteNames().empty());

    Ref<NSDictionary> previous = NSDictionary::dictionaryWithPairs(
        {{XMLSyncClientIdentifierKey, NS("prevClient1")}, {XMLSyncClientTailIdentifiersKey, clientStrings({"old"})}});
    Ref<XMLSynchronizer> sync = synchronizer(previous, status);
    // Cleared so that the code checked next can only come from the second call.
    error = nullptr;
    // The call fails although it writes a file: the caller learns that integration was deferred,
    // while the remote folder gets a client file that still names the old tails.
    EXPECT_FALSE(sync->_thread_writeClientInfoWithTailIdentifiers_fileManager_error(clientStrings({"new"}), manager, &error));
    EXPECT_EQ(error->code(), XMLSyncErrorIntegrationDeferred);
    Ref<NSDictionary> groups = grouped(&error);
    ASSERT_TRUE(groups);
    auto* client = cast<XMLSyncClient>(cast<NSArray>(groups->objectForKey(NS("prevClient1")))->firstObject());
    EXPECT_TRUE(client->tailIdentifiers()->isEqual(clientStrings({"old"})));
    // The key marks the file as written while changes were still waiting to be integrated.
    EXPECT_TRUE(client->propertyList()->objectForKey(XMLSyncClientChangesNotYetIntegratedKey));
}

TEST_F(XMLSyncClientTest, ClientFilesFromOtherDevicesAreChecked) {
    struct Case {
        const char* name;
        Ref<NSData> data;
    };
    auto plist = [](std::initializer_list<NSDictionary::Pair> pairs) {
        return plistData(NSDictionary::dictionaryWithPairs(pairs));
    };
    // One byte over the limit: 256 * 1024 + 1 = 262145 spaces.
    const std::string big(XMLSyncClientMaximumFileLength + 1, ' ');
    // Each dictionary below breaks a single rule and keeps the other key valid, so a refusal
    // points to that rule.
    const Case cases[] = {
        {"not a property list", NSData::dataWithBytes_length("garbage", 7)},
        {"not a dictionary", plistData(clientStrings({"a"}))},
        {"no identifier", plist({{XMLSyncClientTailIdentifiersKey, clientStrings({"t"})}})},
        {"identifier of another type",
         plist({{XMLSyncClientIdentifierKey, NSNumber::numberWithInt(7)}, {XMLSyncClientTailIdentifiersKey, clientStrings({})}})},
        {"identifier that is no identifier",
         plist({{XMLSyncClientIdentifierKey, NS("a/b")}, {XMLSyncClientTailIdentifiersKey, clientStrings({})}})},
        {"no tails", plist({{XMLSyncClientIdentifierKey, NS("c1")}})},
        {"tails not an array", plist({{XMLSyncClientIdentifierKey, NS("c1")}, {XMLSyncClientTailIdentifiersKey, NS("t")}})},
        {"tails holding a number",
         plist({{XMLSyncClientIdentifierKey, NS("c1")},
                {XMLSyncClientTailIdentifiersKey, NSArray::arrayWithObject(NSNumber::numberWithInt(1))}})},
        {"too large", NSData::dataWithBytes_length(big.data(), NSUIntegerFromSize(big.size()))},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that a refusal cannot come from the file of the case before.
        std::filesystem::remove_all(folder.path("remote"));
        std::filesystem::create_directories(folder.path("remote"));
        // A valid file lies beside the bad one: a single refused file makes the whole grouping
        // fail, not just its own entry.
        writeClientFile("goodClient1", 0, {"t"});
        writeRaw("20260101000000=bad.client", c.data);
        Ref<NSError> error;
        EXPECT_FALSE(grouped(&error)) << c.name;
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(text(error->domain()), text(XMLDataErrorDomain)) << c.name;
        EXPECT_EQ(error->code(), XMLSyncErrorCannotSynchronize) << c.name;
    }
}

TEST_F(XMLSyncClientTest, GroupingUsesAndRenewsTheCache) {
    writeClientFile("clientOne", 2, {"a"});
    writeClientFile("clientOne", 1, {"b"});
    writeClientFile("clientTwo", 1, {"c"});
    // A cached name is not read again: its file may even be unreadable.
    writeRaw("20250101000000=cached.client", NSData::dataWithBytes_length("garbage", 7));
    Ref<NSDictionary> cachedContent = NSDictionary::dictionaryWithPairs(
        {{XMLSyncClientIdentifierKey, NS("cached")}, {XMLSyncClientTailIdentifiersKey, clientStrings({"z"})},
         {XMLSyncClientLastSyncDateKey, NS("not a date")}});
    // The first entry matches a file in the folder; the second has none and must disappear when
    // the cache is renewed.
    XMLSynchronizer::clientInfoCachePreference()->setDictionaryValue(NSDictionary::dictionaryWithPairs(
        {{NS("20250101000000=cached.client"), cachedContent}, {NS("gone.client"), cachedContent}}));
    Ref<NSError> error;
    Ref<NSDictionary> groups = grouped(&error);
    ASSERT_TRUE(groups) << text(error ? error->description() : nullptr);
    EXPECT_EQ(cast<NSArray>(groups->objectForKey(NS("clientOne")))->count(), 2u);
    auto* cached = cast<XMLSyncClient>(cast<NSArray>(groups->objectForKey(NS("cached")))->firstObject());
    ASSERT_TRUE(cached);
    // A date of another type reads as none and sorts first.
    EXPECT_FALSE(cached->lastSyncDate());
    auto* other = cast<XMLSyncClient>(cast<NSArray>(groups->objectForKey(NS("clientTwo")))->firstObject());
    EXPECT_EQ(cached->compareByLastSyncDate(other), NSOrderedAscending);
    EXPECT_EQ(other->compareByLastSyncDate(cached), NSOrderedDescending);
    Ref<NSDictionary> cache = XMLSynchronizer::clientInfoCachePreference()->dictionaryValue();
    // Two files of clientOne, one of clientTwo and the cached one make four; the entry without a
    // file is gone.
    EXPECT_EQ(cache->count(), 4u);
    EXPECT_FALSE(cache->objectForKey(NS("gone.client")));

    // Of several files of one client the newest counts: clientOne's file of one day ago has tail
    // "b", the one of two days ago "a".
    Ref<NSArray> recent = XMLSynchronizer::mostRecentRegisteredClientsWithRemoteDatabaseURL_error(folder.url("remote/"), &error);
    ASSERT_TRUE(recent);
    for (const id& item : *recent) {
        auto* client = cast<XMLSyncClient>(item);
        if (text(client->identifier()) == "clientOne")
            EXPECT_TRUE(client->tailIdentifiers()->isEqual(clientStrings({"b"})));
    }
    ASSERT_TRUE(XMLSynchronizer::deleteClientsWithIdentifier_remoteDatabaseURL_error(NS("clientOne"), folder.url("remote/"), &error));
    // Deleting an identifier that has no files succeeds too.
    ASSERT_TRUE(XMLSynchronizer::deleteClientsWithIdentifier_remoteDatabaseURL_error(NS("nobody"), folder.url("remote/"), &error));
    // Four files less the two of clientOne leave those of clientTwo and the cached client.
    EXPECT_EQ(remoteNames().size(), 2u);
}

TEST_F(XMLSyncClientTest, PruningKeepsTheNewestMatureFileAndRemovesDeadClients) {
    const double matureDays = XMLSynchronizer::clientMatureAge() / 86400;
    const double deadDays = XMLSynchronizer::clientDeadAge() / 86400;
    // The ages below rest on this order: half the mature age must be fresh yet older than now, and
    // a dead client's files must be mature as well.
    ASSERT_GT(matureDays, 0);
    ASSERT_GT(deadDays, matureDays);
    // Our own series: two fresh files, then three mature ones.
    writeClientFile("ownClient", 0, {"a"});
    writeClientFile("ownClient", matureDays / 2, {"a"});
    writeClientFile("ownClient", matureDays + 1, {"a"});
    writeClientFile("ownClient", matureDays + 2, {"a"});
    writeClientFile("ownClient", matureDays + 3, {"a"});
    // Another device, silent beyond the dead age.
    writeClientFile("deadClient", deadDays + 1, {"b"});
    writeClientFile("deadClient", deadDays + 2, {"b"});
    // Another device alive, with one mature file behind its newest mature one.
    writeClientFile("liveClient", matureDays + 1, {"c"});
    writeClientFile("liveClient", matureDays + 5, {"c"});
    Ref<NSError> error;
    Ref<NSDictionary> groups = grouped(&error);
    ASSERT_TRUE(groups);
    // Counts the files left for a client. The "=" before and the "." after the identifier make it
    // match as a whole, not as part of a longer one.
    auto names = [&](const char* identifier) {
        std::vector<std::string> found;
        for (const std::string& name : remoteNames())
            if (name.find(std::string("=") + identifier + ".") != std::string::npos)
                found.push_back(name);
        return found.size();
    };
    // The first round passes exactly the threshold, which is not yet enough to prune other
    // devices' files; the second passes one more. The device's own files are pruned in both cases.
    const NSUInteger threshold = static_cast<NSUInteger>(XMLSynchronizer::compactionThreshold());
    for (const char* identifier : {"ownClient", "deadClient", "liveClient"})
        XMLSynchronizer::_thread_pruneClientFiles_ownClientIdentifier_manager_localTransactionCount(
            cast<NSArray>(groups->objectForKey(NSString::stringWithUTF8String(identifier))), NS("ownClient"), manager,
            threshold);
    // Kept are the two fresh files and the newest mature one, at mature age + 1 day; those at + 2
    // and + 3 are removed.
    EXPECT_EQ(names("ownClient"), 3u);
    EXPECT_EQ(names("deadClient"), 2u) << "others are left alone below the threshold";
    EXPECT_EQ(names("liveClient"), 2u);

    // Grouped again, because the first round has removed files that the old groups still list.
    groups = grouped(&error);
    for (const char* identifier : {"deadClient", "liveClient"})
        XMLSynchronizer::_thread_pruneClientFiles_ownClientIdentifier_manager_localTransactionCount(
            cast<NSArray>(groups->objectForKey(NSString::stringWithUTF8String(identifier))), NS("ownClient"), manager,
            threshold + 1);
    // For a dead client even the newest mature file goes, so nothing of it remains.
    EXPECT_EQ(names("deadClient"), 0u);
    // The file at mature age + 1 day stays and the one at + 5 goes.
    EXPECT_EQ(names("liveClient"), 1u);
    // Pruning drops cache entries along with the files: the second grouping saw 3 + 2 + 2 = 7
    // files, and three were removed since, which leaves three of ownClient and one of liveClient.
    EXPECT_EQ(XMLSynchronizer::clientInfoCachePreference()->dictionaryValue()->count(), 4u);
}

}  // namespace
