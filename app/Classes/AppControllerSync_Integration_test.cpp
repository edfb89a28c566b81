// The delegate's sync glue against a real WebDAV server: both answers to the desync question, and
// a first sync where neither side has a database.
#include <chrono>
#include <thread>

#include "app/Classes/VornSplitViewController.h"
#include "app/Settings/DesyncAlertView.h"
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

namespace {

namespace fs = std::filesystem;
using dav_test::ApacheServer;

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
                              XMLSyncLastSyncDatePreference, XMLSyncLastSyncErrorPreference, TQSTrustedSyncHostPreference,
                              NS("TQSTrustedSyncHostFingerprintPreference")})
            TQPreference::preferenceForKey(key)->restoreDefaultValue();
        TQSDAVFileManager::removeTrustedHost(NS("127.0.0.1"));
        while (UIAlertView* alert = topAlert())
            alert->dismissWithClickedButtonIndex_animated(alert->cancelButtonIndex(), false);
    }

    template <class Alert>
    Alert* waitForAlert() {
        Alert* found = nullptr;
        waitUntil([&] {
            found = cast<Alert>(topAlert());
            return found != nullptr;
        });
        return found;
    }

    // A database of this device with one inbox action, saved.
    void openDatabaseWithAction(const char* name) {
        controller->createLocalDataStore();
        finishWorkers();
        ASSERT_TRUE(controller->dataStore());
        if (controller->splitViewController()->modalViewController())
            controller->splitViewController()->dismissModalViewControllerAnimated(false);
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
    bool inboxHas(const char* name) {
        if (!controller->dataStore())
            return false;
        Ref<NSArray> inbox = controller->inboxTasks();
        for (const id& task : *inbox) {
            Ref<NSString> taskName = cast<NSString>(cast<TQMTask>(task.get())->name().get());
            if (taskName && taskName->isEqualToString(NSString::stringWithUTF8String(name)))
                return true;
        }
        return false;
    }
    // A new database of this device, unrelated to the one on the server, synced there: the
    // desync question comes up.
    DesyncAlertView* desyncWithNewDatabase(const char* action, const std::string& url) {
        openDatabaseWithAction(action);
        setSyncAddress(url);
        controller->synchronizeNow();
        DesyncAlertView* question = waitForAlert<DesyncAlertView>();
        EXPECT_TRUE(controller->isRunningDesyncAlert());
        EXPECT_TRUE(waitUntil([this] { return !syncing(); }));
        return question;
    }
    void syncNowAndWait() {
        controller->synchronizeNow();
        ASSERT_TRUE(waitUntil([this] { return !syncing() && !controller->isDisplayingTrustPrompt(); }));
    }
};

TEST_F(AppControllerSync_Integration, DISABLED_DesyncKeepingEitherDatabaseReplacesTheOtherOne) {
    storePassword(ApacheServer::shared().port(), NS("http"));
    const std::string url = remote(ApacheServer::shared().url(""), "desync");
    openDatabaseWithAction("First device's action");
    setSyncAddress(url);
    syncNowAndWait();
    ASSERT_FALSE(serverTransactions("desync").empty());

    // Keeping this device's database copies it to the server (a replace-remote sync).
    DesyncAlertView* question = desyncWithNewDatabase("Kept on the device", url);
    ASSERT_TRUE(question);
    EXPECT_FALSE(controller->shouldAutoSyncNow()) << "no automatic sync while the question is open";
    question->dismissWithClickedButtonIndex_animated(1, false);
    EXPECT_FALSE(controller->isRunningDesyncAlert());
    ASSERT_TRUE(waitUntil([this] { return !syncing(); }));
    ASSERT_TRUE(controller->dataStore());
    EXPECT_EQ(serverTransactions("desync"),
              sync_test::transactionNamesIn(controller->dataStoreURL()->path()->UTF8String()));

    // Keeping the server's replaces this device's (a replace-local sync), which reopens it.
    question = desyncWithNewDatabase("Lost on the device", url);
    ASSERT_TRUE(question);
    question->dismissWithClickedButtonIndex_animated(2, false);
    ASSERT_TRUE(waitUntil([this] {
        finishWorkers();
        return !syncing() && controller->dataStore();
    }));
    EXPECT_TRUE(inboxHas("Kept on the device"));
    EXPECT_FALSE(inboxHas("Lost on the device"));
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
