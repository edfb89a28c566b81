// The application sync manager against a real Apache with Basic and Digest areas: the password
// from the keychain, the prompt after repeated refusals and its answers, the routing of a sync's
// errors, and (on a real Secret Service) a locked keychain that defers the sync to the next
// activation instead of prompting.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "file-store/TestSupport/ApacheServer.h"
#include "foundation/Preferences/TQPreference.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/Security/TestSupport/PrivateSecretService.h"
#include "platform/UIKit/UIApplicationNotificationNames.h"
#include "platform/URLLoading/NSURLCredentialStorage.h"
#include "sync/Credentials/SyncCredentials.h"
#include "sync/Manager/SyncManager+DeferredSync.h"
#include "sync/Manager/TestSupport/ScriptedSyncShell.h"
#include "sync/TestSupport/XMLTestContexts.h"
#include "sync/TestSupport/XMLTestDocuments.h"
#include "sync/XMLData/XMLDataStore.h"

using dav_test::ApacheServer;
using sync_test::ScriptedSyncShell;

namespace {

namespace fs = std::filesystem;

// A protected folder of the test server: its path below the server root, and the realm and method
// its challenges carry.
struct Area {
    const char* path;
    NSString* realm;
    NSString* method;
};
const Area basicArea{"basic", NS("basic area"), NSURLAuthenticationMethodHTTPBasic};
const Area digestArea{"digest", NS("digest area"), NSURLAuthenticationMethodHTTPDigest};

// Must match the space of the server's challenge in host, port, realm and method, or a password
// stored under it would not be found for that challenge.
Ref<NSURLProtectionSpace> spaceOf(const Area& area) {
    return make<NSURLProtectionSpace>(NS("127.0.0.1"), ApacheServer::shared().port(), NS("http"), area.realm,
                                      area.method);
}

// For the basic area and the name "prompted" the path is /basic/prompted/db/.
Ref<NSURL> remoteURL(const Area& area, const std::string& name) {
    return NSURL::URLWithString(NSString::stringWithUTF8String(
        ApacheServer::shared().url("/" + std::string(area.path) + "/" + name + "/db/")));
}

// Gives each test a device with one context in a temporary home, a scripted shell and preferences
// that are put back afterwards. Tests call makeManager themselves, after storing whatever
// credentials they need.
class SyncManagerServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TQMUseSourceTreeResources();
        environment.set("VORNIX_HOME", folder.root().c_str());
        xml_test::writeDeviceWithOneContext(folder);
    }
    void TearDown() override {
        if (manager) {
            // A sync still running is awaited before the manager is invalidated and the folder it
            // works in goes away.
            EXPECT_TRUE(ScriptedSyncShell::runMainLoopUntil([this] { return !manager->isSyncingNow(); }));
            manager->invalidate();
        }
        // Preferences outlive the fixture: a last error left here would make lastErrorRecorded
        // true in the next test.
        for (NSString* key : {XMLSyncLastSyncClientStatePreference, XMLSyncLastSyncDatePreference,
                              XMLSyncLastSyncErrorPreference})
            TQPreference::preferenceForKey(key)->restoreDefaultValue();
    }

    // May be called repeatedly in one test: the earlier manager is invalidated first, and the
    // shell's events and prompts are emptied so that later checks see the new manager only. The
    // local path is relative to the temporary folder.
    void makeManager(NSURL* remote, const char* local = "A/") {
        if (manager)
            manager->invalidate();
        manager = make<SyncManager>();
        Ref<NSError> error;
        ASSERT_TRUE(manager->initWithLocalDatabaseURL_remoteDatabaseURI_configuration_error(
            folder.url(local), remote, XMLDataStore::createConfiguration(), &error))
            << error;
        shell.manager = manager;
        shell.events.clear();
        shell.prompts.clear();
    }
    // Runs an integrating sync to its end. The sync needs the main loop to finish, so the wait
    // runs that loop instead of blocking the thread.
    void syncAndWait() {
        Ref<NSError> error;
        ASSERT_TRUE(manager->syncNowWithType_error(XMLSynchronizerTypeIntegrate, &error)) << error;
        ASSERT_TRUE(ScriptedSyncShell::runMainLoopUntil([this] { return !manager->isSyncingNow(); }));
    }
    static void store(const Area& area, NSString* password) {
        Ref<NSError> error;
        ASSERT_TRUE(WriteCredentialsForProtectionSpace(NS("sync"), password, spaceOf(area), &error)) << error;
    }
    static bool lastErrorRecorded() {
        return TQPreference::preferenceForKey(XMLSyncLastSyncErrorPreference)->hasNonDefaultValue();
    }

    // Members are destroyed in reverse order, so the fixture lets go of the manager while the
    // shell and the folder still exist.
    vorn_test::TemporaryFolder folder{"vornix-manager-dav"};
    vorn_test::ScopedEnvironment environment;
    ScriptedSyncShell shell;
    Ref<SyncManager> manager;
};

class SyncManager_Integration : public SyncManagerServerTest {
protected:
    void SetUp() override {
        // The bus address is taken away before the rest of the set-up, so that these tests do not
        // depend on a keychain service of the session.
        environment.set("DBUS_SESSION_BUS_ADDRESS", nullptr);
        SyncManagerServerTest::SetUp();
    }
};

// Keeps the session bus address, since its test needs a real keychain service that can be locked.
class SyncManagerKeychain_Integration : public SyncManagerServerTest {};

}  // namespace

namespace {

// The requests Apache answered since the log held `from` lines, as "USER STATUS METHOD".
std::vector<std::string> requestsSince(size_t from) {
    // Apache writes a request's line once it has answered it, a moment after the client hears.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The whole log is read each time and lines before `from` are skipped. The size of
    // requestsSince(0) is thus the mark for a later call: with 12 lines logged and 3 added,
    // requestsSince(12) returns those 3.
    std::ifstream log(ApacheServer::shared().accessLog());
    std::vector<std::string> requests;
    size_t index = 0;
    for (std::string line; std::getline(log, line); ++index)
        if (index >= from) {
            // The first three fields are taken and the rest of the line is ignored; a request
            // without a user has "-" in the first.
            std::istringstream fields(line);
            std::string user, status, method;
            fields >> user >> status >> method;
            requests.push_back(user + " " + status + " " + method);
        }
    return requests;
}

// Prefixes select by user and status: "sync " counts every request of that user, "sync 2" the
// successful ones, and "- 401" those refused without a credential.
size_t count(const std::vector<std::string>& requests, const std::string& prefix) {
    return size_t(std::count_if(requests.begin(), requests.end(),
                                [&prefix](const std::string& request) { return request.starts_with(prefix); }));
}

}  // namespace

TEST_F(SyncManager_Integration, AWrongPasswordIsSentOnceThenThePromptSaysSoAndTheRightOneSyncs) {
    for (const Area& area : {basicArea, digestArea}) {
        SCOPED_TRACE(area.path);
        store(area, NS("wrong"));
        makeManager(remoteURL(area, "prompted"));
        // Taken just before the sync, so that requests of earlier rounds and tests are not
        // counted.
        const size_t logged = requestsSince(0).size();
        syncAndWait();
        ASSERT_EQ(shell.prompts.size(), 1u);
        EXPECT_EQ(shell.prompts[0]->shown, 1);
        ASSERT_TRUE(shell.prompts[0]->message());
        EXPECT_EQ(std::string(shell.prompts[0]->message()->UTF8String()), "The user name or password was not accepted");
        // The 0 is the integrate type, and "none" shows that the refusal was treated as handled
        // and did not reach the end of the sync.
        EXPECT_EQ(shell.events.back(), "terminated 0 none") << "refused while the prompt asks: not the last error";
        EXPECT_FALSE(lastErrorRecorded());
        EXPECT_EQ(count(requestsSince(logged), "sync "), 1u) << "the wrong password reaches the server once";

        // The stored password answers a first challenge only: after a refusal it is never sent again.
        SyncPasswordPrompt* prompt = shell.prompts[0];
        // The open prompt has to go first: while one is up, a further challenge would not raise
        // another.
        prompt->dismissWithAction(SyncPasswordPromptActionCancel);
        // Failure count 0 is a first challenge and gets the stored credential; 1 and 2 mean that
        // an answer was refused already and get null, which leads to a new prompt.
        for (NSInteger failures = 0; failures <= 2; ++failures) {
            Ref<NSURLAuthenticationChallenge> challenge = make<NSURLAuthenticationChallenge>(
                spaceOf(area), nullptr, failures, nullptr, nullptr, nullptr, nullptr);
            Ref<NSURLCredential> answer = manager->DAVFileManager_findCredentialsForChallenge(nullptr, challenge);
            EXPECT_EQ(answer != nullptr, failures == 0) << failures;
        }
        // The null answers only hand the prompt to the main thread, so it appears once the main
        // loop has run.
        ASSERT_TRUE(ScriptedSyncShell::runMainLoopUntil([this] { return manager->isDisplayingPasswordPrompt(); }));

        // OK with the password emptied asks again; OK with the placeholder left uses the stored one.
        prompt = manager->currentPasswordAlert();
        EXPECT_EQ(std::string(prompt->username()->UTF8String()), "sync");
        ASSERT_TRUE(prompt->isUsingObfuscatedPasswordPlaceholder());
        prompt->setPassword(NS(""));
        prompt->dismissWithAction(SyncPasswordPromptActionOK);
        EXPECT_FALSE(shell.saw("login sync:"));
        ASSERT_TRUE(ScriptedSyncShell::runMainLoopUntil([this] { return manager->isDisplayingPasswordPrompt(); }));
        manager->currentPasswordAlert()->dismissWithAction(SyncPasswordPromptActionOK);
        // The store still holds "wrong" at this point, so this event proves that the untouched
        // placeholder stood for the stored password.
        EXPECT_EQ(shell.events.back(), "login sync:wrong");

        // The right password, once known for the space, goes with every request: none is refused.
        store(area, NSString::stringWithUTF8String(ApacheServer::password));
        // Emptied so that the checks below cover the second sync alone; the manager is the same
        // one that was refused before.
        shell.events.clear();
        shell.prompts.clear();
        const size_t before = requestsSince(0).size();
        syncAndWait();
        EXPECT_TRUE(shell.prompts.empty());
        EXPECT_EQ(shell.events.back(), "terminated 0 none");
        // The server folder now holds the device's single root transaction, so the sync really
        // wrote through the protected area.
        EXPECT_EQ(xml_test::zipNames(ApacheServer::shared().root() / area.path / "prompted" / "db"),
                  std::vector<std::string>{"00000000000000=ROOT+d0.zip"});
        const std::vector<std::string> requests = requestsSince(before);
        EXPECT_GT(count(requests, "sync 2"), 2u);
        // Digest is left out because its client needs the nonce from a 401 before it can compute
        // an answer, unless it has one already; Basic can send its credential at once.
        if (area.method == NSURLAuthenticationMethodHTTPBasic)
            EXPECT_EQ(count(requests, "- 401"), 0u) << "no request goes out without the known credential";
    }
}

// Two outcomes that count as handled but show differently: the first asks a question, the second
// is recorded by the shell. Neither may leave an error in the last-error preference.
TEST_F(SyncManager_Integration, DesyncAsksWhichCopyToKeepAndNoDatabaseAnywhereIsRecordedAsHandled) {
    store(basicArea, NSString::stringWithUTF8String(ApacheServer::password));
    fs::path unrelated = ApacheServer::shared().root() / "basic" / "unrelated" / "db";
    fs::create_directories(unrelated);
    // A root transaction other than the device's own gives the server a database with no history
    // in common with the local one.
    xml_test::writeTestTransaction(unrelated, "00000000000000=ROOT+e0.zip", "");
    makeManager(remoteURL(basicArea, "unrelated"));
    syncAndWait();
    ASSERT_TRUE(shell.desyncError);
    EXPECT_TRUE(shell.saw("desync " + std::to_string(shell.desyncError->code())));
    // The exact code is left open: any of the four from 30 to 33 counts as a desync here.
    EXPECT_GE(shell.desyncError->code(), 30);
    EXPECT_LE(shell.desyncError->code(), 33);
    EXPECT_EQ(shell.events.back(), "terminated 0 none");
    EXPECT_FALSE(lastErrorRecorded());

    // Neither side has a database: the local path is "empty/" instead of the device's "A/", and
    // nothing was placed under "nowhere" on the server.
    makeManager(remoteURL(basicArea, "nowhere"), "empty/");
    syncAndWait();
    // The shell saw the error although the sync ended with none; the preference checked below is
    // separate from that display.
    EXPECT_TRUE(shell.saw("last error 39"));
    EXPECT_EQ(shell.events.back(), "terminated 0 none");
    EXPECT_FALSE(lastErrorRecorded());
}

TEST_F(SyncManagerKeychain_Integration, ALockedKeychainDefersTheSyncToTheNextActivationWithoutPrompting) {
    vorn_test::PrivateSecretService& service = vorn_test::PrivateSecretService::shared();
    ASSERT_TRUE(service.ready()) << service.failure();
    // Stored before the lock is taken, since a locked collection would not accept the password.
    store(basicArea, NSString::stringWithUTF8String(ApacheServer::password));
    // As after a launch: the process has not met the space, so only the keychain knows the password.
    NSURLCredentialStorage::sharedCredentialStorage().removeAllCredentials();
    // Holds until the test ends, so the sync started by the activation also meets a locked
    // keychain.
    vorn_test::ScopedCollectionLock lock;
    ASSERT_TRUE(lock.locked());
    // The flag is shared by the whole process, so an earlier test could have left it set.
    SyncManager_DeferredSync::clearDeferredSync();

    makeManager(remoteURL(basicArea, "locked"));
    syncAndWait();
    EXPECT_TRUE(shell.prompts.empty());
    // Starting a sync clears the flag, so finding it set afterwards shows that this sync met the
    // locked keychain.
    EXPECT_TRUE(SyncManager_DeferredSync::isDeferredSync());

    shell.events.clear();
    // Posting calls the observer before it returns, so the next line can expect a running sync
    // without turning the main loop.
    NSNotificationCenter::defaultCenter()->postNotificationName_object(UIApplicationDidBecomeActiveNotification, nullptr);
    EXPECT_TRUE(manager->isSyncingNow()) << "the deferred sync starts at activation";
    ASSERT_TRUE(ScriptedSyncShell::runMainLoopUntil([this] { return !manager->isSyncingNow(); }));
    EXPECT_TRUE(shell.saw("started"));
    EXPECT_TRUE(shell.prompts.empty());
}
