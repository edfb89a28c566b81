// A whole sync with a Bonjour peer: a desktop server announced on a real mDNS daemon beside an
// Apache https host with a self-signed certificate. The client browses, resolves the server to
// its ".local" host (reached at the address the daemon resolved, which the system's resolver does
// not know), pins its certificate to the server's identifier and syncs both ways; a second
// publisher of the same identifier with another certificate reaches the trust prompt and changes
// nothing; the server that leaves is shown offline. The sync manager of a Bonjour location syncs
// by itself when its server announces a tail it lacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "file-store/TQSDAVFileManager.h"
#include "file-store/TQSURLFunctions.h"
#include "file-store/TestSupport/ApacheServer.h"
#include "foundation/Preferences/TQPreference.h"
#include "model/TQMContext.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/PrivateMDNSDaemon.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/URLLoading/SecTrust.h"
#include "sync/Bonjour/TestSupport/BrowserEntries.h"
#include "sync/Bonjour/TestSupport/PublishedSyncServer.h"
#include "sync/Bonjour/XMLSyncServerCertificatePins.h"
#include "sync/Bonjour/XMLSyncServiceBrowser.h"
#include "sync/Manager/XMLSyncManager.h"
#include "sync/TestSupport/XMLTestContexts.h"
#include "sync/TestSupport/XMLIncorporateOnWorker.h"
#include "sync/TestSupport/XMLTestDataStoreOwner.h"
#include "sync/TestSupport/XMLTestDocuments.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLData/XMLTransactionGraph.h"
#include "sync/XMLSync/TestSupport/XMLSyncTestStatus.h"
#include "sync/XMLSync/XMLSyncClient.h"
#include "sync/XMLSync/XMLSynchronizer.h"

using bonjour_test::PublishedSyncServer;
using dav_test::ApacheServer;
using xml_test::XMLTestDataStoreOwner;

namespace {

namespace fs = std::filesystem;

std::string stringOf(NSObject* value) { return value ? value->description()->UTF8String() : "(null)"; }

bool runUntil(const std::function<bool()>& condition, NSTimeInterval seconds = 20) {
    return NSRunLoop::currentRunLoop()->runMode_untilCondition_beforeDate(
        NSDefaultRunLoopMode, condition, NSDate::dateWithTimeIntervalSinceNow(seconds));
}

// Names no earlier test of the process used: a server that left may linger in a browser a while.
std::string unique(const std::string& base) {
    static int made = 0;
    return base + std::to_string(getpid()) + "-" + std::to_string(made++);
}

using bonjour_test::entryNames;

// The SHA-256 of the certificate's DER form, as an independent tool computes it.
std::string fingerprintOf(const fs::path& certificate) {
    std::string output = vorn_test::commandOutput("openssl x509 -in '" + certificate.string() +
                                                  "' -outform DER | sha256sum | cut -d' ' -f1");
    return output.substr(0, output.find('\n'));
}

// The certificate-trust prompt, scripted: it records what it was shown and trusts nothing.
class RecordingTrustPrompt : public TQSDAVFileManagerAuthenticationDelegate {
public:
    Ref<NSURLCredential> DAVFileManager_findCredentialsForChallenge(TQSDAVFileManager*,
                                                                   NSURLAuthenticationChallenge*) override {
        return nullptr;
    }
    void DAVFileManager_validateCertificateForChallenge(TQSDAVFileManager*,
                                                        NSURLAuthenticationChallenge* challenge) override {
        SecTrust* trust = challenge->protectionSpace()->serverTrust();
        std::lock_guard guard(lock);
        shown.emplace_back(stringOf(challenge->protectionSpace()->host()),
                           trust ? stringOf(trust->certificateFingerprint()) : "(none)");
    }
    std::vector<std::pair<std::string, std::string>> prompts() {
        std::lock_guard guard(lock);
        return shown;
    }

private:
    std::mutex lock;
    std::vector<std::pair<std::string, std::string>> shown;
};

// The manager of the open database, whose pulled transactions A's store takes in.
class TestBonjourSyncManager : public XMLSyncManager {
public:
    Ref<XMLTransactionGraph> graphAfterIncorporatingPulledTransactions() override { return incorporate(); }
    void cancelCurrentSync(NSObject*) override {}
    std::function<Ref<XMLTransactionGraph>()> incorporate;
};

class BonjourSync_Integration : public ::testing::Test {
protected:
    // The process keeps one connection to the daemon, and the shared browser lives for the process.
    static vorn_test::PrivateMDNSDaemon& daemon() { return vorn_test::sharedMDNSDaemon(); }

    void SetUp() override {
        ASSERT_TRUE(daemon().ready()) << daemon().failure();
        TQMUseSourceTreeResources();
        fs::remove_all(serverFolder);
        ASSERT_NO_FATAL_FAILURE(xml_test::attachDeviceWithOneContext(folder, owner, store));
        TQSDAVFileManager::setAuthenticationDelegate(&prompt);
    }

    void TearDown() override {
        TQSDAVFileManager::setAuthenticationDelegate(nullptr);
        for (const std::string& host : {deskHost, impostorHost})
            TQSDAVFileManager::removeTrustedHost(NSString::stringWithUTF8String(host));
        for (NSString* key : {XMLSyncRemoteDatabaseURIPreference, XMLSyncServiceCachedServerEntryPreference,
                              XMLSyncServiceCertificatePinsPreference, XMLSyncLastSyncClientStatePreference,
                              XMLSyncLastSyncDatePreference, XMLSyncLastSyncErrorPreference,
                              XMLSyncClientIdentifierPreferenceKey})
            TQPreference::preferenceForKey(key)->restoreDefaultValue();
        if (store)
            store->documentClosed();
        fs::remove_all(serverFolder);
    }

    void addContext(const char* key, const char* name) { xml_test::addSavedContext(store.get(), key, name); }

    std::vector<std::string> contextNames() { return xml_test::contextNames(store.get()); }

    // One integrate run of device A against the URL; A's pulled transactions go into its store.
    // Answers the run's error, null when it succeeded.
    Ref<NSError> syncA(NSURL* remote) {
        Ref<sync_test::TestSyncStatus> status = make<sync_test::TestSyncStatus>();
        status->incorporate = [this] { incorporateIntoA(); };
        return run(status, folder.url("A/"), remote, stateA);
    }

    // A's store takes in the pulled transactions on a worker while this thread's loop serves the
    // run, as the application does.
    Ref<XMLTransactionGraph> incorporateIntoA() {
        Ref<NSError> error;
        Ref<XMLTransactionGraph> graph = xml_test::incorporateOnWorker(store, folder.url("A/"), owner.get(), &error);
        EXPECT_TRUE(graph) << stringOf(error);
        return graph;
    }

    // B takes a copy of the server's database, adds a transaction after A's tail and pushes it.
    void editOnB(const char* identifier, const char* contextName) {
        Ref<NSError> error;
        ASSERT_FALSE((error = syncB())) << stringOf(error);
        std::string tail = stringOf(store->tailTransactionIdentifier());
        xml_test::writeTestTransaction(folder.path("B"), "20260105000000=" + tail + "+" + identifier + ".zip",
                                       "<context id=\"c9\"><name>" + std::string(contextName) + "</name></context>");
        ASSERT_FALSE((error = syncB())) << stringOf(error);
    }

    // One integrate run of device B, a folder another program edits, over plain HTTP.
    Ref<NSError> syncB() {
        Ref<NSURL> plain = NSURL::URLWithString(NSString::stringWithUTF8String(ApacheServer::shared().url("/Vornix.vornx/")));
        return run(make<sync_test::TestSyncStatus>(), folder.url("B/"), plain, stateB);
    }

    Ref<NSError> run(sync_test::TestSyncStatus* status, NSURL* local, NSURL* remote, Ref<NSDictionary>& state) {
        Ref<NSError> error;
        Ref<XMLSynchronizer> synchronizer =
            XMLSynchronizer::startBackgroundSynchronization_localDatabaseURL_remoteDatabaseURL_lastClientState_configuration_statusObject_error(
                XMLSynchronizerTypeIntegrate, local, TQSURLWithTrailingSlash(remote), state,
                XMLDataStore::createConfiguration(), status, &error);
        if (!synchronizer)
            return error;
        EXPECT_TRUE(status->runMainLoopUntilTerminated(120));
        state = synchronizer->lastClientState();
        return status->terminationError;
    }

    vorn_test::TemporaryFolder folder{"vornix-bonjour-sync"};
    fs::path serverFolder = ApacheServer::shared().root() / "Vornix.vornx";
    std::string identifier = unique("desk-id-");
    std::string deskHost = unique("vornix-desk-") + ".local";
    std::string impostorHost = unique("vornix-impostor-") + ".local";
    Ref<NSDictionary> stateA = NSDictionary::dictionaryWithObject_forKey(NS("deviceA"), NS("clientIdentifier"));
    Ref<NSDictionary> stateB = NSDictionary::dictionaryWithObject_forKey(NS("deviceB"), NS("clientIdentifier"));
    RecordingTrustPrompt prompt;
    Ref<XMLTestDataStoreOwner> owner;
    Ref<XMLDataStore> store;
};

// The manager's case on its own, so that each runs as a program of its own.
class BonjourSyncManager_Integration : public BonjourSync_Integration {};

}  // namespace

TEST_F(BonjourSync_Integration, SyncsWithTheResolvedServerAndRefusesAnotherCertificateForIt) {
    Ref<NSError> error;
    ASSERT_TRUE(XMLSyncManager::setSyncBonjourIdentifier_isServer_error(NSString::stringWithUTF8String(identifier),
                                                                        false, &error))
        << stringOf(error);
    Ref<NSURL> clientURI = XMLSyncManager::syncURI();
    std::string deskName = unique("Desk ");
    auto desk = std::make_unique<PublishedSyncServer>(deskHost, deskName, ApacheServer::shared().tlsPort(),
                                                      std::vector<std::string>{"s=" + identifier});
    XMLSyncServiceBrowser* browser = XMLSyncServiceBrowser::allServersBrowser();
    ASSERT_TRUE(runUntil([&] { return browser->entryForClientURI(clientURI) != nullptr; }))
        << "the published server was never resolved";

    // First use: the server's certificate is taken and pinned to its identifier.
    Ref<NSURL> url = browser->resolveClientURI(clientURI);
    ASSERT_TRUE(url);
    EXPECT_EQ(stringOf(url), "https://" + deskHost + ":" + std::to_string(ApacheServer::shared().tlsPort()) +
                                 "/Vornix.vornx");
    addContext("c1", "Home");
    error = syncA(url);
    ASSERT_FALSE(error) << stringOf(error);
    EXPECT_EQ(xml_test::zipNames(serverFolder), xml_test::zipNames(folder.path("A")))
        << "the server got a copy of A's database";

    // Another device edits on the server; the next sync through the resolved server pulls it, and
    // the certificate is now pinned to the identifier.
    editOnB("b1", "Garden");
    url = browser->resolveClientURI(clientURI);
    ASSERT_TRUE(url);
    std::string deskFingerprint = fingerprintOf(ApacheServer::shared().certificate());
    EXPECT_EQ(stringOf(XMLSyncPinnedServerCertificate(NSString::stringWithUTF8String(identifier))), deskFingerprint);
    ASSERT_FALSE((error = syncA(url))) << stringOf(error);
    EXPECT_EQ(contextNames(), (std::vector<std::string>{"Garden", "Home", "Office"}));
    EXPECT_TRUE(prompt.prompts().empty()) << "the pinned server was trusted without asking";

    // The server leaves: the shared browser shows it offline, and nothing resolves.
    desk->stop();
    std::string offline = deskName + " (offline)";
    ASSERT_TRUE(runUntil([&] { return entryNames(browser) == std::set<std::string>{offline}; }))
        << ::testing::PrintToString(entryNames(browser));
    EXPECT_FALSE(browser->resolveClientURI(clientURI));

    // Another machine announces the same identifier with another certificate: it resolves, but
    // the sync reaches the trust prompt and the server's database is left alone.
    std::string impostorName = unique("Impostor ");
    PublishedSyncServer impostor(impostorHost, impostorName, ApacheServer::shared().otherTLSPort(),
                                 {"s=" + identifier});
    ASSERT_TRUE(runUntil([&] { return entryNames(browser) == std::set<std::string>{impostorName}; }))
        << "the cached entry goes once a server of that identifier resolves: "
        << ::testing::PrintToString(entryNames(browser));
    url = browser->resolveClientURI(clientURI);
    ASSERT_TRUE(url);
    EXPECT_EQ(stringOf(url->host()), impostorHost);
    std::vector<std::string> before = xml_test::zipNames(serverFolder);
    addContext("c2", "Phone");
    error = syncA(url);
    EXPECT_TRUE(error) << "a sync with an unpinned certificate must fail";
    EXPECT_EQ(xml_test::zipNames(serverFolder), before);
    std::string impostorFingerprint = fingerprintOf(ApacheServer::shared().otherCertificate());
    ASSERT_NE(impostorFingerprint, deskFingerprint);
    std::vector<std::pair<std::string, std::string>> prompts = prompt.prompts();
    ASSERT_FALSE(prompts.empty()) << "the other certificate goes to the trust prompt";
    for (const auto& [host, fingerprint] : prompts) {
        EXPECT_EQ(host, impostorHost);
        EXPECT_EQ(fingerprint, impostorFingerprint);
    }
    EXPECT_EQ(stringOf(XMLSyncPinnedServerCertificate(NSString::stringWithUTF8String(identifier))), deskFingerprint);
}

TEST_F(BonjourSyncManager_Integration, SyncsWhenItsServerAnnouncesATailItLacks) {
    Ref<NSError> error;
    ASSERT_TRUE(XMLSyncManager::setSyncBonjourIdentifier_isServer_error(NSString::stringWithUTF8String(identifier),
                                                                        false, &error))
        << stringOf(error);
    std::string deskName = unique("Desk ");
    auto desk = std::make_unique<PublishedSyncServer>(deskHost, deskName, ApacheServer::shared().tlsPort(),
                                                      std::vector<std::string>{"s=" + identifier});
    Ref<TestBonjourSyncManager> manager = make<TestBonjourSyncManager>();
    manager->incorporate = [this] { return incorporateIntoA(); };
    ASSERT_TRUE(manager->initWithLocalDatabaseURL_configuration_error(folder.url("A/"),
                                                                      XMLDataStore::createConfiguration(), &error))
        << stringOf(error);
    int started = 0;
    int finished = 0;
    Ref<NSObject> observer = make<NSObject>();
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver_selector_name_object(
        observer, [&](NSNotification*) { ++started; }, XMLSyncManagerStartedSyncNotification, manager);
    center->addObserver_selector_name_object(
        observer, [&](NSNotification*) { ++finished; }, XMLSyncManagerFinishedSyncNotification, manager);

    // The first sync, asked for, gives the server A's database.
    ASSERT_TRUE(runUntil([&] { return manager->resolvedRemoteDatabaseURL(nullptr) != nullptr; }))
        << "the manager's browser never found the server";
    addContext("c1", "Home");
    ASSERT_TRUE(manager->syncNowWithType_error(XMLSynchronizerTypeIntegrate, &error)) << stringOf(error);
    ASSERT_TRUE(runUntil([&] { return finished == 1; }, 120));
    EXPECT_FALSE(TQPreference::preferenceForKey(XMLSyncLastSyncErrorPreference)->hasNonDefaultValue());

    // Another device pushes a transaction, and the server announces it as its tail: the manager
    // starts a sync by itself and pulls it.
    editOnB("b1", "Garden");
    EXPECT_EQ(started, 1);
    desk->stop();
    desk = std::make_unique<PublishedSyncServer>(deskHost, deskName, ApacheServer::shared().tlsPort(),
                                                 std::vector<std::string>{"s=" + identifier, "t=b1"});
    ASSERT_TRUE(runUntil([&] { return started == 2; }, 30)) << "the announced tail started no sync";
    ASSERT_TRUE(runUntil([&] { return finished == 2; }, 120));
    EXPECT_EQ(contextNames(), (std::vector<std::string>{"Garden", "Home", "Office"}));
    EXPECT_FALSE(TQPreference::preferenceForKey(XMLSyncLastSyncErrorPreference)->hasNonDefaultValue());

    // Announcing a tail it already has starts nothing.
    desk->stop();
    desk = std::make_unique<PublishedSyncServer>(deskHost, deskName, ApacheServer::shared().tlsPort(),
                                                 std::vector<std::string>{"s=" + identifier, "t=b1"});
    runUntil([] { return false; }, 3.0);
    EXPECT_EQ(started, 2);
    center->removeObserver(observer);
    manager->invalidate();
}
