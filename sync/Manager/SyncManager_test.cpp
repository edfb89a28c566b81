// The application sync manager's side towards the screens: which errors reach the user and how,
// the progress bezel and background task of a sync, whether pulled changes count as integrated,
// and the password prompt each kind of location gets.
#include "sync/Manager/SyncManager.h"

#include <gtest/gtest.h>

#include "file-store/TQSErrors.h"
#include "foundation/Preferences/TQPreference.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/URLLoading/NSURLError.h"
#include "sync/Credentials/SyncCredentials.h"
#include "sync/Manager/TestSupport/ScriptedSyncShell.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLSync/XMLSyncClient.h"
#include "sync/XMLSync/XMLSyncErrors.h"

using sync_test::ScriptedSyncShell;

namespace {

// With an underlying error the result wraps it in the user info, the way a failed sync reports its
// cause; without one the user info is null.
Ref<NSError> error(NSString* domain, NSInteger code, NSError* underlying = nullptr) {
    return NSError::errorWithDomain_code_userInfo(
        domain, code, underlying ? NSDictionary::dictionaryWithObject_forKey(underlying, NSUnderlyingErrorKey) : nullptr);
}

// Runs managers against a scripted shell and temporary folders, without a server. Tests that need
// a complete manager call makeManager; the others create a bare one and call its methods directly.
class SyncManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TQMUseSourceTreeResources();
        // Without a session bus address the tests do not depend on a keychain service of the
        // desktop.
        environment.set("DBUS_SESSION_BUS_ADDRESS", nullptr);
        environment.set("VORNIX_HOME", folder.root().c_str());
    }
    void TearDown() override {
        if (manager) {
            // A test may end with its sync still running, as the one about peers does, so it is
            // awaited before the manager is invalidated.
            ASSERT_TRUE(ScriptedSyncShell::runMainLoopUntil([this] { return !manager->isSyncingNow(); }));
            manager->invalidate();
        }
        // These preferences are shared by the process; a stored client state or error would change
        // what the next test starts from.
        for (NSString* key : {XMLSyncLastSyncClientStatePreference, XMLSyncLastSyncDatePreference,
                              XMLSyncLastSyncErrorPreference})
            TQPreference::preferenceForKey(key)->restoreDefaultValue();
    }
    // The local folder starts without a database, so a replace of the server's copy has nothing to
    // send. A manager made earlier is not invalidated here: a test that makes several does that
    // itself.
    void makeManager(NSURL* remote) {
        manager = make<SyncManager>();
        Ref<NSError> failure;
        ASSERT_TRUE(manager->initWithLocalDatabaseURL_remoteDatabaseURI_configuration_error(
            folder.url("local/"), remote, XMLDataStore::createConfiguration(), &failure))
            << failure;
        // The shell has to know the manager, because code such as the activation handler asks the
        // shell for it.
        shell.manager = manager;
    }

    vorn_test::TemporaryFolder folder{"vornix-sync-manager"};
    vorn_test::ScopedEnvironment environment;
    ScriptedSyncShell shell;
    Ref<SyncManager> manager;
};

}  // namespace

TEST_F(SyncManagerTest, ErrorsAreRoutedToTheQuestionThePromptOrTheLastErrorDisplay) {
    // The two flags say what is on screen when the error arrives; `handled` and `events` are the
    // expected result. The events are compared as a whole, so an extra or reordered one fails the
    // case.
    struct Case {
        const char* name;
        Ref<NSError> error;
        bool promptShowing;
        bool trustPromptShowing;
        bool handled;
        std::vector<std::string> events;
    };
    Ref<NSError> unauthorized = error(TQSDAVHTTPErrorDomain, 401);
    Ref<NSError> cancelled = error(NSURLErrorDomain, NSURLErrorUserCancelledAuthentication);
    // Each list begins with "last error none", since the handler clears the display first. The
    // wrapped case is recorded under its outer code 34, but counts as handled because the search
    // through underlying errors finds the missing database. The same 401 is silent with the prompt
    // up and recorded without it.
    Case cases[] = {
        {"success", nullptr, false, false, true, {"last error none"}},
        {"desync", error(XMLDataErrorDomain, XMLSyncErrorUnrelatedDatabases), false, false, true,
         {"last error none", "desync 32"}},
        {"no database anywhere, wrapped", error(XMLDataErrorDomain, XMLSyncErrorCannotSynchronize,
                                                error(XMLDataErrorDomain, XMLSyncErrorNoDatabase)),
         false, false, true, {"last error none", "last error 34"}},
        {"refused while the password prompt is up", unauthorized, true, false, true, {"last error none"}},
        {"refused with no prompt", unauthorized, false, false, false, {"last error none", "last error 401"}},
        {"cancelled while the trust prompt is up", cancelled, false, true, true, {"last error none"}},
        {"other", error(XMLDataErrorDomain, XMLSyncErrorCannotCopy), false, false, false,
         {"last error none", "last error 22"}},
    };
    Ref<NSURLProtectionSpace> space =
        make<NSURLProtectionSpace>(NS("dav.tarvel.test"), 443, NS("https"), NS("Sync"), NSURLAuthenticationMethodHTTPBasic);
    for (Case& c : cases) {
        // A new manager for each case keeps a prompt of one case out of the next. It needs no
        // initialisation, as the handler works from the error, the prompt and the shell.
        Ref<SyncManager> routing = make<SyncManager>();
        shell.trustPrompt = c.trustPromptShowing;
        if (c.promptShowing)
            routing->_runPasswordAlertWithProtectionSpace(space);
        ASSERT_EQ(routing->isDisplayingPasswordPrompt(), c.promptShowing) << c.name;
        // Emptied after the prompt was raised, so that only events of the handler itself are
        // compared.
        shell.events.clear();
        EXPECT_EQ(routing->handleSynchronizationError_synchronizer(c.error, nullptr), c.handled) << c.name;
        EXPECT_EQ(shell.events, c.events) << c.name;
    }
    // Left by the desync case; the later cases do not replace it. The text is the question the
    // user is asked.
    ASSERT_TRUE(shell.desyncError);
    EXPECT_EQ(std::string(shell.desyncError->localizedDescription()->UTF8String()),
              "Replace your database and start syncing?");
}

// Follows one sync from start to end: what is true as soon as the call returns, what an expiring
// background task triggers, and what remains once the sync has ended.
TEST_F(SyncManagerTest, AReplaceShowsItsMessageFromTheStartAndHoldsABackgroundTaskUntilItEnds) {
    makeManager(folder.url("remote/"));
    UIApplication* application = UIApplication::sharedApplication();
    Ref<NSError> failure;
    ASSERT_TRUE(manager->syncNowWithType_error(XMLSynchronizerTypeReplaceRemoteWithLocal, &failure)) << failure;
    // Checked before the main loop runs, so the message and the zero progress must come from the
    // start of the sync and not from its later progress reports.
    EXPECT_EQ(shell.progress.message, "Copying local database to server.");
    EXPECT_EQ(shell.progress.progress, 0);
    EXPECT_TRUE(shell.saw("end editing"));
    EXPECT_TRUE(shell.saw("show progress"));
    EXPECT_NE(manager->backgroundTaskIdentifier(), UIBackgroundTaskInvalid);
    // Exactly one: a start ends any task still held before it begins another.
    EXPECT_EQ(UIApplication_BackgroundTasks::backgroundTaskCount(application), 1u);

    // Expiry calls the handler that the shell supplied when the task began; the sync's own end is
    // awaited separately below.
    UIApplication_BackgroundTasks::expireBackgroundTasks(application);
    EXPECT_TRUE(shell.saw("background task expired"));

    ASSERT_TRUE(ScriptedSyncShell::runMainLoopUntil([this] { return !manager->isSyncingNow(); }));
    // The count and the manager's identifier are checked apart, because termination resets the
    // identifier first and ends the task only after telling the shell.
    EXPECT_EQ(UIApplication_BackgroundTasks::backgroundTaskCount(application), 0u);
    EXPECT_EQ(manager->backgroundTaskIdentifier(), UIBackgroundTaskInvalid);
    // The local folder has no database to copy: the failure is the last error, reported with the type.
    EXPECT_TRUE(shell.saw("started"));
    // Checks only the beginning of the event: 2 is the type of this replace, and the error after
    // it may vary.
    EXPECT_EQ(shell.events.back().rfind("terminated 2 ", 0), 0u) << shell.events.back();
    EXPECT_TRUE(TQPreference::preferenceForKey(XMLSyncLastSyncErrorPreference)->hasNonDefaultValue());
}

// The state passed in is also the output: the manager adds the not-yet-integrated key to it when
// pulled changes have not reached the cache.
TEST_F(SyncManagerTest, PulledChangesCountAsIntegratedOnlyWhenTheCacheReachedTheTails) {
    struct Case {
        const char* name;
        bool pulled;
        std::vector<const char*> tails;
        bool notYetIntegrated;
    };
    // The scripted shell cannot incorporate: it answers no graph.
    Case cases[] = {
        {"nothing pulled", false, {"t1"}, false},
        {"pulled, not incorporated", true, {"t1"}, true},
        {"pulled, no tails to reach", true, {}, false},
    };
    for (const Case& c : cases) {
        Ref<SyncManager> finishing = make<SyncManager>();
        // Reporting one pulled transaction is what makes the manager treat this sync as having
        // brought changes.
        if (c.pulled)
            finishing->synchronizerPulledTransactionWithIdentifier(NS("t1"));
        Ref<NSMutableArray> tails = NSMutableArray::array();
        for (const char* tail : c.tails)
            tails->addObject(NSString::stringWithUTF8String(tail));
        Ref<NSMutableDictionary> state = NSMutableDictionary::dictionary();
        state->setObject_forKey(tails, XMLSyncClientTailIdentifiersKey);
        finishing->synchronizerWillFinishSynchronizingToState(state);
        // Only the presence of the key is compared, so its value is left open.
        EXPECT_EQ(state->objectForKey(XMLSyncClientChangesNotYetIntegratedKey) != nullptr, c.notYetIntegrated)
            << c.name;
    }
}

// Compares a prompt that asks for both user name and password with one that shows a fixed user
// name and asks for the password only.
TEST_F(SyncManagerTest, ThePromptFitsTheKindOfLocation) {
    struct Case {
        const char* remote;
        const char* title;
        const char* username;
        NSInteger options;
    };
    Ref<NSURLProtectionSpace> space =
        make<NSURLProtectionSpace>(NS("dav.tarvel.test"), 443, NS("https"), NS("Team"), NSURLAuthenticationMethodHTTPBasic);
    Ref<NSError> failure;
    // Stored first, because the first case takes its user name from this credential and the
    // placeholder stands for a stored password.
    ASSERT_TRUE(WriteCredentialsForProtectionSpace(NS("anna"), NS("s3cret"), space, &failure)) << failure;
    // The first location has no user in its URL: the realm becomes the title and the stored user
    // name is filled in. The second names its user in the URL, and that name wins over the stored
    // one; its title is not the realm, although both cases use the same space.
    Case cases[] = {
        {"https://dav.tarvel.test/team/Vornix.vornx", "Team", "anna", SyncPasswordPromptUsernameAndPassword},
        {"https://bob@sync.vornix.invalid/bob/Vornix.vornx", "Tarvel Sync", "bob", SyncPasswordPromptShowsUsername},
    };
    for (const Case& c : cases) {
        makeManager(NSURL::URLWithString(NSString::stringWithUTF8String(c.remote)));
        manager->_runPasswordAlertWithProtectionSpace(space);
        SyncPasswordPrompt* prompt = manager->currentPasswordAlert();
        ASSERT_TRUE(prompt) << c.remote;
        EXPECT_EQ(std::string(prompt->title()->UTF8String()), c.title) << c.remote;
        EXPECT_EQ(std::string(prompt->username()->UTF8String()), c.username) << c.remote;
        EXPECT_EQ(prompt->options(), c.options) << c.remote;
        // The prompt only tells that a password exists; asking it for the password gives null
        // until the user types one.
        EXPECT_TRUE(prompt->isUsingObfuscatedPasswordPlaceholder()) << "a stored password is never shown";
        EXPECT_FALSE(prompt->password());
        prompt->dismissWithAction(SyncPasswordPromptActionCancel);
        EXPECT_FALSE(manager->isDisplayingPasswordPrompt());
        EXPECT_EQ(shell.events.back(), "login cancelled");
        // Done here because makeManager replaces the manager in the next round without
        // invalidating it, and TearDown sees only the last.
        manager->invalidate();
    }
}

// Peers report identifiers in three steps: nothing new, something new while automatic syncing is
// off, and something new while it is on.
TEST_F(SyncManagerTest, OnlyTailsNewToThisDeviceFromPeersStartASyncOrWaitForTheTimer) {
    // Stands for the last sync of this device: it carries the device's own host identifier and
    // ends at the tail t1. It is stored before the manager is made, so that t1 is known from the
    // start.
    Ref<NSMutableDictionary> state = NSMutableDictionary::dictionary();
    state->setObject_forKey(XMLSyncClientHostIdentifier(), XMLSyncClientHostIDKey);
    state->setObject_forKey(NSArray::arrayWithObject(NS("t1")), XMLSyncClientTailIdentifiersKey);
    TQPreference::preferenceForKey(XMLSyncLastSyncClientStatePreference)->setDictionaryValue(state);
    makeManager(folder.url("remote/"));
    // Taken before any peer reports, as the baseline for the queued date further down.
    NSTimeInterval idleSync = manager->nextQueuedSyncDate()->timeIntervalSinceNow();

    manager->setPeerSynchronizedIdentifiers(NSSet::setWithObject(NS("t1")));
    EXPECT_FALSE(manager->isSyncingNow()) << "a peer at this device's own tails brings nothing new";
    EXPECT_FALSE(manager->peerSynchronizedIdentifiers()) << "nothing new is not kept";

    shell.autoSync = false;
    // Of t1 and t2 only t2 is new. With automatic syncing off it cannot start a sync, so it is
    // kept as an unsynced edit for the timer.
    manager->setPeerSynchronizedIdentifiers(NSSet::setWithArray(NSArray::arrayWithObjects({NS("t1"), NS("t2")})));
    EXPECT_FALSE(manager->isSyncingNow());
    EXPECT_TRUE(manager->hasUnsynchedLocalEdit()) << "counted as an edit while syncing is not allowed";
    EXPECT_LT(manager->nextQueuedSyncDate()->timeIntervalSinceNow(), idleSync);

    shell.autoSync = true;
    // Neither t2 nor t3 is among the device's own tails, and syncing is allowed again, so the sync
    // starts within this call.
    manager->setPeerSynchronizedIdentifiers(NSSet::setWithArray(NSArray::arrayWithObjects({NS("t2"), NS("t3")})));
    EXPECT_TRUE(manager->isSyncingNow());
}

TEST_F(SyncManagerTest, ABonjourServerLocationIsRefusedAndLocationsResolveByKind) {
    // A local manager instead of the fixture's member, since its initialisation is expected to
    // fail and TearDown should not handle it.
    Ref<SyncManager> server = make<SyncManager>();
    Ref<NSError> failure;
    EXPECT_FALSE(server->initWithLocalDatabaseURL_remoteDatabaseURI_configuration_error(
        folder.url("local/"), NSURL::URLWithString(NS("x-vornix-sync:///server/srv1")),
        XMLDataStore::createConfiguration(), &failure));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), 50);

    // Code 0 stands for a location that resolves; any other value is the expected error code.
    struct Case {
        const char* uri;
        NSInteger code;
    };
    for (Case c : {Case{"file:///srv/Vornix.vornx", 0}, Case{"ftp://files.tarvel.test/x", 16}}) {
        // Reset so that the error of the refused server location or of an earlier case cannot pass
        // for this one's.
        failure = nullptr;
        Ref<NSURL> uri = NSURL::URLWithString(NSString::stringWithUTF8String(c.uri));
        // Resolving is a static call on the base class, so it is tested without a manager or a
        // database. A file location comes back equal to itself, while ftp gives no URL and code
        // 16.
        Ref<NSURL> resolved = XMLSyncManager::resolvedRemoteDatabaseURL_error(uri, &failure);
        EXPECT_EQ(resolved ? 0 : failure->code(), c.code) << c.uri;
        if (resolved)
            EXPECT_TRUE(resolved->isEqual(uri)) << c.uri;
    }
}
