/*
 * Runs the replacement of a whole database folder, in both directions, against a real Apache
 * server over WebDAV. The tests prepare a remote folder through the server, start the replacement
 * or a background sync, and then look at the server's files directly on disk. Where a request has
 * to fail, a proxy stands between the synchronizer and the server and spoils one chosen request.
 * The checks cover both the database folder and its parent, where a forgotten temporary copy would
 * show.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "file-store/TQSDAVFileManager.h"
#include "file-store/TQSErrors.h"
#include "file-store/TestSupport/ApacheServer.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "sync/XMLSync/TestSupport/FaultProxy.h"
#include "sync/XMLSync/TestSupport/XMLSyncTestStatus.h"
#include "sync/XMLSync/XMLSyncErrors.h"
#include "sync/XMLSync/XMLSynchronizer.h"

using dav_test::ApacheServer;

namespace {

namespace fs = std::filesystem;

// The only transaction that makeRemote stores. Finding it afterwards shows that the remote
// database was left alone, or that it was copied down.
const std::string oldName = "00000000000000=oldRoot+old.zip";

// A history of three transactions: the root, then two saves. The graph reads names only.
const char* const transactionNames[] = {"00000000000000=rootID+aaa.zip", "20260102000000=aaa+bbb.zip",
                                        "20260103000000=bbb+ccc.zip"};

Ref<NSURL> replaceURL(const std::string& text) { return NSURL::URLWithString(NSString::stringWithUTF8String(text)); }

Ref<NSData> dataOf(const std::string& text) {
    return NSData::dataWithBytes_length(text.data(), NSUIntegerFromSize(text.size()));
}

// Directory iteration has no fixed order, so the names are sorted for comparison. The tests also
// count on the client file coming after the zips, because they look for it at the end.
std::vector<std::string> namesIn(const fs::path& path) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be opened gives an empty string, which fails a comparison with any text the
// tests expect.
std::string contentsOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class XMLSynchronizerReplace_Integration : public ::testing::Test {
protected:
    // The files are not real zips. Each holds the word local and its own name, so an uploaded copy
    // can be recognised by its contents.
    void SetUp() override {
        TQMUseSourceTreeResources();
        fs::create_directories(local.path("db"));
        for (const char* name : transactionNames)
            std::ofstream(local.path(std::string("db/") + name)) << "local " << name;
    }

    // A remote folder made through the server, holding one old root transaction.
    void makeRemote(const std::string& path) {
        // These requests go to the server directly, even in tests that use a proxy, so they do not
        // count towards the request number in the proxy's rule.
        Ref<NSError> error;
        Ref<TQSFileManager> manager = TQSFileManager::fileManagerWithBaseURL_error(replaceURL(server().url("/")), &error);
        ASSERT_TRUE(manager->createDirectoryAtURL_attributes_error(replaceURL(server().url(path + "/")), nullptr, &error));
        ASSERT_TRUE(manager->createDirectoryAtURL_attributes_error(replaceURL(server().url(path + "/db/")), nullptr, &error));
        ASSERT_TRUE(manager->writeData_toURL_atomically_error(dataOf("old"), replaceURL(server().url(path + "/db/" + oldName)),
                                                              false, &error));
    }

    // Starts with neither a last client state nor a configuration, like a device that has not
    // synced before.
    Ref<XMLSynchronizer> synchronizer(XMLSynchronizerType type, NSURL* remote) {
        return XMLSynchronizer::initWithType_localDatabaseURL_remoteDatabaseURL_lastClientState_configuration_statusObject(
            type, local.url("db/"), remote, nullptr, nullptr, status);
    }

    bool replace(NSURL* target, NSURL* source, XMLSynchronizer* sync, int32_t op, Ref<NSError>* error) {
        return XMLSynchronizer::replaceURL_withSourceURL_writingClientState_forOp_status_error(target, source, sync, op,
                                                                                              status, error);
    }

    // One server is shared by all the tests, so each test works in a remote folder of its own
    // name.
    static ApacheServer& server() { return ApacheServer::shared(); }

    vorn_test::TemporaryFolder local{"vornix-replace-dav"};
    Ref<sync_test::TestSyncStatus> status = make<sync_test::TestSyncStatus>();
};

// The second path is never created beforehand, so the replacement must also succeed when the
// target and its parent folder are missing.
TEST_F(XMLSynchronizerReplace_Integration, ReplacesRemoteFoldersWithAClientFileInside) {
    makeRemote("/replace-existing");
    for (const char* path : {"/replace-existing", "/replace-missing"}) {
        Ref<NSURL> remote = replaceURL(server().url(std::string(path) + "/db/"));
        Ref<XMLSynchronizer> sync = synchronizer(XMLSynchronizerTypeReplaceRemoteWithLocal, remote);
        Ref<NSError> error;
        ASSERT_TRUE(replace(remote, local.url("db/"), sync, XMLSynchronizerTypeReplaceRemoteWithLocal, &error))
            << path << ": " << error->description()->UTF8String();
        // The leading slash has to go, because joining an absolute path to the server's root would
        // discard the root.
        fs::path folder = server().root() / (std::string(path).substr(1));
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"db"}) << path;
        std::vector<std::string> names = namesIn(folder / "db");
        // Three transactions and one client file. A fifth name would mean that the old root had
        // survived.
        ASSERT_EQ(names.size(), 4u) << path;
        EXPECT_EQ(contentsOf(folder / "db" / transactionNames[1]), std::string("local ") + transactionNames[1]);
        ASSERT_TRUE(names.back().ends_with(".client"));
        // The client file must name ccc, the last save, as its tail, and its path must contain the
        // client's identifier. Equal dates show that the registration and the first sync were
        // recorded as one moment.
        std::string checked = vorn_test::commandOutput(
            "python3 -c 'import plistlib,sys; p=plistlib.load(open(sys.argv[1],\"rb\")); "
            "print(p[\"tailIdentifiers\"], p[\"clientIdentifier\"] in sys.argv[1], "
            "p[\"registrationDate\"] == p[\"lastSyncDate\"])' '" +
            (folder / "db" / names.back()).string() + "'");
        EXPECT_EQ(checked, "['ccc'] True True\n") << path;
    }
}

// In this direction the local folder receives the remote transaction alone, while the client file
// is written to the server.
TEST_F(XMLSynchronizerReplace_Integration, ReplacesTheLocalFolderFromTheServer) {
    makeRemote("/replace-local");
    Ref<NSURL> remote = replaceURL(server().url("/replace-local/db/"));
    Ref<XMLSynchronizer> sync = synchronizer(XMLSynchronizerTypeReplaceLocalWithRemote, remote);
    Ref<NSError> error;
    ASSERT_TRUE(replace(local.url("db/"), remote, sync, XMLSynchronizerTypeReplaceLocalWithRemote, &error))
        << error->description()->UTF8String();
    EXPECT_EQ(namesIn(local.path("db")), std::vector<std::string>{oldName});
    EXPECT_EQ(namesIn(local.root()), std::vector<std::string>{"db"});
    std::vector<std::string> remoteNames = namesIn(server().root() / "replace-local" / "db");
    // The old root is still there, joined by this device's client file.
    ASSERT_EQ(remoteNames.size(), 2u);
    EXPECT_TRUE(remoteNames.back().ends_with(".client"));
}

// The copy registers this device on the server before it takes the local folder's place: when
// the client file cannot be written, the local folder stays as it was and the copy is removed, so
// no unregistered copy goes live for other devices to compact past.
TEST_F(XMLSynchronizerReplace_Integration, ACopyWhoseRegistrationFailsNeverGoesLive) {
    makeRemote("/replace-unregistered");
    // Copying down only reads from the server, so the first PUT is the one that writes the client
    // file.
    sync_test::FaultProxy proxy(server().port(), {"PUT:1:507"});
    Ref<NSURL> remote = replaceURL(proxy.url("/replace-unregistered/db/"));
    Ref<XMLSynchronizer> sync = synchronizer(XMLSynchronizerTypeReplaceLocalWithRemote, remote);
    Ref<NSError> error;
    EXPECT_FALSE(replace(local.url("db/"), remote, sync, XMLSynchronizerTypeReplaceLocalWithRemote, &error));
    EXPECT_TRUE(error);
    // The array is already in sorted order and can be compared with the listing as it stands.
    EXPECT_EQ(namesIn(local.path("db")), std::vector<std::string>(std::begin(transactionNames), std::end(transactionNames)));
    EXPECT_EQ(namesIn(local.root()), std::vector<std::string>{"db"});
    EXPECT_EQ(namesIn(server().root() / "replace-unregistered" / "db"), std::vector<std::string>{oldName});
}

// Each failure leaves the remote folder as it was, with no staged or moved-aside copy beside it.
TEST_F(XMLSynchronizerReplace_Integration, FailuresLeaveTheRemoteFolderAsItWas) {
    struct Case {
        const char* name;
        const char* rule;
    };
    // A rule gives the method, which request of that method to spoil, and the reply. The local
    // folder has three transactions, so failing the second or third PUT leaves a partly uploaded
    // copy to remove. The first MOVE sets the old folder aside and the second brings the copy in.
    // When the second fails, the old folder has to be moved back.
    const Case cases[] = {
        {"a write of the copy fails", "PUT:2:507"},
        {"the server drops a write", "PUT:3:drop"},
        {"moving the target aside fails", "MOVE:1:500"},
        {"moving the copy in fails", "MOVE:2:503"},
    };
    int index = 0;
    for (const Case& c : cases) {
        std::string path = "/replace-fault-" + std::to_string(++index);
        makeRemote(path);
        sync_test::FaultProxy proxy(server().port(), {c.rule});
        Ref<NSURL> remote = replaceURL(proxy.url(path + "/db/"));
        Ref<NSError> error;
        // Without a synchronizer there is no client state to write, so the case exercises just the
        // exchange of the folders.
        EXPECT_FALSE(replace(remote, local.url("db/"), nullptr, -1, &error)) << c.name;
        EXPECT_TRUE(error) << c.name;
        fs::path folder = server().root() / path.substr(1);
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"db"}) << c.name;
        EXPECT_EQ(namesIn(folder / "db"), std::vector<std::string>{oldName}) << c.name;
    }
}

// The server answers one listing with 404 although the database is there: the run may not take
// that for a missing database and replace it.
TEST_F(XMLSynchronizerReplace_Integration, ASpurious404NeverReplacesTheRemoteDatabase) {
    makeRemote("/spurious");
    // Only the first PROPFIND is spoiled. Later ones reach the server and would find the database,
    // so the run must not act on that single answer.
    sync_test::FaultProxy proxy(server().port(), {"PROPFIND:1:404"});
    Ref<NSURL> remote = replaceURL(proxy.url("/spurious/db/"));
    Ref<NSError> error;
    Ref<XMLSynchronizer> sync =
        XMLSynchronizer::startBackgroundSynchronization_localDatabaseURL_remoteDatabaseURL_lastClientState_configuration_statusObject_error(
            XMLSynchronizerTypeIntegrate, local.url("db/"), remote, nullptr, nullptr, status, &error);
    ASSERT_TRUE(sync);
    // The run works in the background and reports through the main loop, so the loop has to turn
    // until the end is reported before the error can be read.
    ASSERT_TRUE(status->runMainLoopUntilTerminated(120));
    ASSERT_TRUE(status->terminationError);
    EXPECT_EQ(status->terminationError->code(), TQSNoSuchFolderError) << "the listing's error, not a replace's";
    fs::path folder = server().root() / "spurious";
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"db"});
    EXPECT_EQ(namesIn(folder / "db"), std::vector<std::string>{oldName});
}

// With overwriting off, WebDAV requires the server to refuse a move onto an existing resource with
// status 412.
TEST_F(XMLSynchronizerReplace_Integration, MovesWithoutOverwriteLeaveTheDestinationAlone) {
    makeRemote("/no-overwrite");
    Ref<NSError> error;
    Ref<TQSFileManager> manager = TQSFileManager::fileManagerWithBaseURL_error(replaceURL(server().url("/")), &error);
    ASSERT_TRUE(manager->writeData_toURL_atomically_error(dataOf("new"), replaceURL(server().url("/no-overwrite/new.zip")),
                                                          false, &error));
    // The manager is chosen by the URL and returned as the general type, so it is cast to reach
    // the move that takes an overwrite flag.
    auto* dav = cast<TQSDAVFileManager>(manager.get());
    EXPECT_FALSE(dav->moveURL_toURL_overwrite_error(replaceURL(server().url("/no-overwrite/new.zip")),
                                                    replaceURL(server().url("/no-overwrite/db/" + oldName)), false, &error));
    EXPECT_TRUE(XMLSyncIsDAVStatusError(error, 412));
    // The contents are what tells the two files apart here: a move that had gone through would
    // have left new under the same name.
    EXPECT_EQ(contentsOf(server().root() / "no-overwrite" / "db" / oldName), "old");
}

}  // namespace
