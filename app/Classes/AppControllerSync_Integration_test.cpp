// The delegate's sync glue against a real WebDAV server: the password typed into the password
// alert, the trust prompt's answers for a self-signed server (and for a swapped certificate), a
// first sync where neither side has a database, and a second device pulling what was pushed.
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/Classes/AppControllerSyncShell.h"
#include "app/TestSupport/AppControllerFixture.h"
#include "file-store/TQSDAVFileManager.h"
#include "file-store/TestSupport/ApacheServer.h"
#include "foundation/Preferences/TQPreference.h"
#include "model/TQMEditingContext.h"
#include "model/TQMTask.h"
#include "object-database/VYVDatabase.h"
#include "platform/UIKit/AlertPresenter.h"
#include "platform/UIKit/UITextField.h"
#include "sync/Credentials/SyncCredentials.h"
#include "sync/Manager/SyncManager.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLSync/TestSupport/SyncDeviceProcesses.h"
#include "ui-toolkit/Alerts/YJICertificateTrustAlert.h"
#include "ui-toolkit/Alerts/YJIPasswordAlert.h"

namespace {

namespace fs = std::filesystem;
using dav_test::ApacheServer;

const std::string Oracle = VORNIX_SOURCE_DIR "/sync/XMLSync/TestSupport/convergence_oracle.py";

class AppControllerSync_Integration : public vorn_test::AppControllerFixture {
protected:
    AppControllerSync_Integration() {
        environment.set("DBUS_SESSION_BUS_ADDRESS", nullptr);
        (void)ApacheServer::shared();
        launch();
    }
    ~AppControllerSync_Integration() override {
        waitUntil([this] { return !syncing(); });
        for (NSString* key : {XMLSyncRemoteDatabaseURIPreference, XMLSyncLastSyncClientStatePreference,
                              XMLSyncLastSyncDatePreference, XMLSyncLastSyncErrorPreference, TQSTrustedSyncHostPreference})
            TQPreference::preferenceForKey(key)->restoreDefaultValue();
        TQSDAVFileManager::removeTrustedHost(NS("127.0.0.1"));
        while (UIAlertView* alert = topAlert())
            alert->dismissWithClickedButtonIndex_animated(alert->cancelButtonIndex(), false);
    }

    bool syncing() { return controller->syncManager() && controller->syncManager()->isSyncingNow(); }

    // Turns the main loop (and the host's clock) until the condition holds; false after a minute.
    bool waitUntil(const std::function<bool()>& condition) {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition() && std::chrono::steady_clock::now() < limit) {
            host.advance(0.01);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return condition();
    }
    static UIAlertView* topAlert() {
        UIWindow* window = vorn_uikit::AlertPresenter::shared().window();
        Ref<NSArray> views = window ? window->subviews() : nullptr;
        return views && views->count() ? cast<UIAlertView>(views->lastObject()) : nullptr;
    }
    template <class Alert>
    Alert* waitForAlert() {
        Alert* found = nullptr;
        waitUntil([&] {
            UIAlertView* alert = topAlert();
            found = alert ? dynamic_cast<Alert*>(alert->delegate()) : nullptr;
            return found != nullptr;
        });
        return found;
    }

    // A database of this device with one inbox action, saved.
    void openDatabaseWithAction(const char* name) {
        controller->createLocalDataStore();
        finishWorkers();
        ASSERT_TRUE(controller->dataStore());
        TQMTask::createInboxInEditingContext(controller->dataStore()->editingContext())
            ->setName(NSString::stringWithUTF8String(name));
        Ref<NSError> error;
        ASSERT_TRUE(controller->dataStore()->saveTransaction(&error)) << error;
    }
    static std::string remote(const std::string& base, const std::string& name) {
        return base + "/basic/" + name + "/db/";
    }
    void setSyncAddress(const std::string& url) {
        Ref<NSError> error;
        ASSERT_TRUE(XMLSyncManager::setSyncURI_error(NSURL::URLWithString(NSString::stringWithUTF8String(url)), &error))
            << error;
        ASSERT_TRUE(controller->syncManager()) << "a new address makes a new sync manager for the open database";
    }
    static void storePassword(int port, NSString* protocol) {
        Ref<NSURLProtectionSpace> space = make<NSURLProtectionSpace>(NS("127.0.0.1"), port, protocol,
                                                                     NS("basic area"), NSURLAuthenticationMethodHTTPBasic);
        Ref<NSError> error;
        ASSERT_TRUE(WriteCredentialsForProtectionSpace(NS("sync"), NS("s3cret"), space, &error)) << error;
    }
    static std::set<std::string> serverTransactions(const std::string& name) {
        return sync_test::transactionNamesIn(ApacheServer::shared().root() / "basic" / name / "db");
    }
    std::string localCache() { return controller->dataStore()->database()->connectedURL()->path()->UTF8String(); }
    static std::string rows(const std::string& cache) {
        return sync_test::runCommand(sync_test::python() + " " + Oracle + " rows " + sync_test::shellQuoted(cache))
            .output;
    }
    void syncNowAndWait() {
        controller->synchronizeNow();
        ASSERT_TRUE(waitUntil([this] { return !syncing() && !controller->isDisplayingTrustPrompt(); }));
    }
};

TEST_F(AppControllerSync_Integration, ThePasswordTypedIntoTheAlertSyncsAndASecondDevicePullsIt) {
    openDatabaseWithAction("Call the plumber");
    setSyncAddress(remote(ApacheServer::shared().url(""), "typed"));

    // Cancelling the alert syncs nothing and leaves the database open.
    controller->synchronizeNow();
    YJIPasswordAlert* alert = waitForAlert<YJIPasswordAlert>();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->usernameTextField()) << "a WebDAV server asks for a user name too";
    ASSERT_TRUE(waitUntil([this] { return !syncing(); }));
    alert->alertView()->dismissWithClickedButtonIndex_animated(YJIPasswordAlertActionCancel, false);
    host.advance(0.1);
    EXPECT_TRUE(controller->dataStore());
    EXPECT_TRUE(serverTransactions("typed").empty());

    controller->synchronizeNow();
    alert = waitForAlert<YJIPasswordAlert>();
    ASSERT_TRUE(alert);
    ASSERT_TRUE(waitUntil([this] { return !syncing(); }));
    alert->usernameTextField()->setText(NS("sync"));
    alert->passwordTextField()->setText(NS("s3cret"));
    alert->alertView()->dismissWithClickedButtonIndex_animated(YJIPasswordAlertActionOK, false);
    ASSERT_TRUE(waitUntil([this] { return !serverTransactions("typed").empty() && !syncing(); }));
    EXPECT_FALSE(controller->lastSyncError()) << controller->lastSyncError();
    EXPECT_EQ(serverTransactions("typed"), sync_test::transactionNamesIn(controller->dataStoreURL()->path()->UTF8String()));

    // The password went to the keychain alone: the preferences never hold it.
    for (const auto& entry : fs::recursive_directory_iterator(container.root())) {
        if (!entry.is_regular_file() || entry.path().extension() != ".plist")
            continue;
        std::ifstream file(entry.path());
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.find("s3cret"), std::string::npos) << entry.path();
    }

    // A second device pulls the server's copy, read through the served folder.
    sync_test::SyncDeviceProcesses devices("vornix-app-sync-devices");
    sync_test::DeviceRun pulled =
        devices.sync("B", "file://" + (ApacheServer::shared().root() / "basic" / "typed" / "db").string() + "/");
    ASSERT_EQ(pulled.status, 0) << pulled.output;
    const std::string there = rows(devices.cachePath("B"));
    EXPECT_NE(there.find("Call the plumber"), std::string::npos) << there;
    EXPECT_EQ(there, rows(localCache()));
}

TEST_F(AppControllerSync_Integration, TheTrustPromptsAnswersAndACertificateSwappedAfterTrustAlways) {
    openDatabaseWithAction("Renew the certificate");
    const int port = ApacheServer::shared().tlsPort();
    storePassword(port, NS("https"));
    setSyncAddress(remote("https://127.0.0.1:" + std::to_string(port), "trusted"));

    // Cancel: nothing synced, nothing trusted.
    controller->synchronizeNow();
    YJICertificateTrustAlert* prompt = waitForAlert<YJICertificateTrustAlert>();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->alertView()->numberOfButtons(), 3);
    prompt->alertView()->dismissWithClickedButtonIndex_animated(YJICertificateTrustAlertCancelButton, false);
    ASSERT_TRUE(waitUntil([this] { return !syncing() && !controller->isDisplayingTrustPrompt(); }));
    EXPECT_TRUE(serverTransactions("trusted").empty());
    EXPECT_FALSE(TQSDAVFileManager::isTrustedHost(NS("127.0.0.1")));

    // Continue: this process trusts the certificate; the preference stays unset.
    controller->synchronizeNow();
    prompt = waitForAlert<YJICertificateTrustAlert>();
    ASSERT_TRUE(prompt);
    prompt->alertView()->dismissWithClickedButtonIndex_animated(YJICertificateTrustAlertContinueButton, false);
    ASSERT_TRUE(waitUntil([] { return !serverTransactions("trusted").empty(); }));
    ASSERT_TRUE(waitUntil([this] { return !syncing(); }));
    EXPECT_FALSE(TQPreference::preferenceForKey(TQSTrustedSyncHostPreference)->hasNonDefaultValue());

    // Trust Always, as a new process would meet the server: stored, and the next sync asks nothing.
    TQSDAVFileManager::removeTrustedHost(NS("127.0.0.1"));
    controller->synchronizeNow();
    prompt = waitForAlert<YJICertificateTrustAlert>();
    ASSERT_TRUE(prompt);
    prompt->alertView()->dismissWithClickedButtonIndex_animated(YJICertificateTrustAlertTrustAlwaysButton, false);
    ASSERT_TRUE(waitUntil([this] { return !syncing() && !controller->isDisplayingTrustPrompt(); }));
    Ref<NSString> stored = TQPreference::preferenceForKey(TQSTrustedSyncHostPreference)->stringValue();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->UTF8String(), "127.0.0.1");
    syncNowAndWait();
    EXPECT_FALSE(topAlert()) << "the trusted certificate is not asked about again";
    EXPECT_FALSE(controller->lastSyncError()) << controller->lastSyncError();

    // The same host with another certificate: asked again, not trusted silently.
    const int other = ApacheServer::shared().otherTLSPort();
    storePassword(other, NS("https"));
    setSyncAddress(remote("https://127.0.0.1:" + std::to_string(other), "trusted"));
    controller->synchronizeNow();
    prompt = waitForAlert<YJICertificateTrustAlert>();
    ASSERT_TRUE(prompt) << "a swapped certificate must be confirmed";
    prompt->alertView()->dismissWithClickedButtonIndex_animated(YJICertificateTrustAlertCancelButton, false);
    ASSERT_TRUE(waitUntil([this] { return !syncing() && !controller->isDisplayingTrustPrompt(); }));
}

TEST_F(AppControllerSync_Integration, WhenNeitherSideHasADatabaseANewOneIsCreatedAndSynced) {
    storePassword(ApacheServer::shared().port(), NS("http"));
    Ref<NSError> error;
    ASSERT_TRUE(XMLSyncManager::setSyncURI_error(
        NSURL::URLWithString(NSString::stringWithUTF8String(remote(ApacheServer::shared().url(""), "fresh"))), &error))
        << error;
    ASSERT_FALSE(controller->localDataStoreExists());
    ASSERT_TRUE(controller->syncSetupCompleted(&error)) << error;
    ASSERT_TRUE(waitUntil([this] {
        finishWorkers();
        return controller->dataStore() && !serverTransactions("fresh").empty() && !syncing();
    }));
    EXPECT_TRUE(controller->localDataStoreExists());
    EXPECT_FALSE(controller->lastSyncError()) << controller->lastSyncError();
    EXPECT_EQ(serverTransactions("fresh"), sync_test::transactionNamesIn(controller->dataStoreURL()->path()->UTF8String()));
}

}  // namespace
